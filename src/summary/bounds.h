// The bounding box of a mesh's vertices, in one pass that runs at the speed
// of memory.
#pragma once

#include <cstdint>

#include "stl.h"

// min and max along x, y and z of every vertex of tris[0..count), as if each
// coordinate were visited in array order (vertex 1, 2, 3; x, y, z) starting
// from min 1e7 and max -1e7 and replacing a bound only when strictly beyond
// it: a NaN changes neither bound, and of zeros of both signs the one visited
// first becomes the bound.
void BoundingBox(const STriangle* tris, std::int32_t count, float min[3], float max[3]);
