// What the viewer needs from the system's memory management beyond the
// standard library: one small seam, with one source file for each platform.
#pragma once

#include <cstddef>

// Keeps freed memory in the process instead of handing it back to the system
// at once. Mesa's software renderer allocates and frees its working blocks
// (64 KiB and up) all through a frame; a block handed back is faulted in page
// by page again when the next one is taken: some 45,000 page faults in the
// first frame of 10M facets. Where the allocator has no such setting, it does
// nothing.
void KeepFreedMemory();

// The flat arrays' pages are backed as the readers' are: PrefaultForWriting
// (platform.h), with the figures of that choice.

// Hands the pages that lie wholly inside a block back to the system; the
// pages at either end may hold other blocks and stay. The block stays
// allocated: what it held is lost, and a later write gets fresh pages. For
// arrays that nothing reads again, so that a window left open holds only
// what it draws from. Where the platform has no such call, it does nothing.
void GiveBackPages(void* block, std::size_t bytes);
