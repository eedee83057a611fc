#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stl.h"
#include "test_support.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SNormalCase {
  const char* name;
  SVector3 v1, v2, v3;
  SVector3 expected;  // compared bit for bit, except that any NaN matches NaN
};

// The cross product a facet of vertices (0,0,0), (a,0,0), (0,b,0) has along z.
float CrossZ(float a, float b) { return static_cast<float>(double(a) * double(b)); }

TEST(ComputeFacetNormalTest, Table) {
  const SNormalCase cases[] = {
      {"counter-clockwise in xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"clockwise in xy", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {"longer edges, same direction", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}},
      {"facing +x", {5, 0, 0}, {5, 1, 0}, {5, 0, 1}, {1, 0, 0}},
      {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
      {"coincident", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {0, 0, 0}},
      // s = z*z underflows to 0 in float, so the tiny cross product stays.
      {"length underflows", {0, 0, 0}, {1e-12f, 0, 0}, {0, 1e-11f, 0},
       {0, 0, CrossZ(1e-12f, 1e-11f)}},
      // z = 1e20 is finite but s = 1e40 is not: dividing by infinity gives 0.
      {"length overflows", {0, 0, 0}, {1e10f, 0, 0}, {0, 1e10f, 0}, {0, 0, 0}},
      // vb = (NaN,0,0) and vc = (NaN,1,0): x = 0*0 - 0*1 stays a number.
      {"NaN vertex", {kNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, kNaN, kNaN}},
  };
  for (const SNormalCase& c : cases) {
    STriangle tri = {{7, 7, 7}, c.v1, c.v2, c.v3};
    ComputeFacetNormal(tri);
    const float got[3] = {tri.normal.x, tri.normal.y, tri.normal.z};
    const float want[3] = {c.expected.x, c.expected.y, c.expected.z};
    for (int i = 0; i < 3; ++i) {
      if (std::isnan(want[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << c.name << " component " << i;
      } else {
        EXPECT_TRUE(SameBits(got[i], want[i]))
            << c.name << " component " << i << ": " << got[i] << " != " << want[i];
      }
    }
    // The vertices are left as they were.
    EXPECT_TRUE(SameBits(tri.vertex2.x, c.v2.x)) << c.name;
  }
}

TEST(ComputeFacetNormalTest, TinyCrossProductIsNeitherZeroNorUnit) {
  STriangle tri = Tri({0, 0, 0}, {1e-12f, 0, 0}, {0, 1e-11f, 0});
  ComputeFacetNormal(tri);
  EXPECT_GT(tri.normal.z, 0.0f);
  EXPECT_LT(tri.normal.z, 1e-20f);
}

TEST(ComputeFacetNormalTest, ComponentsAreEvaluatedInDoubleAndRoundedOnce) {
  // With a = 1 + 2^-12, the z component a*a - 1 is 2^-11 + 2^-24 in double;
  // evaluating the product in float would drop the 2^-24.
  const float a = 1.0f + std::ldexp(1.0f, -12);
  STriangle tri = Tri({0, 0, 0}, {a, 1, 0}, {1, a, 1});
  ComputeFacetNormal(tri);

  const float x = 1.0f, y = -a;
  const float z = static_cast<float>(std::ldexp(1.0, -11) + std::ldexp(1.0, -24));
  const float s = static_cast<float>(double(x) * x + double(y) * y + double(z) * z);
  const float length = std::sqrt(s);  // correctly rounded in float
  EXPECT_TRUE(SameBits(tri.normal.x, x / length));
  EXPECT_TRUE(SameBits(tri.normal.y, y / length));
  EXPECT_TRUE(SameBits(tri.normal.z, z / length));

  const float zInFloat = a * a - 1.0f;
  ASSERT_NE(zInFloat, z);
  EXPECT_NE(tri.normal.z, zInFloat / length);
}

// Facets whose normal, each step rounded to its type, differs from one with
// intermediates kept wider: in 80-bit registers, or rounded to 64 bits and
// then stored to double and float.
TEST(ComputeFacetNormalTest, EveryStepRoundsToItsOwnType) {
  const SNormalCase cases[] = {
      // A facet of a sphere of radius 25: with its edges and quotients kept
      // in 80 bits, y comes out one unit lower.
      {"sphere facet",
       {0x1.e053c4p-3f, 0x1.e27f28p-7f, 0x1.8ffb7ap+4f},
       {0x1.efa20ep-2f, 0x1.f1df24p-6f, 0x1.8fecbcp+4f},
       {0x1.dfa0cap-3f, 0x1.3e0c1ep-6f, 0x1.8ffb7ap+4f},
       {0x1.d68784p-7f, 0x1.12230cp-10f, 0x1.fff26ap-1f}},
      // The cross product is (x, 2^-12, 2^-27) with x = 0x1.797p+0, and
      // x*x + 2^-24 is halfway between two floats. Adding 2^-54 rounds back
      // to that tie in double, and then to the even float below it; rounded
      // to 64 bits instead, the sum stays above the tie and s rounds up, so
      // that every component comes out one unit lower.
      {"sum of squares rounds to a tie in double",
       {0, 0, 0},
       {0, -0x1p-27f, 0x1p-12f},
       {1, -0x1.797p+12f, 0},
       {1, 0x1.5b44a2p-13f, 0x1.5b44a2p-28f}},
  };
  for (const SNormalCase& c : cases) {
    STriangle tri = {{7, 7, 7}, c.v1, c.v2, c.v3};
    ComputeFacetNormal(tri);
    EXPECT_TRUE(SameBits(tri.normal.x, c.expected.x)) << c.name << ": " << tri.normal.x;
    EXPECT_TRUE(SameBits(tri.normal.y, c.expected.y)) << c.name << ": " << tri.normal.y;
    EXPECT_TRUE(SameBits(tri.normal.z, c.expected.z)) << c.name << ": " << tri.normal.z;
  }
}

TEST(ComputeFacetNormalTest, NormalIsUnitForAnOrdinaryFacet) {
  STriangle tri = Tri({1.5f, -2, 3}, {4, 0.25f, -1}, {-2, 7, 0.5f});
  ComputeFacetNormal(tri);
  const double len = std::sqrt(double(tri.normal.x) * tri.normal.x +
                               double(tri.normal.y) * tri.normal.y +
                               double(tri.normal.z) * tri.normal.z);
  EXPECT_NEAR(len, 1.0, 1e-6);
}

}  // namespace
