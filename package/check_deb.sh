#!/bin/sh
# Checks the Debian packages that `make package` built from debian/ into
# BUILD/packages, navmeld_*.deb and meldpanel_*.deb:
#   package/check_deb.sh BUILD
# - lintian reports no tag at all on them, pedantic and experimental ones
#   included (-EvIL +pedantic);
# - appstreamcli accepts the metainfo in meldpanel's package, beside the
#   desktop entry and icons there;
# - hardening-check passes for every ELF file in them (all checks but
#   control-flow protection, which Debian 12's own build flags do not add);
# - in a minimal Debian 12 made by debootstrap, apt installs navmeld alone,
#   which brings no Qt library; navmeld merges the example pair from PATH
#   into the same bytes as the build's own navmeld does, wptview reports
#   the pair, and `man` shows their pages;
# - apt then installs meldpanel there, whose page `man` shows and whose
#   window shows on an X display (a virtual one, Xvfb, started here and
#   reached from inside the Debian through its abstract socket);
# - autopkgtest runs the tests of debian/tests/control there.
# The Debian is made from the machine's own apt mirrors (NAVMELD_DEBIAN_MIRROR
# overrides the one of bookworm) in BUILD/package-test, which needs root, and
# is removed afterwards.
set -eu

build=$(cd "$1" && pwd)
navmeld_deb=$(ls "$build"/packages/navmeld_*.deb 2>/dev/null || true)
meldpanel_deb=$(ls "$build"/packages/meldpanel_*.deb 2>/dev/null || true)
if [ ! -f "$navmeld_deb" ] || [ ! -f "$meldpanel_deb" ]; then
  echo "check_deb: expected one navmeld_*.deb and one meldpanel_*.deb in $build/packages (make package makes them)" >&2
  exit 1
fi
work=$build/package-test
root=$work/debian
display_pid=""
meldpanel_pid=""
finish() {
  [ -z "$meldpanel_pid" ] || kill "$meldpanel_pid" 2>/dev/null || true
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
  rm -rf --one-file-system "$work"
}
rm -rf --one-file-system "$work"
mkdir -p "$work"
trap finish EXIT

echo "== lintian -EvIL +pedantic"
lintian -EvIL +pedantic --tag-display-limit 0 "$navmeld_deb" "$meldpanel_deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EWIPXO]: ' "$work/lintian.log" >&2; then
  echo "check_deb: lintian tags on the packages" >&2
  exit 1
fi

echo "== appstreamcli validate-tree"
dpkg-deb -x "$meldpanel_deb" "$work/meldpanel"
appstreamcli validate-tree --no-net --pedantic "$work/meldpanel" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  echo "check_deb: appstreamcli does not accept the metainfo in $(basename "$meldpanel_deb")" >&2
  exit 1
}

echo "== hardening-check"
elves=0
for deb in "$navmeld_deb" "$meldpanel_deb"; do
  dpkg-deb -x "$deb" "$work/contents"
done
for file in $(find "$work/contents" -type f | sort); do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
    hardening-check --nocfprotection "$file"
    elves=$((elves + 1))
  fi
done
[ "$elves" -gt 0 ] || { echo "check_deb: no ELF file in the packages" >&2; exit 1; }

echo "== install navmeld into a fresh Debian 12"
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
# versions the packages were built against are there.
apt-get indextargets --format 'deb $(SITE) $(CODENAME) $(COMPONENT)' 'Identifier: Packages' 'Component: main' |
  sort -u >"$root/etc/apt/sources.list"
cp "$navmeld_deb" "$meldpanel_deb" "$root/tmp/"
# Installs a package file of /tmp there, printing apt's summary of what came with it.
install_package() {
  log=$work/apt-$1.log
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$1" >"$log" 2>&1 || {
    tail -n 20 "$log" >&2
    exit 1
  }
  grep -E "newly installed|additional disk space" "$log" | sed "s/^/$1: /"
}
chroot "$root" apt-get update -q >"$work/apt.log" 2>&1 || {
  tail -n 20 "$work/apt.log" >&2
  exit 1
}
install_package "$(basename "$navmeld_deb")"
qt=$(chroot "$root" dpkg -l | grep -c libqt6 || true)
[ "$qt" -eq 0 ] || { echo "check_deb: installing navmeld brought $qt Qt packages" >&2; exit 1; }

echo "== run navmeld and wptview"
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
  wptview --version >/dev/null
  wptview dod_harbor_axis.wpt dod_harbor_allies.wpt >wptview.txt
  grep -q "Waypoint 32 has got no paths!" wptview.txt
'
cmp "$work/expected/dod_harborcombined.wpt" "$root/tmp/maps/dod_harborcombined.wpt"

# The NAME section of the page: "program - what it does".
check_man() {
  in_debian "MANPAGER=cat MANWIDTH=80 man $1 >/tmp/$1.man 2>&1"
  grep -q "^ *$1  *- " "$root/tmp/$1.man" || {
    echo "check_deb: man $1 does not show its page:" >&2
    head -n 20 "$root/tmp/$1.man" >&2
    exit 1
  }
}
check_man navmeld
check_man wptview

echo "== install meldpanel and show its window"
install_package "$(basename "$meldpanel_deb")"
check_man meldpanel
# On a free display of NAVMELD_TEST_DISPLAYS (tools/start-xvfb.sh).
sh "$(dirname "$0")/../tools/start-xvfb.sh" "$work/display" "$work/xvfb.pid" "$work/xvfb.log" \
  -screen 0 1024x768x24 -nolisten tcp || { echo "check_deb: Xvfb did not start" >&2; exit 1; }
display_pid=$(cat "$work/xvfb.pid")
display=":$(cat "$work/display")"
mkdir -m 700 "$root/tmp/runtime"
setsid chroot "$root" /bin/sh -c "cd /tmp/maps && DISPLAY=$display XDG_RUNTIME_DIR=/tmp/runtime exec meldpanel" \
  </dev/null >"$work/meldpanel.log" 2>&1 &
meldpanel_pid=$!
shown=""
for _ in $(seq 200); do
  if xwininfo -root -tree -display "$display" 2>/dev/null | grep -q '"navmeld GUI v1.0"'; then
    shown=yes
    break
  fi
  kill -0 "$meldpanel_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$shown" ] || {
  cat "$work/meldpanel.log" >&2
  echo "check_deb: meldpanel showed no window \"navmeld GUI v1.0\" on $display" >&2
  exit 1
}
kill "$meldpanel_pid" 2>/dev/null || true
meldpanel_pid=""

echo "== autopkgtest"
# The tests of debian/tests, on the packages installed there (a tree of
# debian/ alone is the test source: nothing is built).
mkdir -p "$work/test-source"
cp -R "$(cd "$(dirname "$0")/.." && pwd)/debian" "$work/test-source/"
autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" "$navmeld_deb" "$meldpanel_deb" "$work/test-source" \
  -- chroot "$root" </dev/null >"$work/autopkgtest.log" 2>&1 || {
  tail -n 40 "$work/autopkgtest.log" >&2
  echo "check_deb: autopkgtest failed" >&2
  exit 1
}
cat "$work/autopkgtest/summary"

echo "check_deb: $(basename "$navmeld_deb") and $(basename "$meldpanel_deb") are lintian, appstream and hardening-check clean," \
  "install with apt and run, and pass debian/tests; navmeld alone brings no Qt"
