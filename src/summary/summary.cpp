#include "summary.h"

#include <iostream>

#include "console_text.h"
#include "mesh_store.h"

namespace {

// The box starts from these bounds, so it is the true box of every mesh
// within +-1e7 and is clamped to them beyond.
constexpr float kStartMin = 10000000.0f;
constexpr float kStartMax = -10000000.0f;

void Extend(const SVector3& v, float min[3], float max[3]) {
  const float coords[3] = {v.x, v.y, v.z};
  for (int axis = 0; axis < 3; ++axis) {
    // Strict tests: an equal value keeps the bound, and NaN changes neither.
    if (coords[axis] < min[axis]) min[axis] = coords[axis];
    if (coords[axis] > max[axis]) max[axis] = coords[axis];
  }
}

}  // namespace

void SummarizeModel() {
  float min[3] = {kStartMin, kStartMin, kStartMin};
  float max[3] = {kStartMax, kStartMax, kStartMax};
  for (std::int32_t i = 0; i < SMeshStore.triangleCount; ++i) {
    const STriangle& tri = SMeshStore.triangles[i];
    Extend(tri.vertex1, min, max);
    Extend(tri.vertex2, min, max);
    Extend(tri.vertex3, min, max);
  }
  for (int axis = 0; axis < 3; ++axis) {
    SMeshStore.center[axis] = static_cast<float>((double(min[axis]) + max[axis]) / 2.0);
  }

  // Flushed so the report is on the console before the window opens.
  std::cout << ConsoleText(kTextImported) << ConsoleText(kTextCountPrefix)
            << SMeshStore.triangleCount << ConsoleText(kTextCountSuffix)
            << ConsoleText(kTextCenterPrefix) << SMeshStore.center[0]
            << ConsoleText(kTextCenterSeparator) << SMeshStore.center[1]
            << ConsoleText(kTextCenterSeparator) << SMeshStore.center[2]
            << ConsoleText(kTextCenterSuffix) << std::flush;
}
