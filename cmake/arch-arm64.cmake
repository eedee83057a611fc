# Debian's arm64, cross-built and tested under qemu-user (cmake/linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STLVIEW_TRIPLET aarch64-linux-gnu)
set(STLVIEW_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
