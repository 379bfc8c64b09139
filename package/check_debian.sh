#!/bin/sh
# Builds the Debian packages from debian/ as a distribution does, and
# checks them against the CPack packages of a build:
#   package/check_debian.sh BUILD
# - a copy of the sources as a clean clone holds them (no .git, no build
#   folder) is built with `dpkg-buildpackage -us -uc -b` under umask 077,
#   which runs the tests (dh_auto_test); its Build-Depends must be
#   installed (`apt-get build-dep .`);
# - lintian -EvIL +pedantic reports no tag at all on what it made:
#   navmeld, meldpanel and their -dbgsym packages;
# - every folder in them is 0755 and every file 0644 or 0755;
# - appstreamcli accepts meldpanel's metainfo inside its package, beside
#   the desktop entry and icons there;
# - navmeld and meldpanel hold the same files as the CPack packages that
#   BUILD makes (cpack, written into the scratch folder), byte for byte but
#   for the programs, with the same section, priority, maintainer, home
#   page and description, and the same dependencies but for the shared C++
#   runtime (the Debian build does not link it into the programs).
# Works in BUILD/debian-test, removed afterwards.
set -eu

build=$(cd "$1" && pwd)
sources=$(cd "$(dirname "$0")/.." && pwd)
work=$build/debian-test
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check_debian: $*" >&2
  exit 1
}

version=$(sed -n '1s/^navmeld (\([^)]*\)).*/\1/p' "$sources/debian/changelog")
tree=$work/navmeld-$version
mkdir "$tree"
# The build folder may lie inside the sources.
(cd "$sources" && tar --exclude=./.git --exclude='./build*' --exclude="./${build#"$sources"/}" -cf - .) |
  tar -C "$tree" -xf -

echo "== dpkg-buildpackage -us -uc -b"
jobs=$(nproc 2>/dev/null || echo 2)
(cd "$tree" && umask 077 && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b \
  </dev/null >"$work/build.log" 2>&1) || {
  tail -n 80 "$work/build.log" >&2
  fail "dpkg-buildpackage failed"
}
grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "dh_auto_test ran no test"
changes=$(ls "$work"/navmeld_*.changes)

echo "== lintian -EvIL +pedantic"
lintian -EvIL +pedantic --tag-display-limit 0 "$changes" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EWIPXO]: ' "$work/lintian.log" >&2; then
  fail "lintian tags on the packages"
fi

echo "== contents"
for package in navmeld meldpanel navmeld-dbgsym meldpanel-dbgsym; do
  set -- "$work/${package}_${version}_"*.deb
  [ -f "$1" ] || fail "dpkg-buildpackage made no $package package"
done
sh "$sources/package/check_permissions.sh" "$work"/*.deb

root=$work/meldpanel-contents
dpkg-deb -x "$work/meldpanel_${version}_"*.deb "$root"
appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli does not accept the metainfo in meldpanel's package"
}

echo "== the same as CPack's packages"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$work/cpack/packages" \
  >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
# The package's files, with the size of each that is no program.
files() {
  rm -rf "$work/x" && dpkg-deb -x "$1" "$work/x"
  (cd "$work/x" && find . ! -type d | sort | while read -r file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      echo "$file (program)"
    else
      echo "$file $(sha256sum <"$file" | cut -c1-16)"
    fi
  done)
}
# The names in a Depends field, the shared C++ runtime left out.
depends() {
  dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -vxE 'libstdc\+\+6|libgcc-s1' | sort
}
for package in navmeld meldpanel; do
  debian=$(ls "$work/${package}_${version}_"*.deb)
  cpack=$(ls "$work/cpack/packages/${package}_${version}_"*.deb)
  files "$debian" >"$work/debian.files"
  files "$cpack" >"$work/cpack.files"
  diff -u "$work/cpack.files" "$work/debian.files" >&2 || fail "$package holds other files than CPack's $package"
  for field in Section Priority Maintainer Homepage Description; do
    [ "$(dpkg-deb -f "$debian" $field)" = "$(dpkg-deb -f "$cpack" $field)" ] ||
      fail "$package's $field is \"$(dpkg-deb -f "$debian" $field)\", CPack's \"$(dpkg-deb -f "$cpack" $field)\""
  done
  [ "$(depends "$debian")" = "$(depends "$cpack")" ] ||
    fail "$package depends on $(dpkg-deb -f "$debian" Depends), CPack's on $(dpkg-deb -f "$cpack" Depends)"
  echo "$package: $(wc -l <"$work/debian.files") files, as CPack's; depends on $(dpkg-deb -f "$debian" Depends)"
done
echo "check_debian: dpkg-buildpackage built $(cd "$work" && echo *.deb), lintian silent, the same as CPack's"
