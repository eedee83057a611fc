#!/usr/bin/env bash
# Makes the desktop entry's icons from the sample key's picture, once; the
# PNGs are committed, so neither the build nor the package needs netpbm:
#   scripts/make_icons.sh
# The key, cut out of docs/sample-key.png as a square with a margin round
# it, scaled to each size the package installs.
set -euo pipefail
cd "$(dirname "$0")/.."

EXTRA_PACKAGES=(netpbm)
source scripts/install_missing.sh
install_missing "${EXTRA_PACKAGES[@]}"

for size in 48 256; do
  pngtopnm docs/sample-key.png | pnmcut -left 217 -top 115 -width 370 -height 370 |
    pamscale -xsize "$size" -ysize "$size" -filter sinc |
    pnmtopng -compression 9 >"packaging/icons/stlview-open-$size.png"
  echo "wrote packaging/icons/stlview-open-$size.png"
done
