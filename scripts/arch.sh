# Sourced by scripts/setup.sh: the readers, the summary, the console texts and
# their tests cross-built for Debian's other architectures with Debian's own
# cross compilers and run under qemu-user, one build folder each in
# build-arch/. Expects install_missing from setup.sh.

# Debian's name of each target and its GNU triplet; cmake/arch-NAME.cmake is
# its toolchain file.
ARCH_TARGETS=(i386 arm64 armhf ppc64el s390x)
declare -A ARCH_TRIPLET=(
  [i386]=i686-linux-gnu [arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
  [ppc64el]=powerpc64le-linux-gnu [s390x]=s390x-linux-gnu
)

# What the cross-builds add to PACKAGES: a compiler and C library for each
# target, and qemu-user to run what they build.
ARCH_PACKAGES=(qemu-user)
for arch in "${ARCH_TARGETS[@]}"; do
  ARCH_PACKAGES+=("g++-${ARCH_TRIPLET[$arch]}")
done

ARCH_BUILD=$PWD/build-arch

# GoogleTest for ARCH from /usr/src/googletest (libgtest-dev), static, into
# build-arch/ARCH/deps; not built again when there.
arch_gtest() {
  local arch=$1 deps=$ARCH_BUILD/$1/deps
  [ -f "$deps/prefix/lib/libgtest.a" ] && return 0
  echo "Building GoogleTest for $arch from /usr/src/googletest"
  cmake -S /usr/src/googletest -B "$deps/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/arch-$arch.cmake" -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
    -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF > /dev/null
  cmake --build "$deps/build" -j "$(nproc)" > /dev/null
  cmake --install "$deps/build" > /dev/null
}

# Configures (once) and builds everything for ARCH that needs no window.
arch_build() {
  local arch=$1 dir=$ARCH_BUILD/$1
  arch_gtest "$arch"
  [ -f "$dir/CMakeCache.txt" ] ||
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/arch-$arch.cmake" \
      -DSTLVIEW_ARCH_DEPS="$dir/deps/prefix" -DSTLVIEW_VIEWER=OFF -DSTLVIEW_WINDOW_TESTS=OFF
  cmake --build "$dir" -j "$(nproc)"
}

# Builds and runs the suite for every target, then lists what each skipped
# and why; fails if any target's suite failed.
arch_test() {
  local arch status=0
  for arch in "${ARCH_TARGETS[@]}"; do
    echo "=== $arch (${ARCH_TRIPLET[$arch]}, under qemu-user)"
    arch_build "$arch"
    ctest --test-dir "$ARCH_BUILD/$arch" --output-on-failure -j "$(nproc)" || status=1
  done
  return $status
}
