#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bounds.h"
#include "console_text.h"
#include "mesh_store.h"
#include "summary.h"
#include "test_support.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SSummary {
  float center[3];
  std::string out;
};

// Runs SummarizeModel over tris through the program-wide store, which is left
// as it was found.
SSummary Summarize(std::vector<STriangle> tris) {
  const struct SMeshStore saved = SMeshStore;
  SMeshStore.triangles = tris.data();
  SMeshStore.triangleCount = static_cast<std::int32_t>(tris.size());
  CaptureStdout();
  SummarizeModel();
  SSummary s;
  s.out = GetCapturedStdout();
  for (int i = 0; i < 3; ++i) s.center[i] = SMeshStore.center[i];
  SMeshStore = saved;
  return s;
}

std::string ReportFor(const std::string& count, const std::string& x, const std::string& y,
                      const std::string& z) {
  return std::string(kTextImported) + kTextCountPrefix + count + kTextCountSuffix +
         kTextCenterPrefix + x + " , " + y + " , " + z + " )\n";
}

struct SCenterCase {
  const char* name;
  std::vector<STriangle> tris;
  float center[3];
  const char* written[3];
};

TEST(SummarizeModelTest, CentreAndItsWrittenForm) {
  const SCenterCase cases[] = {
      {"unit right triangle", {Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}, {0.5f, 0.5f, 0},
       {"0.5", "0.5", "0"}},
      {"first coordinate sets both bounds", {Tri({1, 1, 1}, {0, 0, 0}, {0, 0, 0})},
       {0.5f, 0.5f, 0.5f}, {"0.5", "0.5", "0.5"}},
      {"descending x", {Tri({3, 0, 0}, {2, 0, 0}, {1, 0, 0})}, {2, 0, 0}, {"2", "0", "0"}},
      {"flat at z = 5", {Tri({0, 0, 5}, {4, 0, 5}, {0, 6, 5}), Tri({-2, 1, 5}, {1, 1, 5}, {1, 2, 5})},
       {1, 3, 5}, {"1", "3", "5"}},
      {"all x above the start of min", {Tri({2e7f, 0, 0}, {3e7f, 0, 0}, {3e7f, 1, 0})},
       {2e7f, 0.5f, 0}, {"2e+07", "0.5", "0"}},
      {"all y below the start of max", {Tri({0, -4e7f, 0}, {1, -5e7f, 0}, {0, -6e7f, 0})},
       {0.5f, -3.5e7f, 0}, {"0.5", "-3.5e+07", "0"}},
      {"NaN ignored", {Tri({kNaN, 4, 2}, {6, kNaN, 2}, {2, 8, kNaN})}, {4, 6, 2},
       {"4", "6", "2"}},
      {"negative zero visited first", {Tri({-0.0f, 0, 1}, {0.0f, 0, 1}, {-0.0f, 0, 1})},
       {-0.0f, 0, 1}, {"-0", "0", "1"}},
      // Every vertex keeps bounds of its own until the end: the zero visited
      // first decides even where another vertex only ever saw the other zero.
      {"NaNs make vertex 3's zero the first",
       {Tri({kNaN, 1, 1}, {kNaN, 1, 1}, {-0.0f, 1, 1}), Tri({0.0f, 1, 1}, {0.0f, 1, 1}, {0.0f, 1, 1})},
       {-0.0f, 1, 1}, {"-0", "1", "1"}},
      {"positive zero in vertex 2 first, negative zeros after",
       {Tri({2, kNaN, 0}, {2, 0.0f, 0}, {2, -0.0f, 0}), Tri({2, -0.0f, 0}, {2, -0.0f, 0}, {2, -0.0f, 0})},
       {2, 0.0f, 0}, {"2", "0", "0"}},
      {"first zero in vertex 2 of the second triangle",
       {Tri({3, 3, kNaN}, {3, 3, kNaN}, {3, 3, kNaN}), Tri({3, 3, kNaN}, {3, 3, -0.0f}, {3, 3, 0.0f}),
        Tri({3, 3, 0.0f}, {3, 3, 0.0f}, {3, 3, 0.0f})},
       {3, 3, -0.0f}, {"3", "3", "-0"}},
      {"six significant digits", {Tri({123.4567f, 1e-5f, 1234567}, {123.4567f, 1e-5f, 1234567},
                                      {123.4567f, 1e-5f, 1234567})},
       {123.4567f, 1e-5f, 1234567}, {"123.457", "1e-05", "1.23457e+06"}},
      {"two triangles", {Tri({-10, -2, 0}, {0, 0, 0}, {0, 0, 0}), Tri({0, 0, 0}, {30, 0, 0}, {0, 8, -4})},
       {10, 3, -2}, {"10", "3", "-2"}},
  };
  for (const SCenterCase& c : cases) {
    const SSummary s = Summarize(c.tris);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(SameBits(s.center[i], c.center[i]))
          << c.name << " axis " << i << ": " << s.center[i] << " != " << c.center[i];
    }
    EXPECT_EQ(s.out, ReportFor(std::to_string(c.tris.size()), c.written[0], c.written[1],
                               c.written[2]))
        << c.name;
  }
}

TEST(SummarizeModelTest, ReportIsTheExactBytes) {
  const SSummary s = Summarize({Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})});
  EXPECT_EQ(s.out,
            "\xA6\xA8\xA5\x5C\xB6\xD7\xA4JSTL\xC0\xC9!!\n\n"
            "\xA6\xB9\xBC\xD2\xAB\xAC\xA6@\xA6\xB3:1\xAD\xD3\xA4T\xA8\xA4\xBA\xF4\xAE\xE6\n"
            "\xC3\xE4\xAC\xC9\xB2\xB0\xAA\xBA\xA4\xA4\xA4\xDF\xAC\xB0( 0.5 , 0.5 , 0 )\n");
}

// The bounds as the visiting order defines them, one coordinate at a time.
void ScanInOrder(const std::vector<STriangle>& tris, float min[3], float max[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = 1e7f;
    max[axis] = -1e7f;
  }
  for (const STriangle& tri : tris) {
    for (const SVector3& v : {tri.vertex1, tri.vertex2, tri.vertex3}) {
      const float coords[3] = {v.x, v.y, v.z};
      for (int axis = 0; axis < 3; ++axis) {
        if (coords[axis] < min[axis]) min[axis] = coords[axis];
        if (coords[axis] > max[axis]) max[axis] = coords[axis];
      }
    }
  }
}

// Meshes drawn from the values where the bounds can go wrong: both zeros,
// NaNs of both signs, the start values and beyond, ties, infinities; the
// normals get values too, which must never count.
TEST(BoundingBoxTest, SameBitsAsTheScanInVisitingOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, -0.0f, kNaN, -kNaN, 1, -1, 2.5f, 1e7f, -1e7f, 2e7f, -2e7f, inf, -inf};
  std::mt19937 random(12);
  std::uniform_int_distribution<int> pick(0, sizeof values / sizeof values[0] - 1);
  std::uniform_int_distribution<int> length(1, 9);
  for (int mesh = 0; mesh < 5000; ++mesh) {
    std::vector<STriangle> tris(static_cast<std::size_t>(length(random)));
    for (STriangle& tri : tris) {
      for (SVector3* v : {&tri.normal, &tri.vertex1, &tri.vertex2, &tri.vertex3}) {
        *v = {values[pick(random)], values[pick(random)], values[pick(random)]};
      }
    }
    float min[3], max[3], wantMin[3], wantMax[3];
    BoundingBox(tris.data(), static_cast<std::int32_t>(tris.size()), min, max);
    ScanInOrder(tris, wantMin, wantMax);
    for (int axis = 0; axis < 3; ++axis) {
      ASSERT_TRUE(SameBits(min[axis], wantMin[axis]))
          << "mesh " << mesh << " axis " << axis << ": " << min[axis] << " != " << wantMin[axis];
      ASSERT_TRUE(SameBits(max[axis], wantMax[axis]))
          << "mesh " << mesh << " axis " << axis << ": " << max[axis] << " != " << wantMax[axis];
    }
  }
}

}  // namespace
