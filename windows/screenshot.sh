#!/bin/sh
# Renders meldpanel.exe's window, as it looks right after start in a folder
# holding the example pair, to a PNG file, and after the pair's merge to
# OUTPUT-merged.png, under Wine on a virtual display:
#   screenshot.sh WINE_RUN MELDPANEL_SCREENSHOT.exe OUTPUT.png
# WINE_RUN is the Linux build's windows/wine-run. Run from the source tree.
set -eu
run=$(realpath "$1")
program=$(realpath "$2")
output=$(realpath "$(dirname "$3")")/$(basename "$3")
folder=$(dirname "$output")/screenshot

rm -rf "$folder"
mkdir -p "$folder"
cp examples/dod_harbor_axis.wpt examples/dod_harbor_allies.wpt "$folder"/
"$run" --start-display
trap '"$run" --stop; "$run" --stop-display' EXIT
"$run" --start
# Wine maps the folders of this machine to drive Z:, which is also where
# the program starts, so the path of the output file works unchanged.
(cd "$folder" && "$run" "$program" "$output")
merged=${output%.png}-merged.png
(cd "$folder" && "$run" "$program" --merged "$merged")
echo "wrote $output and $merged"
