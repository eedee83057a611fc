#include "ascii_facet_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform.h"

void GrowTriangleList(STriangleList& triLst) {
  constexpr auto kMaxCount = std::size_t(std::numeric_limits<std::int32_t>::max());
  if (triLst.size == kMaxCount) throw std::bad_alloc();
  std::unique_ptr<STriangle[], SChunkRelease> chunk(static_cast<STriangle*>(
      ::operator new(kChunkSize * sizeof(STriangle), std::align_val_t(kHugePage))));
  std::uninitialized_default_construct_n(chunk.get(), kChunkSize);  // writes nothing
  AdviseHugePages(chunk.get(), kChunkSize * sizeof(STriangle));
  triLst.chunks.push_back(std::move(chunk));
  triLst.capacity = std::min(triLst.capacity + kChunkSize, kMaxCount);
}

STriangle* TakeTriangleArray(STriangleList& triLst) {
  STriangle* result = new STriangle[triLst.size];
  AdviseHugePages(result, triLst.size * sizeof(STriangle));
  for (std::size_t i = 0; i < triLst.chunks.size(); ++i) {
    const std::size_t n = std::min(kChunkSize, triLst.size - i * kChunkSize);
    std::copy(triLst.chunks[i].get(), triLst.chunks[i].get() + n, result + i * kChunkSize);
    triLst.chunks[i].reset();
  }
  triLst.chunks.clear();
  triLst.size = triLst.capacity = 0;
  return result;
}
