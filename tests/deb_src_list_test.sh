#!/usr/bin/env bash
# scripts/deb_src_list.sh on a sample of each of apt's source formats, the
# one-line sources.list and the deb822 .sources, with what apt's own parser
# makes of them as the measure: for every binary index apt would fetch from
# the samples, the derived lists must give the source index of the same
# archive, suite and component, and nothing else. The samples name a
# placeholder host; nothing is fetched (apt-get --print-uris).
#
#   tests/deb_src_list_test.sh [SCRIPT]
set -euo pipefail
script=$(realpath "${1:-$(dirname "$0")/../scripts/deb_src_list.sh}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# uris SOURCELIST SOURCEPARTS: the index files apt-get update would fetch.
uris() {
  mkdir -p "$work/state/lists/partial" "$work/cache"
  apt-get -o Dir::Etc::SourceList="$1" -o Dir::Etc::SourceParts="$2" \
    -o Dir::State::Lists="$work/state/lists" -o Dir::Cache="$work/cache" \
    -o APT::Architecture=amd64 -o APT::Architectures=amd64 --print-uris update |
    awk '{ gsub(/\047/, "", $1); print $1 }'
}
# binary_as_source: the source index for each binary one, once each.
binary_as_source() {
  sed -n 's|/binary-amd64/Packages\.xz$|/source/Sources.xz|p' | sort -u
}
sources_only() { grep '/source/Sources\.xz$' | sort -u || true; }

# check NAME: derives from $work/NAME/{sources.list,parts} and compares.
check() {
  local name=$1 dir=$work/$1
  local expected actual
  if ! "$script" "$dir/out" "$dir/sources.list" "$dir/parts" > "$dir/log" 2>&1; then
    echo "FAIL $name: the script ended with an error:" >&2
    cat "$dir/log" >&2
    failed=1
    return
  fi
  expected=$(uris "$dir/sources.list" "$dir/parts" | binary_as_source)
  if ! actual=$(uris /dev/null "$dir/out" 2>&1 | sources_only); then
    echo "FAIL $name: apt cannot read the derived lists:" >&2
    uris /dev/null "$dir/out" 2>&1 | sed 's/^/  /' >&2 || true
    failed=1
  elif [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
    echo "FAIL $name: the derived lists give other source indexes than the samples' binary ones" >&2
    diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /' >&2 || true
    failed=1
  elif [ -n "${2:-}" ] && [ "$(echo "$expected" | wc -l)" -ne "$2" ]; then
    echo "FAIL $name: $2 source indexes expected, apt sees $(echo "$expected" | wc -l)" >&2
    failed=1
  else
    echo "ok $name: $(echo "$actual" | wc -l) source indexes"
  fi
}

# A Debian installed by its installer or by debootstrap: one-line entries only.
mkdir -p "$work/one-line/parts"
cat > "$work/one-line/sources.list" <<'LIST'
# deb http://deb.example.org/debian bookworm main   (disabled)
deb http://deb.example.org/debian bookworm main non-free-firmware
deb-src http://deb.example.org/debian bookworm main non-free-firmware

  deb [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://deb.example.org/debian-security bookworm-security main # trailing note
deb	http://deb.example.org/debian bookworm-updates main contrib
LIST
cat > "$work/one-line/parts/extra.list" <<'LIST'
deb http://deb.example.org/extra stable main
LIST
# Not a name apt reads.
cp "$work/one-line/parts/extra.list" "$work/one-line/parts/other.list.disabled"
sed -i 's/extra stable/other stable/' "$work/one-line/parts/other.list.disabled"
check one-line 6

# A container image: deb822 stanzas only, no sources.list.
mkdir -p "$work/deb822/parts"
cat > "$work/deb822/parts/debian.sources" <<'SOURCES'
# The main archive.
Types: deb
URIs: http://deb.example.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.example.org/off
Suites: stable
Components: main
Enabled: no

types: deb deb-src
# Two archives, one stanza; the file ends without a blank line.
URIs: http://deb.example.org/debian-security http://deb.example.org/mirror-security
Suites: bookworm-security
Components: main contrib
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 bWFkZSB1cCwgbm90IGEga2V5Cg==
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
cat > "$work/deb822/parts/second.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.example.org/sources-only
Suites: stable
Components: main

Types: deb
URIs: http://deb.example.org/extra
Suites: stable
Components: main
SOURCES
check deb822 7

# Both at once, as a machine with an added archive may have.
mkdir -p "$work/both/parts"
cp "$work/one-line/sources.list" "$work/both/"
cp "$work/deb822/parts/second.sources" "$work/both/parts/"
check both 6

# Nothing to derive from: an error, not an empty list.
mkdir -p "$work/none/parts"
echo "# deb http://deb.example.org/debian bookworm main" > "$work/none/sources.list"
if "$script" "$work/none/out" "$work/none/sources.list" "$work/none/parts" 2> /dev/null; then
  echo "FAIL none: no entries, yet the script succeeded" >&2
  failed=1
else
  echo "ok none: an error"
fi

exit "$failed"
