// What the viewer leaves in memory: once the buffers hold the mesh, the pages
// of the triangles and of the flat arrays are the system's again, and the
// buffers still hold the whole mesh. Read from the process's own resident
// size, on a real GL context.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "gl_window.h"
#include "mesh_store.h"
#include "test_support.h"
#include "viewer.h"

namespace {

// Triangle i of the test's mesh: no two neighbours alike, so that a buffer
// short of a block or holding another block's copy shows.
STriangle MeshTriangle(std::int32_t i) {
  const float x = static_cast<float>(i % 4096), y = static_cast<float>(i / 4096);
  STriangle tri = Tri({x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0.5f});
  ComputeFacetNormal(tri);
  return tri;
}

// The process's resident memory in bytes, the second figure of statm (in pages).
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Whole pages inside a block: the ones given back.
std::size_t WholePageBytes(const void* block, std::size_t bytes, std::size_t page) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  return end > begin ? end - begin : 0;
}

struct SBlock {
  void* start;
  std::size_t bytes;
};

// How much the resident size grows when one byte in every page of the
// blocks is written, against what their whole pages hold. Pages still
// resident add nothing; pages given back come back one for one.
void ExpectGivenBack(const std::vector<SBlock>& blocks, const char* what) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t whole = 0;
  for (const SBlock& b : blocks) whole += WholePageBytes(b.start, b.bytes, page);
  const std::size_t before = ResidentBytes();
  for (const SBlock& b : blocks) {
    auto* bytes = static_cast<volatile unsigned char*>(b.start);
    for (std::size_t at = 0; at < b.bytes; at += page) bytes[at] = 1;
  }
  const std::size_t after = ResidentBytes();
  // Only the write faults run in between: nothing else in the process
  // allocates, so the growth is the pages given back, give or take a few of
  // the process's own.
  EXPECT_GE(after, before + whole - whole / 50)
      << what << ": resident before the writes " << before << " bytes, after " << after
      << "; given back should have been " << whole;
}

// The floats of one buffer, a stretch of triangles at a time, against what
// the mesh gives for them; the first triangle that differs, or -1.
std::int64_t FirstWrongTriangle(GLuint buffer, bool normals, std::int32_t count) {
  constexpr std::int32_t kStretch = 65536;
  std::vector<float> got(9 * static_cast<std::size_t>(kStretch));
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (std::int32_t first = 0; first < count; first += kStretch) {
    const std::int32_t n = std::min(kStretch, count - first);
    glGetBufferSubData(GL_ARRAY_BUFFER, GLintptr(first) * 36, GLsizeiptr(n) * 36, got.data());
    for (std::int32_t i = 0; i < n; ++i) {
      const STriangle tri = MeshTriangle(first + i);
      const SVector3 want[3] = {normals ? tri.normal : tri.vertex1,
                                normals ? tri.normal : tri.vertex2,
                                normals ? tri.normal : tri.vertex3};
      const float* at = &got[9 * static_cast<std::size_t>(i)];
      for (int v = 0; v < 3; ++v) {
        if (!SameBits(at[3 * v], want[v].x) || !SameBits(at[3 * v + 1], want[v].y) ||
            !SameBits(at[3 * v + 2], want[v].z)) {
          return first + i;
        }
      }
    }
  }
  return -1;
}

// The vertex array goes back as soon as it is uploaded, before the normal
// array is filled (that keeps the peak down); the normal array and the
// triangles once the first frame is drawn.
TEST_F(ViewerTest, TheArraysGoBackOnceUploadedAndDrawnAndTheBuffersKeepTheMesh) {
  // 48 MB of triangles, 72 MB of flat arrays and 72 MB of the driver's copies.
  const std::int32_t count = 1000000;
  {
    std::vector<STriangle> tris(count);
    for (std::int32_t i = 0; i < count; ++i) tris[i] = MeshTriangle(i);
    UseMesh(tris, {0, 0, 0});
  }
  const std::size_t triangleBytes = sizeof(STriangle) * count;
  const std::size_t flatBytes = 36 * static_cast<std::size_t>(count);
  InitScene();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ExpectGivenBack({{SMeshStore.vertexArray, flatBytes}}, "the vertex array, after the upload");

  Reshape(kWidth, kHeight);
  Display();
  ExpectGivenBack({{SMeshStore.normalArray, flatBytes}, {SMeshStore.triangles, triangleBytes}},
                  "the normal array and the triangles, after the first frame");

  EXPECT_EQ(FirstWrongTriangle(SMeshStore.vbo[0], false, count), -1) << "vertex buffer";
  EXPECT_EQ(FirstWrongTriangle(SMeshStore.vbo[1], true, count), -1) << "normal buffer";
}

}  // namespace
