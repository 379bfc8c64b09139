#!/bin/sh
# Renders the pictures of docs/ from a build (`make docs-pictures`):
#   tools/render_pictures.sh BUILD DOCS
# - DOCS/meldpanel-linux.png: the Qt window right after start, on Qt's
#   offscreen platform;
# - DOCS/meldpanel-windows.png: meldpanel.exe's window right after start,
#   under Wine on a virtual display (BUILD/windows/wine-run);
# - DOCS/dod_harbor.png: wptview's picture of the example merge, rendered
#   by the build's `picture` target.
# Both windows start in a folder maps/dod_harbor holding the example pair:
# /tmp/maps/dod_harbor on Linux, C:\maps\dod_harbor on drive C: of the
# build's Wine prefix, so that the folder they name is no folder of the
# build's.
set -eu
build=$(cd "$1" && pwd)
docs=$(cd "$2" && pwd)
examples=$(cd "$(dirname "$0")/../examples" && pwd)
run=$build/windows/wine-run
[ -x "$run" ] || { echo "render_pictures: no $run: build with -DNAVMELD_WINDOWS=ON (make windows)" >&2; exit 1; }

# A fresh folder of the example pair.
example_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$examples/dod_harbor_axis.wpt" "$examples/dod_harbor_allies.wpt" "$1/"
}

linux=/tmp/maps/dod_harbor
example_folder "$linux"
(cd "$linux" && QT_QPA_PLATFORM=offscreen "$build/bin/meldpanel_screenshot" "$docs/meldpanel-linux.png")
rm -rf "$linux"
rmdir /tmp/maps 2>/dev/null || true

"$run" --start-display
trap '"$run" --stop; "$run" --stop-display' EXIT
"$run" --start
windows=$build/windows/wine-prefix/drive_c/maps/dod_harbor
example_folder "$windows"
(cd "$windows" && "$run" "$build/windows/cross/bin/meldpanel_screenshot.exe" "$docs/meldpanel-windows.png")
rm -rf "$windows"

cmake --build "$build" --target picture >/dev/null
cp "$build/dod_harbor.png" "$docs/dod_harbor.png"
echo "wrote $docs/meldpanel-linux.png, $docs/meldpanel-windows.png and $docs/dod_harbor.png"
