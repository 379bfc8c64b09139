#!/bin/sh
# Tries the Windows installer that `make package` wrote into BUILD/packages
# under Wine, in a new Wine prefix for each scenario of the build's
# setup_win32_tests.exe (package/setup_win32_test.cpp says what each holds
# and checks):
#   sh package/check_setup.sh BUILD
# (`make package-test` runs it after `make package`, which builds the
# checker too; it runs alone after that.) In each prefix, one after the
# other: what the scenario's user has before, the install, the checks of
# what it wrote, and the uninstaller as Add/Remove Programs starts it. Around them this script checks that the
# install wrote nothing outside the user's own folders and registry (no
# Program Files, no HKEY_LOCAL_MACHINE), and that once the uninstaller and
# all it started have ended, the prefix's files and registry (exported by
# regedit) are as they were before the install.
set -eu

build=$(cd "$1" && pwd)
set -- "$build"/packages/navmeld-*-setup.exe
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "check_setup: expected one navmeld-*-setup.exe in $build/packages (make package makes it with makensis)" >&2
  exit 1
fi
setup=$1
zip=$(dirname "$setup")/$(basename "$setup" -setup.exe)-win64.zip
checker=$build/windows/cross/bin/setup_win32_tests.exe
wine_run=$build/windows/wine-run
work=$build/setup-test
fail() {
  printf 'check_setup: %s\n' "$*" >&2
  exit 1
}
[ -x "$wine_run" ] && [ -f "$checker" ] || fail "no $checker: the build has no Windows tests (configure it with the tests, as make package and make test do)"
rm -rf "$work"
mkdir -p "$work/home"
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

unzip -q "$zip" -d "$work/zip"
NAVMELD_SETUP=$(windows_path "$setup")
NAVMELD_FILES=$(windows_path "$work/zip/$(basename "$zip" .zip)")
# Wine links the profile's Desktop and Documents into the home folder.
HOME=$work/home
export NAVMELD_SETUP NAVMELD_FILES HOME

# The tests of one suite of the checker, then the wait until every program
# they left running (the uninstaller's copy) has ended.
run() {
  if ! (cd "$work" && "$wine_run" "$checker" --gtest_filter="$1.*" </dev/null >"$scenario_dir/$1.txt" 2>&1); then
    cat "$scenario_dir/$1.txt"
    fail "$NAVMELD_SCENARIO: $1 failed"
  fi
  "$wine_run" --wait
}

# NAME.registry: each key, and each value with its key in front, sorted;
# NAME.files: each file, folder and link of drive C with its size.
# Wine writes its display devices anew whenever its desktop starts, and
# HKEY_LOCAL_MACHINE\Hardware (which Windows too makes anew at each start)
# whenever its server does: their keys are left out.
snapshot() {
  "$wine_run" regedit /E "$(windows_path "$scenario_dir/$1.reg")" </dev/null
  "$wine_run" --wait
  iconv -f UTF-16LE -t UTF-8 "$scenario_dir/$1.reg" | tr -d '\r' | awk '
    /^\[/ { key = $0; print key; next }
    /^$/ { next }
    { value = value $0; if (sub(/\\$/, "", value)) next; print key "|" value; value = "" }' |
    grep -v -e '^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Class\\' -e '^\[HKEY_LOCAL_MACHINE\\Hardware[]\\]' |
    LC_ALL=C sort >"$scenario_dir/$1.registry"
  (cd "$NAVMELD_WINE_PREFIX/drive_c" && find . -printf '%p|%y|%s|%l\n' | LC_ALL=C sort) >"$scenario_dir/$1.files"
}

# The lines of BEFORE.WHAT and AFTER.WHAT that differ.
changes() {
  LC_ALL=C comm -3 "$scenario_dir/$1.$3" "$scenario_dir/$2.$3"
}

# One scenario, in a prefix and on a display of its own.
scenario() {
  NAVMELD_SCENARIO=$1
  scenario_dir=$work/$NAVMELD_SCENARIO
  NAVMELD_WINE_PREFIX=$scenario_dir/prefix
  export NAVMELD_SCENARIO NAVMELD_WINE_PREFIX
  mkdir -p "$scenario_dir"
  "$wine_run" --start-display
  "$wine_run" wineboot --init </dev/null >"$scenario_dir/wineboot.txt" 2>&1
  "$wine_run" --wait

  run BeforeInstall
  snapshot before
  run Install
  snapshot installed
  outside=$(changes before installed registry | sed 's/^\t//' | grep -v '^\[HKEY_USERS\\S-1-5-21-[0-9-]*\\' || true)
  [ -z "$outside" ] || fail "$NAVMELD_SCENARIO: the install changed the registry outside the user's own:
$outside"
  outside=$(changes before installed files | sed 's/^\t//' | grep -v "^\./users/$(id -un)/" || true)
  [ -z "$outside" ] || fail "$NAVMELD_SCENARIO: the install changed files outside the user's own folder:
$outside"
  [ -n "$(changes before installed files)" ] || fail "$NAVMELD_SCENARIO: the install wrote no file"

  run Installed
  run Uninstall
  snapshot uninstalled
  left=$(changes before uninstalled registry)
  [ -z "$left" ] || fail "$NAVMELD_SCENARIO: after the uninstaller the registry differs (left: before, right: after):
$left"
  left=$(changes before uninstalled files)
  [ -z "$left" ] || fail "$NAVMELD_SCENARIO: after the uninstaller the files differ (left: before, right: after):
$left"
  "$wine_run" --stop-display
  rm -rf "$NAVMELD_WINE_PREFIX"
}

# NAVMELD_SCENARIOS="NAME..." runs only those.
scenarios="${NAVMELD_SCENARIOS:-fresh others chosen expanding keeping}"
stop() {
  for name in $scenarios; do
    if [ -d "$work/$name" ]; then
      NAVMELD_WINE_PREFIX=$work/$name/prefix "$wine_run" --stop || true
      NAVMELD_WINE_PREFIX=$work/$name/prefix "$wine_run" --stop-display || true
    fi
  done
  rm -rf "$work"
}
trap stop EXIT

# The scenarios side by side, each with its own output.
pids=""
for name in $scenarios; do
  (scenario "$name") >"$work/$name.txt" 2>&1 &
  pids="$pids $!"
done
failed=""
set -- $pids
for name in $scenarios; do
  if wait "$1"; then
    echo "== $name: passed"
  else
    failed="$failed $name"
    echo "== $name: failed"
    cat "$work/$name.txt" >&2
  fi
  shift
done
[ -z "$failed" ] || fail "the scenarios$failed failed"
echo "check_setup: $(basename "$setup") installs and uninstalls under Wine as a user without administrator rights"
