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

# dist/stlview-VERSION-windows-x86_64.zip (VERSION: the project's, from
# CMake) and its line in dist/SHA256SUMS. The zip's folder stlview holds the
# program and stlview-open.exe beside it, the sample model made by the Linux
# build's tool (build/) so that it holds the same bytes as on Linux, the
# licence and, first, the READMEs for Windows users; docs/ holds the picture, the developers' READMEs (their
# picture link made to fit) and the licences of the libraries linked in.
windows_zip() {
  windows_build stlview stlview_open
  local version stage=$WINDOWS_BUILD/dist/stlview
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WINDOWS_BUILD/CMakeCache.txt")
  local zip=stlview-$version-windows-x86_64.zip
  rm -rf "$stage" && mkdir -p "$stage/docs" dist
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j "$(nproc)" --target make_sample_key
  build/tools/stlview-sample-key "$stage/key_binary.stl"
  x86_64-w64-mingw32-strip -o "$stage/stlview.exe" "$WINDOWS_BUILD/src/app/stlview.exe"
  x86_64-w64-mingw32-strip -o "$stage/stlview-open.exe" "$WINDOWS_BUILD/tools/stlview-open.exe"
  cp README-Windows.md README-Windows.zh-TW.md LICENSE "$stage/"
  cp docs/sample-key.png "$stage/docs/"
  # The licences of what is linked into the .exe.
  mkdir -p "$stage/docs/licences"
  cp "$WINDOWS_BUILD"/deps/src/freeglut-*/COPYING "$stage/docs/licences/freeglut.txt"
  cp "$WINDOWS_BUILD"/deps/src/libepoxy-*/COPYING "$stage/docs/licences/libepoxy.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$stage/docs/licences/mingw-w64.txt"
  cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright \
    "$stage/docs/licences/gcc-runtime.txt"
  local readme
  for readme in README.md README.zh-TW.md; do
    sed 's|](docs/sample-key.png)|](sample-key.png)|' "$readme" > "$stage/docs/$readme"
  done
  rm -f dist/stlview-*windows-x86_64.zip
  # The Windows READMEs first, as an archive tool lists them.
  (cd "$WINDOWS_BUILD/dist" && zip -qX "$OLDPWD/dist/$zip" stlview/README-Windows.md \
    stlview/README-Windows.zh-TW.md && zip -qrX "$OLDPWD/dist/$zip" stlview)
  (cd dist && { grep -v ' stlview-.*windows-x86_64\.zip$' SHA256SUMS 2>/dev/null || true
                sha256sum "$zip"; } > SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
  echo "dist/$zip"
}
