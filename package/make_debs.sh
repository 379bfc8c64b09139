#!/bin/sh
# Builds the Debian packages from debian/, as a distribution builds them:
#   package/make_debs.sh WORK OUTPUT
# in a copy of the sources as a clean clone holds them (no .git, no build
# folder), WORK/navmeld-VERSION, with `dpkg-buildpackage -us -uc -b`, its
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES as the caller sets them, in JOBS
# jobs (the environment's, else as many as processors); then puts the
# packages made (navmeld, meldpanel and their -dbgsym packages) into
# OUTPUT. WORK keeps the log, build.log, and the .changes file; it is made
# anew. The Build-Depends must be installed (`apt-get build-dep .`).
set -eu

sources=$(cd "$(dirname "$0")/.." && pwd)
rm -rf --one-file-system "$1"
mkdir -p "$1" "$2"
work=$(cd "$1" && pwd)
output=$(cd "$2" && pwd)
version=$(dpkg-parsechangelog -l "$sources/debian/changelog" -SVersion)
tree=$work/navmeld-${version#*:}
mkdir "$tree"
# Build folders (a CMakeCache.txt in them), wherever they lie in the
# sources, stay out, and so do WORK and OUTPUT.
(cd "$sources" && tar --exclude=./.git --exclude='./build*' --exclude-tag-all=CMakeCache.txt \
  --exclude="./${work#"$sources"/}" --exclude="./${output#"$sources"/}" -cf - .) | tar -C "$tree" -xf -

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
echo "dpkg-buildpackage -us -uc -b of navmeld $version in $tree"
(cd "$tree" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$jobs" dpkg-buildpackage -us -uc -b \
  </dev/null >"$work/build.log" 2>&1) || {
  tail -n 80 "$work/build.log" >&2
  echo "make_debs: dpkg-buildpackage failed (the whole log: $work/build.log)" >&2
  exit 1
}
rm -rf --one-file-system "$tree"
set -- "$work"/*.deb
[ -f "$1" ] || { echo "make_debs: dpkg-buildpackage made no package" >&2; exit 1; }
cp "$@" "$output/"
echo "make_debs: $(cd "$work" && echo *.deb)"
