#!/usr/bin/env bash
# Writes the source-package entries for the archives the machine installs
# binary packages from, into OUTDIR, for an apt run of its own
# (scripts/windows_deps.sh):
#
#   scripts/deb_src_list.sh OUTDIR [SOURCELIST SOURCEPARTS]
#
# Reads apt's own list of sources (by default where apt-config says it is:
# /etc/apt/sources.list and /etc/apt/sources.list.d/) in both of apt's
# formats: every "deb" line of SOURCELIST and SOURCEPARTS/*.list becomes a
# "deb-src" line in OUTDIR/deb-src.list, and every stanza of
# SOURCEPARTS/*.sources whose Types has "deb" becomes the same stanza with
# Types: deb-src in OUTDIR/deb-src.sources. Options, keys (Signed-By, inline
# too), Enabled and comments after an entry stay as they were. A Debian installed by its installer or by
# debootstrap has only the one-line sources.list; a container image often has
# only a .sources file. Ends with 1 when no entry was found.
set -euo pipefail
out=${1:?usage: deb_src_list.sh OUTDIR [SOURCELIST SOURCEPARTS]}
if [ $# -ge 3 ]; then
  list=$2 parts=${3%/}
else
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  parts=${parts%/}
fi
mkdir -p "$out"
rm -f "$out/deb-src.list" "$out/deb-src.sources"
shopt -s nullglob

# Like apt, files of other names in SOURCEPARTS are not read.
one_line=()
[ -f "$list" ] && one_line+=("$list")
one_line+=("$parts"/*.list)
if [ ${#one_line[@]} -gt 0 ]; then
  awk '$1 == "deb" { sub(/deb/, "deb-src"); print }' "${one_line[@]}" > "$out/deb-src.list"
fi

stanzas=("$parts"/*.sources)
if [ ${#stanzas[@]} -gt 0 ]; then
  # A stanza ends at a blank line or at the end of its file. Field names are
  # case-insensitive.
  awk '
    function flush() {
      if (n && binary) {
        if (written++) print ""
        for (i = 1; i <= n; i++) print lines[i]
      }
      n = 0; binary = 0
    }
    FNR == 1 { flush() }
    /^[ \t]*$/ { flush(); next }
    {
      field = tolower($0)
      if (field ~ /^types:/) {
        binary = (" " substr(field, 7) " ") ~ /[ \t]deb[ \t]/
        $0 = "Types: deb-src"
      }
      lines[++n] = $0
    }
    END { flush() }' "${stanzas[@]}" > "$out/deb-src.sources"
fi

for f in "$out/deb-src.list" "$out/deb-src.sources"; do
  [ -s "$f" ] || rm -f "$f"
done
if [ ! -e "$out/deb-src.list" ] && [ ! -e "$out/deb-src.sources" ]; then
  echo "deb_src_list: no deb entry in $list or $parts/*.list, *.sources" >&2
  exit 1
fi
