#!/usr/bin/env bash
# The load and first-frame benchmark (not part of the test run):
#   scripts/bench.sh [REPS]
# installs what it needs, builds Release into build-bench/, writes its
# meshes into a temporary folder (removed afterwards), runs on a private Xvfb
# when there is no display, and prints one table.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the build needs, the peer importer (libassimp-dev: the benchmark is
# built without its peer where that is missing) and the peer viewers (f3d,
# and fstl for ASCII: their rows are left out where they are missing).
PACKAGES=(
  cmake g++ make pkg-config
  freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libepoxy-dev
  libgl1-mesa-dri xvfb xauth libx11-dev
  libassimp-dev f3d fstl
)
source scripts/install_missing.sh
install_missing "${PACKAGES[@]}"

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTLVIEW_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
run=(build-bench/bench/stlview_bench "$dir" "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}"
else
  # A black root window, so the first frame is the first non-black pixel.
  xvfb-run -a -s "-screen 0 1280x1024x24 -br" "${run[@]}"
fi
