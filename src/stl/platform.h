// What the readers need from the operating system beyond the standard
// library: one small seam, with one source file for each platform.
#pragma once

#include <cstddef>
#include <cstdint>

// A directory opens like a file on this platform but can never be read as one.
bool IsDirectory(const char* fileName);

// Has the system back the whole pages of a fresh block that is about to be
// written front to back, in one call instead of one fault a page. Where the
// platform has no such call, it does nothing; the pages are then faulted in
// as they are written.
//
// Small pages backed in one call, because they cost the same in every state
// the machine's free memory can be in; huge pages are the fastest only where
// the system has some at hand, and here, where freed memory goes back to the
// host within seconds, they cost the most when it has not. The triangles'
// load, 10M facets, median ms right after 2.5 GiB of 4 KiB pages were freed /
// after the same on huge pages / after 6 s idle:
//   huge pages          860 / 186 / 1126   (bimodal: 123-1376 in every state)
//   4 KiB, one call     382 / 339 /  396
//   4 KiB, faulted      366 / 412 /  401
//   huge, one call      282 / 198 / 1073
// The ASCII reader's chunks and its result, 1M facets, likewise:
//   huge pages          269 / 150 /  276
//   4 KiB, one call     162 / 188 /  205
//   4 KiB, faulted      217 / 209 /  198
// The viewer's flat arrays (FillMeshArrays, 10M facets), likewise:
//   huge pages         1484 /  88 / 1676
//   4 KiB, one call     344 / 339 /  378
//   4 KiB, faulted      423 / 409 /  430
void PrefaultForWriting(void* block, std::size_t bytes);

// The size in bytes of the named file when it is a regular file, or -1 for
// anything else (a pipe, a device, a directory) and for a file that cannot be
// examined: only a regular file's size says what a read of it will find.
std::int64_t RegularFileSize(const char* fileName);
