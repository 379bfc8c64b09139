#!/bin/sh
# Installs the Debian packages that the build needs for the given purposes,
# when they are missing: apt-get (through sudo when not root) runs only if
# something is.
#   tools/install-deps.sh [PURPOSE...]      (no purpose: build)
#   build     build and test the Linux programs
#   windows   cross-build the Windows programs and test them under Wine
#   fuzz      fuzzing, the sanitizer build and the memcheck runs
#   bench     the benchmark
#   package   make the packages and test them
#   dist      make the source archive
set -eu

[ $# -gt 0 ] || set -- build
packages=""
for purpose in "$@"; do
  case $purpose in
  # appstream validates meldpanel's metainfo; desktop-file-utils checks the
  # desktop entries and, with the other cache tools and gio
  # (libglib2.0-bin), tries an install into a prefix of one's own; strace:
  # the tests see in what order a result is flushed, linked and renamed.
  # What a screen reader gets of meldpanel is read through AT-SPI
  # (python3-pyatspi) on a display (xvfb) and a session bus (dbus-daemon) of
  # the test's own, with the accessibility bus (at-spi2-core) and keys typed
  # by xdotool. python3 also runs tools/include_loops.py, which tests that
  # no sources include each other in a loop.
  build) packages="$packages cmake make g++ libgtest-dev qt6-base-dev fonts-dejavu-core librsvg2-bin libxml2-utils
    appstream shared-mime-info desktop-file-utils gtk-update-icon-cache libglib2.0-bin strace
    python3 python3-pyatspi xvfb dbus-daemon at-spi2-core xdotool" ;;
  # icoutils: icotool makes meldpanel.ico, wrestool reads the programs' resources back.
  windows) packages="$packages g++-mingw-w64-x86-64-posix wine64 fonts-wine xvfb icoutils" ;;
  fuzz) packages="$packages clang libclang-rt-dev valgrind" ;;
  bench) packages="$packages time libbenchmark-dev" ;;
  # dpkg-buildpackage (dpkg-dev) and debhelper build the packages of
  # debian/, whose other Build-Depends the purpose build brings; lintian
  # and hardening-check (devscripts) check them; debootstrap installs them
  # into a clean Debian, where autopkgtest runs their tests and a virtual
  # display (xvfb) shows meldpanel's window, which xwininfo (x11-utils)
  # finds; makensis (nsis) for the Windows installer.
  package) packages="$packages dpkg-dev lintian devscripts debootstrap debian-archive-keyring unzip xvfb x11-utils
    debhelper nsis autopkgtest" ;;
  dist) packages="$packages git" ;;
  *)
    echo "install-deps: unknown purpose $purpose (build, windows, fuzz, bench, package, dist)" >&2
    exit 2
    ;;
  esac
done

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    case " $missing " in *" $package "*) ;; *) missing="$missing $package" ;; esac
  fi
done
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: missing packages:$missing (no apt-get here: install them by hand)" >&2
  exit 1
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing$missing"
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
