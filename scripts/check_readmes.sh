#!/usr/bin/env bash
# Keeps the English and the Traditional Chinese READMEs in step, the
# developers' pair (README.md, README.zh-TW.md) and the Windows users' pair
# (README-Windows.md, README-Windows.zh-TW.md); run by
# `scripts/setup.sh test-package`:
#
#   scripts/check_readmes.sh
#
# Both of a pair must quote the same set of commands: the lines of their ```
# blocks that start as a typed command does (a path such as scripts/...,
# build/... or .\..., or a program a reader types: sudo, apt-get, cmake,
# stlview, stlview-open, copy...); the blocks of program output, which are Chinese text, are
# not commands. Each must link to the other within its first five lines. Ends
# with 1, naming what differs.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

# commands FILE: the commands quoted in FILE, one a line, sorted, once each.
commands() {
  awk '
    /^[ \t]*```/ { inBlock = !inBlock; next }
    inBlock {
      sub(/^[ \t]+/, "")
      if ($0 ~ /^(\.{0,2}\/|\.\\|[A-Za-z0-9_.-]+\/)/ ||
          $0 ~ /^(sudo|apt-get|apt|dpkg|dpkg-deb|lintian|cmake|ctest|cpack|stlview|stlview-sample-key|stlview-open|ln|cp|cd|xvfb-run|wine|taskset|valgrind)( |$)/ ||
          $0 ~ /^(stlview\.exe|stlview-open\.exe|copy|Copy-Item|set|cmd|chcp|dir)( |$)/)
        print
    }' "$1" | sort -u
}

failed=0
# check_pair ENGLISH CHINESE
check_pair() {
  local english chinese
  english=$(commands "$1")
  chinese=$(commands "$2")
  if [ -z "$english" ]; then
    echo "FAIL: $1 quotes no commands" >&2
    failed=1
  fi
  if [ "$english" != "$chinese" ]; then
    echo "FAIL: $1 and $2 quote different commands:" >&2
    comm -23 <(echo "$english") <(echo "$chinese") | sed "s|^|  only in $1: |" >&2
    comm -13 <(echo "$english") <(echo "$chinese") | sed "s|^|  only in $2: |" >&2
    failed=1
  fi
  head -n 5 "$1" | grep -F "($2)" >/dev/null ||
    { echo "FAIL: $1 does not link to $2 at its top" >&2; failed=1; }
  head -n 5 "$2" | grep -F "($1)" >/dev/null ||
    { echo "FAIL: $2 does not link to $1 at its top" >&2; failed=1; }
  [ "$failed" -ne 0 ] || echo "check_readmes: $1 and $2 quote the same $(wc -l <<<"$english") commands"
}
check_pair README.md README.zh-TW.md
check_pair README-Windows.md README-Windows.zh-TW.md
exit "$failed"
