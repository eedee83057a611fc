// How the C library's allocator treats the memory that the GL driver takes
// and gives back while it draws: one small seam, one source file for each
// platform.
#pragma once

// Keeps freed memory in the process instead of handing it back to the system
// at once. Mesa's software renderer allocates and frees its working blocks
// (64 KiB and up) all through a frame; a block handed back is faulted in page
// by page again when the next one is taken: some 45,000 page faults in the
// first frame of 10M facets. Where the allocator has no such setting, it does
// nothing.
void KeepFreedMemory();
