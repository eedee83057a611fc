# Debian's s390x, cross-built and tested under qemu-user (cmake/linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(STLVIEW_TRIPLET s390x-linux-gnu)
set(STLVIEW_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
