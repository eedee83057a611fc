// The facet list at its seam: facets kept in order across chunks, moved into
// one array, and the count's range as the limit of its growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "ascii_facet_list.h"
#include "test_support.h"

namespace {

STriangle Numbered(std::size_t i) {
  const float f = static_cast<float>(i);
  return Tri({f, 0, 0}, {0, f, 0}, {0, 0, f});
}

TEST(TriangleListTest, KeepsFileOrderAcrossChunksIntoOneArray) {
  const std::size_t sizes[] = {1, kFirstChunkSize, kFirstChunkSize + 1,
                               kFirstChunkSize + kChunkSize, kFirstChunkSize + kChunkSize + 1,
                               kFirstChunkSize + 2 * kChunkSize + 5};
  for (const std::size_t n : sizes) {
    STriangleList triLst;
    for (std::size_t i = 0; i < n; ++i) AppendTriangle(triLst, Numbered(i));
    const std::size_t later = n > kFirstChunkSize ? n - kFirstChunkSize : 0;
    EXPECT_EQ(triLst.chunks.size(), 1 + (later + kChunkSize - 1) / kChunkSize) << n;
    ASSERT_EQ(triLst.size, n);
    const std::unique_ptr<STriangle[]> array(TakeTriangleArray(triLst));
    EXPECT_EQ(triLst.size, 0u);
    EXPECT_TRUE(triLst.chunks.empty());
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_TRUE(SameBits(array[i].vertex1.x, static_cast<float>(i))) << n << " " << i;
      ASSERT_TRUE(SameBits(array[i].vertex3.z, static_cast<float>(i))) << n << " " << i;
    }
  }
}

// Only a list that outgrows its small first chunk takes 6 MiB chunks, each
// from a 2 MiB (huge-page) boundary.
TEST(TriangleListTest, ChunksAfterTheFirstStartOnHugePages) {
  STriangleList triLst;
  for (std::size_t i = 0; i <= kFirstChunkSize + kChunkSize; ++i) {
    AppendTriangle(triLst, Numbered(i));
  }
  ASSERT_EQ(triLst.chunks.size(), 3u);
  for (std::size_t i = 1; i < triLst.chunks.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(triLst.chunks[i].get()) % kHugePage, 0u) << i;
  }
}

// The list as if it held all but the last facets the count can say: one
// more fits, the next is refused as memory that cannot be had.
TEST(TriangleListTest, GrowsNoFurtherThanTheCountHolds) {
  constexpr auto kMaxCount = std::size_t(std::numeric_limits<std::int32_t>::max());
  STriangleList triLst;
  triLst.size = triLst.capacity = kMaxCount / kChunkSize * kChunkSize;  // no chunks behind it
  AppendTriangle(triLst, Numbered(1));
  EXPECT_EQ(triLst.capacity, kMaxCount);
  triLst.size = kMaxCount - 1;
  AppendTriangle(triLst, Numbered(2));
  EXPECT_EQ(triLst.size, kMaxCount);
  EXPECT_THROW(AppendTriangle(triLst, Numbered(3)), std::bad_alloc);
  EXPECT_EQ(triLst.size, kMaxCount);
}

}  // namespace
