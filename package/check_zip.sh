#!/bin/sh
# Checks the Windows zip that `make package` wrote into BUILD/packages:
#   package/check_zip.sh BUILD
# - it unpacks into one folder named as the zip, holding README.txt and
#   LICENSE.txt (every line ended by CR LF, LICENSE.txt the licence of
#   LICENSE), the example pair, navmeld.exe, meldpanel.exe and wptview.exe,
#   and nothing else;
# - under Wine, from the unpacked folder: navmeld.exe merges the example
#   pair into the same bytes as the build's own navmeld does, wptview.exe
#   reports the pair, and meldpanel.exe, driven through its window by the
#   build's window test program put beside it, merges a pair through the
#   navmeld.exe beside it.
# Uses the build's Wine prefix and virtual display (BUILD/windows/wine-run).
set -eu

build=$(cd "$1" && pwd)
set -- "$build"/packages/navmeld-*-win64.zip
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "check_zip: expected one navmeld-*-win64.zip in $build/packages (make package makes it)" >&2
  exit 1
fi
zip=$1
name=$(basename "$zip" .zip)
cross=$build/windows/cross/bin
wine_run=$build/windows/wine-run
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "check_zip: $*" >&2
  exit 1
}

echo "== contents"
expected="LICENSE.txt README.txt dod_harbor_allies.wpt dod_harbor_axis.wpt meldpanel.exe navmeld.exe wptview.exe"
expected=$(printf '%s\n' $expected | sed "s|^|$name/|" | sort)
found=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$found" = "$expected" ] || fail "the zip holds
$found
instead of
$expected"
unzip -q "$zip" -d "$work"
folder=$work/$name
# No line of the text files without its CR.
for text in README.txt LICENSE.txt; do
  if tr -d '\r' <"$folder/$text" | cmp -s - "$folder/$text" ||
    [ "$(grep -c "$(printf '\r')\$" "$folder/$text")" -ne "$(wc -l <"$folder/$text")" ]; then
    fail "$text has lines not ended by CR LF"
  fi
done
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$(dirname "$0")/../LICENSE" || fail "LICENSE.txt is not LICENSE"

echo "== the programs under Wine"
[ -x "$wine_run" ] || fail "no $wine_run: the build has no Windows tests (make test makes them)"
stop() {
  "$wine_run" --stop || true
  "$wine_run" --stop-display 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
if grep -q -- --start-display "$wine_run"; then "$wine_run" --start-display; fi
"$wine_run" --start

# The result the build's navmeld writes from the example pair.
mkdir "$work/expected"
cp "$folder"/*.wpt "$work/expected/"
names=$work/names.txt
printf 'dod_harbor_axis.wpt\ndod_harbor_allies.wpt\n' >"$names"
(cd "$work/expected" && setsid -w "$build/bin/navmeld" <"$names" >/dev/null)

mkdir "$work/maps"
cp "$folder"/*.wpt "$work/maps/"
(cd "$work/maps" && setsid -w "$wine_run" "$folder/navmeld.exe" <"$names" >navmeld.txt)
grep -q "^Saving dod_harborcombined.wpt" "$work/maps/navmeld.txt" || fail "navmeld.exe did not save the result"
cmp "$work/expected/dod_harborcombined.wpt" "$work/maps/dod_harborcombined.wpt"

(cd "$work/maps" && setsid -w "$wine_run" "$folder/wptview.exe" dod_harbor_axis.wpt dod_harbor_allies.wpt \
  </dev/null >wptview.txt) || fail "wptview.exe failed on the example pair"
grep -q "Waypoint 32 has got no paths!" "$work/maps/wptview.txt" || fail "wptview.exe does not report the pair"

# The window test program finds meldpanel.exe and navmeld.exe beside itself;
# its two merges, started by clicks and by keys, check the result's bytes.
cp "$cross/main_window_win32_tests.exe" "$folder/"
(cd "$work" && setsid -w "$wine_run" "$folder/main_window_win32_tests.exe" \
  --gtest_filter='MeldpanelWindow.MergeStarted*' </dev/null >"$work/window.txt") ||
  fail "meldpanel.exe from the zip did not merge"
grep -q "^\[  PASSED  \] 2 tests" "$work/window.txt" || fail "the window test did not run both merges"
echo "check_zip: $(basename "$zip") unpacks, and its programs run under Wine"
