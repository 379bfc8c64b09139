#!/bin/sh
# Times whole navmeld processes on the benchmark's input pairs against the
# floor of the machine, then runs navmeld_bench for the steps of a merge:
#   bench/run.sh BUILD_FOLDER [--benchmark_...]
# For each pair: the median wall clock time of navmeld (names from a file,
# in a new session so the key wait returns at once), of `file_floor` (the
# file work of a merge alone: both files read, as many bytes written beside
# the result and renamed over it, built like navmeld), of `cat` of the same
# two files into one file in the same folder, and of a bare process start;
# the ratios; and peak resident memory (GNU time) next to the input size.
# navmeld, like cat, replaces its result of the run before; "first" is
# navmeld with that result removed before each run (a first merge), and
# "start" is navmeld given no names: its own start-up and exit.
# Then wptview's report and picture of each pair against navmeld's merge,
# and of the two files of 1024 waypoints (bench_pairs.h) alone, and
# rsvg-convert rendering each picture.
set -eu

build=$(cd "${1:-build}" && pwd)
if [ $# -gt 0 ]; then shift; fi  # the rest goes to navmeld_bench
bin=$build/bin
data=$build/bench-data
gnutime=/usr/bin/time
cat=$(command -v cat)
mkdir -p "$data"
"$bin/make_bench_pairs" "$data" >/dev/null

# Peak resident memory of one run in KiB.
peak_kib() {
  input=$1 output=$2
  shift 2
  setsid "$gnutime" -f %M -o "$data/peak.txt" "$@" <"$input" >"$output"
  cat "$data/peak.txt"
}

# Every timed run on one processor, the last, when taskset is there: the
# figures then move less with what else the machine does.
pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $(($(nproc) - 1))"; fi

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Whole processes: median of 5 rounds of N runs, microseconds"
row='%-8s %5s %11s %9s %9s %9s %9s %9s %9s %10s %9s %9s %10s %8s\n'
printf "$row" pair runs input_bytes navmeld first start floor cat bare nav/floor nav/bare nav/cat peak_kib peak/in
for pair in typical largest hostile; do
  axis=${pair}_axis.wpt allies=${pair}_allies.wpt
  printf '%s\n%s\n' "$axis" "$allies" >"$data/${pair}_names.txt"
  case $pair in hostile) runs=3 ;; *) runs=41 ;; esac
  bytes=$(($(wc -c <"$data/$axis") + $(wc -c <"$data/$allies")))

  # The four are timed in turns, in several rounds, so that a change in the
  # load of the machine hits them alike; each figure is the median of the
  # rounds' medians. navmeld and cat run in the data folder, reading and
  # writing there.
  navmeld='' first='' floor='' catted='' bare='' start=''
  for round in 1 2 3 4 5; do
    navmeld="$navmeld $(cd "$data" && $pin "$bin/time_runs" $runs "${pair}_names.txt" /dev/null "$bin/navmeld" | cut -d' ' -f1)"
    floor="$floor $(cd "$data" && $pin "$bin/time_runs" $runs /dev/null /dev/null "$bin/file_floor" "$axis" "$allies" \
      "${pair}_floor.wpt" | cut -d' ' -f1)"
    first="$first $(cd "$data" && $pin "$bin/time_runs" -r "bench_${pair}combined.wpt" $runs "${pair}_names.txt" /dev/null "$bin/navmeld" | cut -d' ' -f1)"
    catted="$catted $(cd "$data" && $pin "$bin/time_runs" $runs /dev/null "${pair}_cat.wpt" "$cat" "$axis" "$allies" | cut -d' ' -f1)"
    bare="$bare $($pin "$bin/time_runs" 41 /dev/null /dev/null "$bin/bare_start" | cut -d' ' -f1)"
    start="$start $($pin "$bin/time_runs" 41 /dev/null /dev/null "$bin/navmeld" | cut -d' ' -f1)"
  done
  navmeld=$(median $navmeld) first=$(median $first) floor=$(median $floor) catted=$(median $catted)
  bare=$(median $bare) start=$(median $start)

  peak=$(cd "$data" && peak_kib "${pair}_names.txt" /dev/null "$bin/navmeld")
  printf "$row" "$pair" $runs $bytes "$navmeld" "$first" "$start" "$floor" "$catted" "$bare" \
    "$(ratio "$navmeld" "$floor")" "$(ratio "$navmeld" "$bare")" "$(ratio "$navmeld" "$catted")" "$peak" \
    "$(ratio $((peak * 1024)) $bytes)"
done
echo "Targets: typical within 1.15 x floor; hostile (the largest legal pair) within 2.5 x floor, peak at most"
echo "2.1 x input."
echo

# wptview on the same pairs: the report (standard output, into a file) and
# the picture, against navmeld's merge of the pair, timed in turns as above.
echo "wptview report and picture against navmeld's merge: median of 5 rounds of N runs, microseconds"
row='%-10s %5s %9s %9s %9s %10s %10s %8s\n'
printf "$row" pair runs navmeld wptview view/nav svg_bytes report_bytes peak_kib
for pair in typical largest hostile; do
  axis=${pair}_axis.wpt allies=${pair}_allies.wpt
  case $pair in hostile) runs=3 ;; *) runs=41 ;; esac
  navmeld='' view=''
  for round in 1 2 3 4 5; do
    navmeld="$navmeld $(cd "$data" && $pin "$bin/time_runs" $runs "${pair}_names.txt" /dev/null "$bin/navmeld" | cut -d' ' -f1)"
    view="$view $(cd "$data" && $pin "$bin/time_runs" $runs /dev/null "${pair}_report.txt" "$bin/wptview" -o "${pair}.svg" \
      "$axis" "$allies" | cut -d' ' -f1)"
  done
  navmeld=$(median $navmeld) view=$(median $view)
  peak=$(cd "$data" && peak_kib /dev/null /dev/null "$bin/wptview" -o "${pair}.svg" "$axis" "$allies")
  printf "$row" "$pair" $runs "$navmeld" "$view" "$(ratio "$view" "$navmeld")" "$(wc -c <"$data/${pair}.svg")" \
    "$(wc -c <"$data/${pair}_report.txt")" "$peak"
done
# The files of 1024 waypoints that only wptview opens (bench_pairs.h): the
# report and the picture of each, alone.
for file in all_to_all crossing; do
  runs=3 view=''
  for round in 1 2 3 4 5; do
    view="$view $(cd "$data" && $pin "$bin/time_runs" $runs /dev/null "${file}_report.txt" "$bin/wptview" \
      -o "$file.svg" "$file.wpt" | cut -d' ' -f1)"
  done
  peak=$(cd "$data" && peak_kib /dev/null /dev/null "$bin/wptview" -o "$file.svg" "$file.wpt")
  printf "$row" "$file" $runs - "$(median $view)" - "$(wc -c <"$data/$file.svg")" \
    "$(wc -c <"$data/${file}_report.txt")" "$peak"
done
echo "Targets: hostile within 2 x navmeld."
echo

# The same pictures opened as a viewer opens them: each rendered once by
# rsvg-convert, with its wall clock time and peak resident memory.
echo "wptview's pictures rendered by rsvg-convert: seconds and peak KiB (GNU time)"
row='%-10s %10s %9s %10s\n'
printf "$row" picture svg_bytes seconds peak_kib
rsvg=$(command -v rsvg-convert || true)
for picture in typical largest hostile all_to_all crossing; do
  if [ -z "$rsvg" ]; then
    echo "rsvg-convert is missing (tools/install-deps.sh build installs it)" >&2
    break
  fi
  "$gnutime" -f '%e %M' -o "$data/render.txt" "$rsvg" -o "$data/${picture}.png" "$data/${picture}.svg"
  read -r seconds peak <"$data/render.txt"
  printf "$row" "$picture" "$(wc -c <"$data/${picture}.svg")" "$seconds" "$peak"
done
echo "Targets: every picture rendered within 30 s and with a peak under 300 MB."
echo

# meldpanel.exe's file list with a large folder, under Wine on its own
# virtual display, when the build has the Windows side.
wine_run=$build/windows/wine-run
list_bench=$build/windows/cross/bin/meldpanel_list_bench.exe
if [ -x "$wine_run" ] && [ -f "$list_bench" ]; then
  "$wine_run" --start-display
  "$wine_run" --start
  # N files for each side and as many others, made here at once; the time
  # per entry should stay flat from the smallest folder to the largest.
  for count in 5000 10000 20000; do
    folder=$data/list-bench-$count
    if [ ! -e "$folder/map$(printf %05d $((count - 1))).txt" ]; then
      rm -rf "$folder" && mkdir -p "$folder"
      (cd "$folder" && awk -v n=$count 'BEGIN { for (i = 0; i < n; i++)
        printf "map%05d_axis.wpt\nmap%05d_allies.wpt\nmap%05d.txt\n", i, i, i }' | xargs touch)
    fi
    "$wine_run" "$list_bench" "$folder" $count || true
  done
  "$wine_run" --stop
  "$wine_run" --stop-display
  echo
fi

if [ -x "$bin/navmeld_bench" ]; then
  "$bin/navmeld_bench" "$data" "$@"
else
  echo "navmeld_bench was not built (Google Benchmark missing)" >&2
  exit 1
fi

# meldpanel's list: filled from a folder of 10 000 matching files, and
# following it (built only with Qt).
if [ -x "$bin/meldpanel_bench" ]; then
  echo
  (cd "$data" && "$bin/meldpanel_bench")
fi
