#!/bin/sh
# Starts a virtual X display (Xvfb) for the tests, in the background:
#   start-xvfb.sh DISPLAY_FILE PID_FILE LOG_FILE [XVFB_OPTION...]
# Once it takes clients, DISPLAY_FILE holds its number and PID_FILE the
# process id of Xvfb, which goes on running when this ends; its messages go
# to LOG_FILE. Exit status 1, with the log on standard error, when no display
# could be started.
#
# Which numbers it may take: NAVMELD_TEST_DISPLAYS=FIRST-LAST (such as
# 200-299) keeps it to that range, so that the tests of several people or
# builds on one machine each have a range of their own; it takes the first
# free one. Unset, Xvfb takes the lowest free number.
set -eu
display_file=$1
pid_file=$2
log=$3
shift 3

range=${NAVMELD_TEST_DISPLAYS-}
if [ -n "$range" ]; then
  first=${range%-*}
  last=${range#*-}
  case "$first$last" in
  '' | *[!0-9]*)
    echo "start-xvfb: NAVMELD_TEST_DISPLAYS must be FIRST-LAST, two display numbers, not '$range'" >&2
    exit 1
    ;;
  esac
  numbers=$(seq "$first" "$last")
else
  numbers=any
fi

rm -f "$display_file" "$pid_file"
for number in $numbers; do
  rm -f "$display_file.new"
  # Xvfb writes its number once it takes clients; given a number that is
  # taken, it ends at once, and the next is tried.
  if [ "$number" = any ]; then
    Xvfb -displayfd 3 "$@" 3>"$display_file.new" </dev/null >"$log" 2>&1 &
  else
    Xvfb ":$number" -displayfd 3 "$@" 3>"$display_file.new" </dev/null >"$log" 2>&1 &
  fi
  pid=$!
  for _ in $(seq 100); do
    if [ -s "$display_file.new" ]; then
      echo "$pid" >"$pid_file"
      mv "$display_file.new" "$display_file"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    break
  fi
done
rm -f "$display_file.new"
echo "start-xvfb: no display could be started${range:+ in $range}:" >&2
cat "$log" >&2
exit 1
