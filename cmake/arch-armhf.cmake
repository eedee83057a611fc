# Debian's armhf, cross-built and tested under qemu-user (cmake/linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(STLVIEW_TRIPLET arm-linux-gnueabihf)
set(STLVIEW_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
