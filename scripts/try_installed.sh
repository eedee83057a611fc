#!/usr/bin/env bash
# Uses the programs in BINDIR as their user does, each in a fresh empty folder:
#
#   scripts/try_installed.sh BINDIR CLOSE_WINDOW [WHERE]
#
# - stlview without a key_binary.stl prints the open-failure report (Big5
#   bytes under LC_ALL=C, UTF-8 under LC_ALL=C.UTF-8), nothing on stderr, and
#   ends with 0;
# - `stlview-sample-key key_binary.stl`, then stlview prints the key's summary
#   and shows it until CLOSE_WINDOW closes its window, as a window manager
#   would, and ends with 0.
# Runs on $DISPLAY. Needs nothing beyond bash, coreutils and diffutils, so
# that it runs in a bare system too. Every mismatch is reported, prefixed by
# WHERE; ends with 1 when there was any.
set -euo pipefail
bin=$(realpath "$1")
close_window=$(realpath "$2")
where=${3:-$1}

failed=0
fail() {
  echo "FAIL: $where: $*" >&2
  failed=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the program prints, as Big5 bytes and as UTF-8.
open_failure_big5=$'\xC5\xAA\xC0\xC9\xA5\xA2\xB1\xD1!\n\xBF\xF9\xBB~\xB4y\xADz\xA1G'
open_failure_big5+=$'\xC0\xC9\xA6W\xA9\xCE\xB8\xF4\xAE|\xBF\xF9\xBB~! \xB5L\xAAk\xB6}\xB1\xD2'
open_failure_big5+=$'\xC0\xC9\xAE\xD7!\n\n\xB6\xD7\xA4J\xBC\xD2\xAB\xAC\xA5\xA2\xB1\xD1!!\n'
open_failure_utf8=$'讀檔失敗!\n錯誤描述：檔名或路徑錯誤! 無法開啟檔案!\n\n匯入模型失敗!!\n'
key_summary_big5=$'\xA6\xA8\xA5\x5C\xB6\xD7\xA4JSTL\xC0\xC9!!\n\n\xA6\xB9\xBC\xD2\xAB\xAC\xA6@'
key_summary_big5+=$'\xA6\xB3:32012\xAD\xD3\xA4T\xA8\xA4\xBA\xF4\xAE\xE6\n\xC3\xE4\xAC\xC9\xB2\xB0'
key_summary_big5+=$'\xAA\xBA\xA4\xA4\xA4\xDF\xAC\xB0( -3.1 , 0 , 0 )\n'

# same_bytes WHAT EXPECTED FILE: FILE holds exactly the bytes EXPECTED.
same_bytes() {
  if ! printf '%s' "$2" | cmp -s - "$3"; then
    fail "$1: the output differs from what is expected"
    echo "expected:" >&2
    printf '%s' "$2" | od -An -c >&2
    echo "got:" >&2
    od -An -c "$3" >&2
  fi
}

dir=$(mktemp -d "$work/empty.XXXX")
status=0
(cd "$dir" && LC_ALL=C "$bin/stlview" >out 2>err) || status=$?
[ "$status" -eq 0 ] || fail "stlview without a model ended with $status"
same_bytes "stlview without a model, LC_ALL=C" "$open_failure_big5" "$dir/out"
[ ! -s "$dir/err" ] || fail "stlview without a model wrote to stderr: $(cat "$dir/err")"
status=0
(cd "$dir" && LC_ALL=C.UTF-8 "$bin/stlview" >out.utf8) || status=$?
[ "$status" -eq 0 ] || fail "stlview without a model, UTF-8 locale, ended with $status"
same_bytes "stlview without a model, LC_ALL=C.UTF-8" "$open_failure_utf8" "$dir/out.utf8"

dir=$(mktemp -d "$work/key.XXXX")
if ! (cd "$dir" && "$bin/stlview-sample-key" key_binary.stl >/dev/null); then
  fail "stlview-sample-key key_binary.stl failed"
else
  [ -s "$dir/key_binary.stl" ] || fail "stlview-sample-key wrote no key_binary.stl"
  (cd "$dir" && exec env LC_ALL=C "$bin/stlview" >out 2>err) &
  pid=$!
  if ! "$close_window" Test 60; then
    fail "stlview showed no frame of the key"
    kill "$pid" 2>/dev/null || true
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "stlview showing the key ended with $status"
  same_bytes "stlview showing the key" "$key_summary_big5" "$dir/out"
  [ ! -s "$dir/err" ] || fail "stlview showing the key wrote to stderr: $(cat "$dir/err")"
fi

[ "$failed" -eq 0 ] &&
  echo "$where: stlview without a model, stlview-sample-key, and stlview showing the key: as expected"
exit "$failed"
