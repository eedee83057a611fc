#!/usr/bin/env bash
# Keeps the English and the Traditional Chinese README in step; run by
# `scripts/setup.sh test-package`:
#
#   scripts/check_readmes.sh
#
# Both must quote the same set of commands: the lines of their ``` blocks that
# start as a typed command does (a path such as scripts/... or build/..., or a
# program a reader types: sudo, apt-get, cmake, stlview...); the blocks of
# program output, which are Chinese text, are not commands. Each must link to
# the other within its first five lines. Ends with 1, naming what differs.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

# commands FILE: the commands quoted in FILE, one a line, sorted, once each.
commands() {
  awk '
    /^[ \t]*```/ { inBlock = !inBlock; next }
    inBlock {
      sub(/^[ \t]+/, "")
      if ($0 ~ /^(\.{0,2}\/|[A-Za-z0-9_.-]+\/)/ ||
          $0 ~ /^(sudo|apt-get|apt|dpkg|dpkg-deb|lintian|cmake|ctest|cpack|stlview|stlview-sample-key|ln|cp|cd|xvfb-run|wine|taskset|valgrind)( |$)/)
        print
    }' "$1" | sort -u
}

failed=0
english=$(commands README.md)
chinese=$(commands README.zh-TW.md)
if [ -z "$english" ]; then
  echo "FAIL: README.md quotes no commands" >&2
  failed=1
fi
if [ "$english" != "$chinese" ]; then
  echo "FAIL: the READMEs quote different commands:" >&2
  comm -23 <(echo "$english") <(echo "$chinese") | sed 's/^/  only in README.md:       /' >&2
  comm -13 <(echo "$english") <(echo "$chinese") | sed 's/^/  only in README.zh-TW.md: /' >&2
  failed=1
fi
head -n 5 README.md | grep -F '(README.zh-TW.md)' >/dev/null ||
  { echo "FAIL: README.md does not link to README.zh-TW.md at its top" >&2; failed=1; }
head -n 5 README.zh-TW.md | grep -F '(README.md)' >/dev/null ||
  { echo "FAIL: README.zh-TW.md does not link to README.md at its top" >&2; failed=1; }
[ "$failed" -eq 0 ] && echo "check_readmes: both READMEs quote the same $(wc -l <<<"$english") commands"
exit "$failed"
