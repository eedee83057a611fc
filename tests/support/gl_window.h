// A real GL context for the viewer's tests in their own process: each test
// gets a fresh window, so every test starts from OpenGL's default state, on
// the X display the tests run under (Xvfb with Mesa's software renderer).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "stl.h"

class ViewerTest : public ::testing::Test {
 protected:
  // Fails the test with a clear message when there is no display to draw on.
  void SetUp() override;
  // Releases what BuildMeshBuffers allocated, zeroes SMeshStore, closes the window.
  void TearDown() override;

  // Puts a copy of tris into SMeshStore, with the normals the readers give
  // them, and the given bounding-box centre.
  void UseMesh(const std::vector<STriangle>& tris, SVector3 center);

 private:
  int window_ = 0;
  std::vector<STriangle> mesh_;
};

// The window's size, the program's own.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// RGB bytes of the back buffer, kWidth x kHeight, rows from the bottom.
// Display swaps buffers; Mesa's software renderer keeps the frame in the back
// buffer after the swap, and the back buffer is the window's own even where
// other windows cover it.
std::vector<unsigned char> ReadFrame();
