#!/bin/sh
# Checks that two builds of the same sources, in two build folders, made the
# same packages: the same file names in both package folders, and each file
# the same bytes. For a package that differs, it names the files inside it
# that differ.
#   package/check_reproducible.sh PACKAGES PACKAGES_OF_THE_SECOND_BUILD
set -eu

first=$(cd "$1" && pwd)
second=$(cd "$2" && pwd)
names=$(cd "$first" && ls)
[ -n "$names" ] || { echo "check_reproducible: no packages in $first" >&2; exit 1; }
[ "$names" = "$(cd "$second" && ls)" ] || {
  echo "check_reproducible: $first holds $(echo $names), $second $(cd "$second" && echo *)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for name in $names; do
  if cmp -s "$first/$name" "$second/$name"; then
    echo "$(sha256sum "$first/$name" | cut -c1-16)  $(wc -c <"$first/$name") bytes  $name: the same in both"
    continue
  fi
  status=1
  echo "check_reproducible: $name differs between the two builds" >&2
  for build in first second; do
    mkdir -p "$work/$build/$name"
    eval "file=\$$build/$name"
    case $name in
    *.deb) dpkg-deb -R "$file" "$work/$build/$name" ;;
    *.zip) unzip -q "$file" -d "$work/$build/$name" ;;
    esac
  done
  diff -rq "$work/first/$name" "$work/second/$name" >&2 || true
done
exit $status
