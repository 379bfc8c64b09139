#!/bin/sh
# Checks the source archive that `make dist` wrote into BUILD/packages:
#   package/check_dist.sh BUILD
# - it unpacks into one folder, navmeld-VERSION, named as the archive, that
#   holds the committed files, debian/ among them, and neither a git
#   repository nor the files of continuous integration and git (.ci,
#   .gitignore, .gitattributes);
# - in that folder, `make run` builds and merges the example pair without
#   git (a git that always fails stands first on PATH).
set -eu

build=$(cd "$1" && pwd)
set -- "$build"/packages/navmeld-*.tar.gz
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "check_dist: expected one navmeld-*.tar.gz in $build/packages (make dist makes it)" >&2
  exit 1
fi
archive=$1
name=$(basename "$archive" .tar.gz)
work=$build/dist-test
rm -rf "$work"
mkdir -p "$work/bin"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check_dist: $*" >&2
  exit 1
}

tops=$(tar -tzf "$archive" | cut -d/ -f1 | sort -u)
[ "$tops" = "$name" ] || fail "$(basename "$archive") unpacks into $(echo $tops) instead of $name alone"
tar -xzf "$archive" -C "$work"
[ ! -e "$work/$name/.git" ] || fail "the archive holds a git repository"
for file in CMakeLists.txt Makefile LICENSE README.md debian/changelog debian/rules examples/dod_harbor_axis.wpt; do
  [ -f "$work/$name/$file" ] || fail "the archive lacks $file"
done
for file in .ci .gitignore .gitattributes; do
  [ ! -e "$work/$name/$file" ] || fail "the archive holds $file"
done

printf '#!/bin/sh\necho "git is not there" >&2\nexit 1\n' >"$work/bin/git"
chmod +x "$work/bin/git"
(cd "$work/$name" && PATH="$work/bin:$PATH" setsid -w make run </dev/null >"$work/run.log" 2>&1) || {
  tail -n 30 "$work/run.log" >&2
  fail "make run failed in the unpacked archive"
}
grep -q "^Saving dod_harborcombined.wpt$" "$work/run.log" || fail "make run did not merge the example pair"
[ -s "$work/$name/build/run/dod_harborcombined.wpt" ] || fail "make run wrote no dod_harborcombined.wpt"
echo "check_dist: $(basename "$archive") unpacks into $name, which builds and runs without git"
