// triLst of the ASCII reader: the complete facets read so far, in file order,
// in chunks of a fixed size, so that growing never moves what is already
// there. A chunk is three huge pages exactly and starts on one, so that none
// of it is left to 4 KiB pages.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "stl.h"

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kChunkSize = 3 * kHugePage / sizeof(STriangle);
static_assert(kChunkSize * sizeof(STriangle) == 3 * kHugePage, "a chunk fills its pages");

struct SChunkRelease {
  void operator()(STriangle* chunk) const { ::operator delete(chunk, std::align_val_t(kHugePage)); }
};

struct STriangleList {
  std::vector<std::unique_ptr<STriangle[], SChunkRelease>> chunks;
  std::size_t size = 0;
  std::size_t capacity = 0;  // what the chunks hold, and never beyond the count's range
};

// Adds a chunk once the list is full. The count is a signed 32-bit value;
// more facets than it holds are treated like memory that cannot be had
// (std::bad_alloc).
void GrowTriangleList(STriangleList& triLst);

// Appends tri; inline, as the reader appends every facet it reads.
inline void AppendTriangle(STriangleList& triLst, const STriangle& tri) {
  if (triLst.size == triLst.capacity) GrowTriangleList(triLst);
  triLst.chunks.back()[triLst.size % kChunkSize] = tri;
  ++triLst.size;
}

// The list moved into one new[] array of exactly its size (a size of at least
// 1), leaving it empty. Each chunk is released as soon as it is copied: the
// memory it gives back is then at hand for the pages of the array still to be
// written, which is cheaper than memory the process has never touched.
STriangle* TakeTriangleArray(STriangleList& triLst);
