// The program-wide record of the loaded mesh and of everything derived from
// it. It is written only before the event loop starts; the viewer's callbacks
// only read it.
#pragma once

#include <cstdint>

#include "stl.h"

struct SMeshStore {
  std::uint32_t vbo[2];         // buffer names: [0] positions, [1] normals
  float center[3];              // centre of the bounding box of all vertices
  float* normalArray;           // 9 floats a triangle: its normal, per vertex
  float* vertexArray;           // 9 floats a triangle: vertices 1, 2, 3
  STriangle* triangles;         // the mesh, in file order
  std::int32_t triangleCount;   // elements in triangles
};

// The one instance; it starts zeroed.
extern struct SMeshStore SMeshStore;
