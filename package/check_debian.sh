#!/bin/sh
# Builds the Debian packages from debian/ as a distribution does, with
# their tests, and checks them:
#   package/check_debian.sh BUILD
# - make_debs.sh builds them with `dpkg-buildpackage -us -uc -b` under
#   umask 077, running the tests (dh_auto_test); the Build-Depends must be
#   installed (`apt-get build-dep .`);
# - lintian -EvIL +pedantic reports no tag at all on what it made:
#   navmeld, meldpanel and their -dbgsym packages;
# - every folder in them is 0755 and every file 0644 or 0755;
# - appstreamcli accepts meldpanel's metainfo inside its package, beside
#   the desktop entry and icons there;
# - navmeld recommends xdg-utils, and meldpanel depends on navmeld of its
#   own version.
# Works in BUILD/debian-test, removed afterwards.
set -eu

build=$(cd "$1" && pwd)
sources=$(cd "$(dirname "$0")/.." && pwd)
work=$build/debian-test
rm -rf --one-file-system "$work"
mkdir -p "$work"
trap 'rm -rf --one-file-system "$work"' EXIT
fail() {
  echo "check_debian: $*" >&2
  exit 1
}

echo "== dpkg-buildpackage -us -uc -b, with the tests"
(umask 077 && DEB_BUILD_OPTIONS="" DEB_BUILD_PROFILES="" sh "$sources/package/make_debs.sh" "$work/build" "$work/debs")
grep -E '^[0-9]+% tests passed' "$work/build/build.log" || fail "dh_auto_test ran no test"
version=$(dpkg-parsechangelog -l "$sources/debian/changelog" -SVersion)
changes=$(ls "$work/build/navmeld_"*.changes)

echo "== lintian -EvIL +pedantic"
lintian -EvIL +pedantic --tag-display-limit 0 "$changes" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EWIPXO]: ' "$work/lintian.log" >&2; then
  fail "lintian tags on the packages"
fi

echo "== contents"
for package in navmeld meldpanel navmeld-dbgsym meldpanel-dbgsym; do
  set -- "$work/debs/${package}_${version}_"*.deb
  [ -f "$1" ] || fail "dpkg-buildpackage made no $package package"
done
sh "$sources/package/check_permissions.sh" "$work"/debs/*.deb

navmeld=$(ls "$work/debs/navmeld_${version}_"*.deb)
meldpanel=$(ls "$work/debs/meldpanel_${version}_"*.deb)
root=$work/meldpanel-contents
dpkg-deb -x "$meldpanel" "$root"
appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli does not accept the metainfo in meldpanel's package"
}
[ "$(dpkg-deb -f "$navmeld" Recommends)" = xdg-utils ] ||
  fail "navmeld recommends \"$(dpkg-deb -f "$navmeld" Recommends)\", not xdg-utils"
dpkg-deb -f "$meldpanel" Depends | tr ',' '\n' | grep -qx " *navmeld (= $version)" ||
  fail "meldpanel depends on $(dpkg-deb -f "$meldpanel" Depends), not on navmeld (= $version)"
for deb in "$navmeld" "$meldpanel"; do
  echo "$(basename "$deb"): depends on $(dpkg-deb -f "$deb" Depends)"
done
echo "check_debian: dpkg-buildpackage built $(cd "$work/debs" && echo *.deb), its tests passed, lintian silent"
