# Sourced by scripts/setup.sh: the Windows program, cross-built with MinGW-w64
# into build-windows and tested under Wine, on Linux. Expects with_display
# from setup.sh.

# What the cross-build and the Wine run add to PACKAGES (the host's part of the
# tests is built with those): the -posix compilers (GoogleTest needs their
# std::mutex), Wine, the libraries' build tools, and zip for the package.
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64 meson ninja-build zip
  dpkg-dev  # apt-get source
)

WINDOWS_BUILD=$PWD/build-windows

# Configures (once) and builds the given targets, or everything; freeglut,
# libepoxy and GoogleTest for the target are built first if not yet there.
windows_build() {
  JOBS=$(nproc) scripts/windows_deps.sh "$WINDOWS_BUILD/deps"
  [ -f "$WINDOWS_BUILD/CMakeCache.txt" ] ||
    cmake -S . -B "$WINDOWS_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
      -DSTLVIEW_WINDOWS_DEPS="$WINDOWS_BUILD/deps/prefix"
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$WINDOWS_BUILD" -j "$(nproc)" "${targets[@]}"
}

# The Wine prefix, made once in the build folder. Without Mono and Gecko:
# wineboot would offer to download them.
windows_prefix() (
  export WINEPREFIX=$WINDOWS_BUILD/wine
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "Making the Wine prefix $WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all wine wineboot --init > /dev/null 2>&1
  wineserver -w
)

windows_test() {
  windows_build
  windows_prefix
  with_display scripts/windows_ctest.sh "$WINDOWS_BUILD"
}

# dist/stlview-windows-x86_64.zip: the program, both READMEs, the licence, and
# the sample model, made by the Linux build's tool (build/) so that it holds
# the same bytes as on Linux.
windows_zip() {
  windows_build stlview
  local stage=$WINDOWS_BUILD/dist/stlview
  rm -rf "$stage" && mkdir -p "$stage" dist
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j "$(nproc)" --target make_sample_key
  build/tools/stlview-sample-key "$stage/key_binary.stl"
  x86_64-w64-mingw32-strip -o "$stage/stlview.exe" "$WINDOWS_BUILD/src/app/stlview.exe"
  cp README.md README.zh-TW.md "$stage/"
  cp LICENSE "$stage/"
  rm -f dist/stlview-windows-x86_64.zip
  (cd "$WINDOWS_BUILD/dist" && zip -qr "$OLDPWD/dist/stlview-windows-x86_64.zip" stlview)
  echo "dist/stlview-windows-x86_64.zip"
}
