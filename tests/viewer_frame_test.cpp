// Frames drawn by Display on a real GL context (Mesa's software renderer),
// read back pixel by pixel.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gl_window.h"
#include "mesh_store.h"
#include "test_support.h"
#include "viewer.h"

namespace {

// A flat square in the model's x-z plane at height y, facing +y (towards the
// viewer) or, flipped, facing -y, cut into square cells of the given size so
// that per-vertex lighting can show the spot light.
std::vector<STriangle> Plane(float x0, float x1, float z0, float z1, float y, float cell,
                             bool flipped = false) {
  std::vector<STriangle> tris;
  for (float x = x0; x < x1; x += cell) {
    for (float z = z0; z < z1; z += cell) {
      const SVector3 a = {x, y, z}, b = {x, y, z + cell}, c = {x + cell, y, z + cell},
                     d = {x + cell, y, z};
      tris.push_back(flipped ? Tri(a, d, b) : Tri(a, b, d));
      tris.push_back(flipped ? Tri(b, d, c) : Tri(b, c, d));
    }
  }
  return tris;
}

struct SPixel {
  int x, y;  // window coordinates, from the bottom left
};

// Where a model point appears in the 800 x 600 window: it sits at eye
// coordinates (p.x - c.x, -(p.z - c.z), (p.y - c.y) - 100) and is projected
// with a 60-degree vertical field of view.
SPixel PixelOf(SVector3 p, SVector3 c) {
  const double ex = p.x - c.x, ey = -(p.z - c.z), ez = (p.y - c.y) - 100.0;
  const double scale = (kHeight / 2.0) / std::tan(30.0 * std::acos(-1.0) / 180.0) / -ez;
  return {static_cast<int>(std::floor(kWidth / 2.0 + ex * scale)),
          static_cast<int>(std::floor(kHeight / 2.0 + ey * scale))};
}

struct SRgb {
  int r, g, b;
};

SRgb At(const std::vector<unsigned char>& frame, SPixel px) {
  const unsigned char* p = &frame[3 * (static_cast<std::size_t>(px.y) * kWidth + px.x)];
  return {p[0], p[1], p[2]};
}

class FrameTest : public ViewerTest {
 protected:
  std::vector<unsigned char> DrawFrame(const std::vector<STriangle>& tris, SVector3 center) {
    UseMesh(tris, center);
    InitScene();
    Reshape(kWidth, kHeight);
    Display();
    return ReadFrame();
  }
};

// Only the global ambient light: 0.3 times the grey 128/255, of 255.
const int kAmbientGrey = 38;

// A viewer-facing plane 80 units across, centred, cells of 2 units.
const std::vector<STriangle> kLitPlane = Plane(-40, 40, -40, 40, 0, 2);

TEST_F(FrameTest, TheSpotLightsADiscAtTheCentreAndTheRestShowsOnlyAmbientLight) {
  const SVector3 center = {0, 0, 0};
  const std::vector<unsigned char> frame = DrawFrame(kLitPlane, center);

  const SRgb middle = At(frame, PixelOf({0, 0, 0}, center));
  EXPECT_EQ(middle.r, 255);
  EXPECT_EQ(middle.g, 255);
  EXPECT_EQ(middle.b, 255);

  // The cone reaches 80 * tan 15 = 21.4 units from the centre at the plane:
  // lit at 18 units, all around, and alike; unlit at 25 and beyond.
  const SVector3 inside[] = {{18, 0, 0}, {-18, 0, 0}, {0, 0, 18}, {0, 0, -18}};
  const SRgb first = At(frame, PixelOf(inside[0], center));
  for (const SVector3& p : inside) {
    const SRgb c = At(frame, PixelOf(p, center));
    EXPECT_GT(c.r, kAmbientGrey + 40) << p.x << ", " << p.z;
    EXPECT_LT(c.r, 250) << p.x << ", " << p.z;
    EXPECT_NEAR(c.r, first.r, 2) << p.x << ", " << p.z;
    EXPECT_EQ(c.g, c.r);
    EXPECT_EQ(c.b, c.r);
  }
  const SVector3 outside[] = {{25, 0, 0}, {0, 0, -25}, {-30, 0, 30}, {38, 0, -38}};
  for (const SVector3& p : outside) {
    const SRgb c = At(frame, PixelOf(p, center));
    EXPECT_NEAR(c.r, kAmbientGrey, 1) << p.x << ", " << p.z;
    EXPECT_EQ(c.g, c.r);
    EXPECT_EQ(c.b, c.r);
  }

  // Beyond the plane: the clear colour.
  const SPixel empty[] = {{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, 20}, {20, kHeight / 2}};
  for (const SPixel& px : empty) {
    const SRgb c = At(frame, px);
    EXPECT_EQ(c.r + c.g + c.b, 0) << px.x << ", " << px.y;
  }
}

TEST_F(FrameTest, AFacetSeenFromItsBackIsNotDrawn) {
  const std::vector<unsigned char> frame =
      DrawFrame(Plane(-40, 40, -40, 40, 0, 2, true), {0, 0, 0});
  std::size_t lit = 0;
  for (unsigned char v : frame) lit += v != 0;
  EXPECT_EQ(lit, 0u);
}

struct SProbe {
  SVector3 point;
  bool drawn;
};

TEST_F(FrameTest, ModelZPointsDownTheScreenAndModelYTowardsTheViewer) {
  // A square off to +x and +z of the centre, 20 units nearer the viewer.
  const SVector3 center = {5, 3, -4};
  const std::vector<unsigned char> frame = DrawFrame(Plane(5, 25, 6, 26, 23, 20), center);
  // Offsets from the centre.
  const SProbe probes[] = {
      {{1, 20, 11}, true},
      {{10, 20, 20}, true},
      {{19, 20, 29}, true},
      {{-10, 20, 20}, false},  // where it would be with x mirrored
      {{10, 20, -20}, false},  // with +z up the screen
      {{1, -20, 11}, false},   // with +y away from the viewer: smaller, nearer the centre
      {{3, -20, 13}, false},
  };
  for (const SProbe& p : probes) {
    const SVector3 point = {center.x + p.point.x, center.y + p.point.y, center.z + p.point.z};
    const SRgb c = At(frame, PixelOf(point, center));
    EXPECT_EQ(c.r >= kAmbientGrey - 1, p.drawn)
        << p.point.x << ", " << p.point.y << ", " << p.point.z << ": " << c.r;
  }
}

TEST_F(FrameTest, TwoFramesInARowAreTheSame) {
  const std::vector<unsigned char> first = DrawFrame(kLitPlane, {3, 0, -2});
  Display();
  const std::vector<unsigned char> second = ReadFrame();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
  EXPECT_EQ(differing, 0u);
  std::size_t lit = 0;
  for (unsigned char v : first) lit += v != 0;
  EXPECT_GT(lit, first.size() / 4);
}

TEST_F(FrameTest, AFrameLeavesTheCameraTheBufferBindingAndLightingForTheNext) {
  DrawFrame(kLitPlane, {0, 0, 0});
  GLfloat modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_EQ(std::vector<float>(modelView, modelView + 16),
            std::vector<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -100, 1}));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), SMeshStore.vbo[1]);

  // The light's offset counts twice: 20 units in front of the eye, shining away.
  GLfloat position[4], direction[3], colour[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(std::vector<float>(position, position + 4), std::vector<float>({0, 0, -20, 1}));
  EXPECT_EQ(std::vector<float>(direction, direction + 3), std::vector<float>({0, 0, -1}));
  EXPECT_EQ(std::vector<float>(colour, colour + 4),
            std::vector<float>({128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
