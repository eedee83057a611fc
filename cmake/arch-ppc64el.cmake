# Debian's ppc64el, cross-built and tested under qemu-user (cmake/linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(STLVIEW_TRIPLET powerpc64le-linux-gnu)
set(STLVIEW_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
