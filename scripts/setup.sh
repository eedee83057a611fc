#!/usr/bin/env bash
# Set-up on a Debian machine, in one command each:
#   scripts/setup.sh run    install what is missing, build, make the sample model
#                           if there is no key_binary.stl, and show it
#   scripts/setup.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything the build and the default test run need, as Debian packages.
PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev
  freeglut3-dev libgl1-mesa-dev libglu1-mesa-dev libepoxy-dev
  libgl1-mesa-dri xvfb xauth libx11-dev
)

# install_missing PACKAGE...: apt-get installs those not yet installed.
source scripts/install_missing.sh

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j "$(nproc)"
}

# Runs a command on the current display, or on a private Xvfb when there is none.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
}

case "${1:-}" in
  run)
    shift
    install_missing "${PACKAGES[@]}"
    build
    [ -f key_binary.stl ] || build/tools/make_sample_key key_binary.stl
    exec build/src/app/stlview "$@"
    ;;
  test)
    install_missing "${PACKAGES[@]}"
    build
    with_display ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
