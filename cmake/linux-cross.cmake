# Cross-building for another Debian architecture with Debian's own
# g++-<triplet>, the tests run under qemu-user. Included by the per-target
# files beside it (cmake/arch-*.cmake), which set STLVIEW_TRIPLET and
# STLVIEW_QEMU first.
#
# STLVIEW_ARCH_DEPS names the folder GoogleTest was installed into for the
# target (scripts/arch.sh builds it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${STLVIEW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${STLVIEW_TRIPLET}-g++)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STLVIEW_ARCH_DEPS)
# The target's own libraries: the cross libc's folder, the multiarch folder
# where Debian puts a foreign architecture's packages, and the dependencies
# built for it.
set(CMAKE_FIND_ROOT_PATH /usr/${STLVIEW_TRIPLET} ${STLVIEW_ARCH_DEPS})
set(CMAKE_LIBRARY_ARCHITECTURE ${STLVIEW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The target's .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${STLVIEW_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs run through qemu-user, which finds the target's loader and C
# library under the cross libc's folder.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${STLVIEW_QEMU} -L /usr/${STLVIEW_TRIPLET})

# The tests are linked statically: qemu-s390x of Debian 12 aborts a
# dynamically linked program before main, and a static one needs no target
# libraries at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
