#!/bin/sh
# Checks the Debian package that `make package` wrote into BUILD/packages:
#   package/check_deb.sh BUILD
# - lintian reports no error on it;
# - hardening-check passes for every ELF file in it (all checks but
#   control-flow protection, which Debian 12's own build flags do not add);
# - installed with apt into a minimal Debian 12 made by debootstrap, navmeld
#   merges the example pair from PATH into the same bytes as the build's own
#   navmeld does, meldpanel starts, wptview reports the pair, and `man`
#   shows the page of each program.
# The Debian is made from the machine's own apt mirrors (NAVMELD_DEBIAN_MIRROR
# overrides the one of bookworm) in BUILD/package-test, which needs root, and
# is removed afterwards.
set -eu

build=$(cd "$1" && pwd)
set -- "$build"/packages/navmeld_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "check_deb: expected one navmeld_*.deb in $build/packages (make package makes it)" >&2
  exit 1
fi
deb=$1
work=$build/package-test
root=$work/debian
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "== hardening-check"
dpkg-deb -x "$deb" "$work/contents"
elves=0
for file in $(find "$work/contents" -type f | sort); do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
    hardening-check --nocfprotection "$file"
    elves=$((elves + 1))
  fi
done
[ "$elves" -gt 0 ] || { echo "check_deb: no ELF file in $deb" >&2; exit 1; }
programs=$(ls "$work/contents/usr/bin")

echo "== install into a fresh Debian 12"
if [ "$(id -u)" -ne 0 ]; then
  echo "check_deb: installing into a fresh Debian needs root (debootstrap, chroot)" >&2
  exit 1
fi
mirror=${NAVMELD_DEBIAN_MIRROR:-$(apt-get indextargets --format '$(SITE)' 'Codename: bookworm' 'Identifier: Packages' \
  'Component: main' | head -n 1)}
mirror=${mirror:-http://deb.debian.org/debian}
debootstrap --variant=minbase --include=man-db bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 20 "$work/debootstrap.log" >&2
  exit 1
}
# The same suites as this machine (updates and security too), so that the
# versions the package was built against are there.
apt-get indextargets --format 'deb $(SITE) $(CODENAME) $(COMPONENT)' 'Identifier: Packages' 'Component: main' |
  sort -u >"$root/etc/apt/sources.list"
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -q >"$work/apt.log" 2>&1 &&
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" \
    >>"$work/apt.log" 2>&1 || {
  tail -n 20 "$work/apt.log" >&2
  exit 1
}

echo "== run the installed programs"
# The result the build's navmeld writes from the example pair.
mkdir -p "$work/expected"
cp "$root/usr/share/doc/navmeld/examples/"*.wpt "$work/expected/"
(cd "$work/expected" && printf 'dod_harbor_axis.wpt\ndod_harbor_allies.wpt\n' | setsid -w "$build/bin/navmeld" >/dev/null)

# In a session of its own, so that navmeld's key wait finds no terminal.
in_debian() { setsid -w chroot "$root" /bin/sh -eu -c "$1"; }
in_debian '
  test "$(command -v navmeld)" = /usr/bin/navmeld
  mkdir /tmp/maps && cd /tmp/maps
  cp /usr/share/doc/navmeld/examples/*.wpt .
  printf "dod_harbor_axis.wpt\ndod_harbor_allies.wpt\n" | navmeld >navmeld.txt
  grep -q "^Saving dod_harborcombined.wpt$" navmeld.txt
'
cmp "$work/expected/dod_harborcombined.wpt" "$root/tmp/maps/dod_harborcombined.wpt"

for program in $programs; do
  # NAME section: "program - what it does".
  in_debian "MANPAGER=cat MANWIDTH=80 man $program >/tmp/$program.man 2>&1"
  grep -q "^ *$program  *- " "$root/tmp/$program.man" || {
    echo "check_deb: man $program does not show its page:" >&2
    head -n 20 "$root/tmp/$program.man" >&2
    exit 1
  }
done
if [ -x "$root/usr/bin/meldpanel" ]; then
  # Still running after a few seconds: it found every library and plugin.
  status=0
  in_debian 'mkdir -m 700 /tmp/runtime && cd /tmp/maps && XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen timeout 5 meldpanel' || status=$?
  [ "$status" -eq 124 ] || { echo "check_deb: meldpanel ended with status $status on its own" >&2; exit 1; }
fi
if [ -x "$root/usr/bin/wptview" ]; then
  in_debian '
    cd /tmp/maps
    wptview --version >/dev/null
    wptview dod_harbor_axis.wpt dod_harbor_allies.wpt >wptview.txt
    grep -q "Waypoint 32 has got no paths!" wptview.txt
  '
fi
echo "check_deb: $(basename "$deb") is lintian and hardening-check clean, installs with apt and runs ($(echo $programs))"
