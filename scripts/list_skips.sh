#!/usr/bin/env bash
# Lists the skipped tests of a CTest log, each with its reason:
#   scripts/list_skips.sh BUILD/Testing/Temporary/LastTest.log
# CTest shows no output of a skipped test; its reason is in the log, after
# GoogleTest's "Skipped" line or as the "Skipped: " line of a test this build
# cannot run.
set -euo pipefail
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /^\[ RUN      \] / { name = $4 }
     /: Skipped$/ { getline why; print "  " name ": " why }
     /^Skipped: / { print "  " name ": " substr($0, 10) }' "$1"
