#!/bin/sh
# Installs the Debian packages that the build and the tests need, when they
# are missing. Runs apt-get (through sudo when not root) only if something is.
set -eu

packages="cmake make g++ libgtest-dev qt6-base-dev fonts-dejavu-core clang libclang-rt-14-dev valgrind
  g++-mingw-w64-x86-64-posix wine64 fonts-wine xvfb librsvg2-bin libxml2-utils"
# `install-deps.sh bench`: also what `make bench` needs (GNU time, Google Benchmark).
if [ "${1:-}" = bench ]; then packages="$packages time libbenchmark-dev"; fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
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
