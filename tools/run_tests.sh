#!/bin/sh
# Runs every test of a build folder once:
#   run_tests.sh BUILD JOBS
# A failure fails the run, under Wine as natively: no test runs a second
# time (docs/development.md, "Wine").
set -u
exec ctest --test-dir "$1" --output-on-failure -j "$2"
