#!/bin/sh
# Runs every test of a build folder:
#   run_tests.sh BUILD JOBS
# Wine, which runs the Windows programs and their tests, now and then fails
# one run of a program for reasons of its own: an empty output, seen about
# once in a dozen full runs and never when the same test ran again. So when
# the only failures are Windows tests under Wine (wine.*), those run once
# more, with the first run's output left above, and the whole passes only if
# they pass then. Any other failure fails at once.
set -u
build=$1
jobs=$2
ctest --test-dir "$build" --output-on-failure -j "$jobs" && exit 0
failed=$build/Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
if grep -qv '^[0-9]*:wine\.' "$failed"; then exit 1; fi
echo "Only tests under Wine failed; they run once more:"
sed 's/^[0-9]*:/  /' "$failed"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --rerun-failed
