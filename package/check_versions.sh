#!/bin/sh
# Configures and builds the sources as distributions hand them to a build,
# each in a copy of its own (as a clean clone holds them):
#   package/check_versions.sh BUILD
# - debian/changelog's newest entry a Debian revision of the version
#   (VERSION-1), a binNMU (VERSION+b1): the configure finishes and navmeld
#   builds, its --version the project's; with an epoch and a backport's
#   suffix (1:VERSION-2~bpo12+1) the configure finishes;
# - an entry for another upstream version (the next one, with a revision)
#   stops the configure, naming the entry;
# - without debian/: the configure finishes and says that it leaves out
#   the copyright file and changelog, navmeld and wptview build, and the
#   navmeld package's install holds them, their pages and the examples,
#   but no copyright file or changelog.
# Works in BUILD/versions-test, removed afterwards.
set -eu

build=$(cd "$1" && pwd)
sources=$(cd "$(dirname "$0")/.." && pwd)
work=$build/versions-test
rm -rf --one-file-system "$work"
mkdir -p "$work"
trap 'rm -rf --one-file-system "$work"' EXIT
fail() {
  echo "check_versions: $*" >&2
  exit 1
}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
version=$(sed -n 's/^project(navmeld VERSION \([^ ]*\) .*/\1/p' "$sources/CMakeLists.txt")
[ -n "$version" ] || fail "no project(navmeld VERSION ...) in CMakeLists.txt"
next=${version%.*}.$((${version##*.} + 1))

# A copy of the sources in work/NAME, its changelog's newest entry made
# version CHANGELOG_VERSION (none: no debian/ at all).
copy() {
  mkdir "$work/$1"
  (cd "$sources" && tar --exclude=./.git --exclude='./build*' --exclude-tag-all=CMakeCache.txt -cf - .) |
    tar -C "$work/$1" -xf -
  if [ "$2" = none ]; then
    rm -r "$work/$1/debian"
  else
    sed -i "1s/^navmeld ([^)]*)/navmeld ($2)/" "$work/$1/debian/changelog"
  fi
}
configure() {
  cmake -S "$work/$1" -B "$work/$1/build" -DBUILD_TESTING=OFF -DNAVMELD_BENCH=OFF >"$work/$1.log" 2>&1
}

for entry in "$version-1 build" "$version+b1 build" "1:$version-2~bpo12+1 configure"; do
  changelog_version=${entry% *}
  name=$(echo "$changelog_version" | tr -c 'A-Za-z0-9.\n' _)
  copy "$name" "$changelog_version"
  configure "$name" || { cat "$work/$name.log" >&2; fail "the configure with debian/changelog at $changelog_version failed"; }
  done=configured
  if [ "${entry#* }" = build ]; then
    cmake --build "$work/$name/build" -j "$jobs" --target navmeld >>"$work/$name.log" 2>&1 ||
      { tail -n 30 "$work/$name.log" >&2; fail "navmeld did not build with debian/changelog at $changelog_version"; }
    said=$("$work/$name/build/bin/navmeld" --version | head -n 1)
    [ "$said" = "navmeld $version" ] || fail "navmeld --version said \"$said\" with debian/changelog at $changelog_version"
    done="configured, navmeld built"
  fi
  echo "debian/changelog at $changelog_version: $done"
  rm -rf --one-file-system "${work:?}/$name"
done

copy other "$next-1"
if configure other; then
  fail "the configure accepted debian/changelog at $next-1 for version $version"
fi
tr -s ' \n' '  ' <"$work/other.log" |
  grep -qF "debian/changelog: the newest entry is not version $version, nor a Debian revision of it: navmeld ($next-1)" || { cat "$work/other.log" >&2; fail "the configure stopped on $next-1 without saying why"; }
echo "debian/changelog at $next-1: refused"

copy bare none
configure bare || { cat "$work/bare.log" >&2; fail "the configure without debian/ failed"; }
grep -E '^-- Left out: ' "$work/bare.log" |
  grep -qF 'the copyright file and changelog in the documentation folders (no debian/ in the sources)' ||
  fail "the configure without debian/ did not say what it left out: $(grep -E '^-- Left out: ' "$work/bare.log")"
cmake --build "$work/bare/build" -j "$jobs" --target navmeld wptview installed_files >>"$work/bare.log" 2>&1 ||
  { tail -n 30 "$work/bare.log" >&2; fail "navmeld and wptview did not build without debian/"; }
DESTDIR=$work/bare-install cmake --install "$work/bare/build" --prefix /usr --component navmeld >>"$work/bare.log" 2>&1 ||
  { tail -n 30 "$work/bare.log" >&2; fail "the install of navmeld without debian/ failed"; }
(cd "$work/bare-install" && find . -type f | sort) >"$work/bare.files"
cat >"$work/bare.expected" <<FILES
./usr/bin/navmeld
./usr/bin/wptview
./usr/share/applications/wptview.desktop
./usr/share/doc/navmeld/examples/dod_harbor_allies.wpt
./usr/share/doc/navmeld/examples/dod_harbor_axis.wpt
./usr/share/man/man1/navmeld.1.gz
./usr/share/man/man1/wptview.1.gz
./usr/share/mime/packages/navmeld.xml
FILES
diff -u "$work/bare.expected" "$work/bare.files" >&2 || fail "without debian/, navmeld's install holds other files"
echo "without debian/: configured, navmeld and wptview built and installed, the copyright file and changelog left out"
