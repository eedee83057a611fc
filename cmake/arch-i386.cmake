# Debian's i386: i686 with x87 floating point and no SSE2, the architecture's
# baseline; cross-built and tested under qemu-user (cmake/linux-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STLVIEW_TRIPLET i686-linux-gnu)
set(STLVIEW_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
