#include <cmath>
#include <iostream>

#include "console_text.h"
#include "stl.h"

void ComputeFacetNormal(STriangle& tri) {
  const SVector3 vb = {tri.vertex2.x - tri.vertex1.x, tri.vertex2.y - tri.vertex1.y,
                       tri.vertex2.z - tri.vertex1.z};
  const SVector3 vc = {tri.vertex3.x - tri.vertex1.x, tri.vertex3.y - tri.vertex1.y,
                       tri.vertex3.z - tri.vertex1.z};

  // Products of two floats are exact in double; each component is rounded to
  // float once, at the end.
  SVector3 normal;
  normal.x = static_cast<float>(double(vb.y) * vc.z - double(vb.z) * vc.y);
  normal.y = static_cast<float>(double(vb.z) * vc.x - double(vb.x) * vc.z);
  normal.z = static_cast<float>(double(vb.x) * vc.y - double(vb.y) * vc.x);

  const float s = static_cast<float>(double(normal.x) * normal.x +
                                     double(normal.y) * normal.y +
                                     double(normal.z) * normal.z);
  const float length = static_cast<float>(std::sqrt(double(s)));

  // A zero or NaN length leaves the cross product as it is; an infinite one
  // turns every finite component into zero.
  if (length > 0) {
    normal.x /= length;
    normal.y /= length;
    normal.z /= length;
  }
  tri.normal = normal;
}

void ReportLoadFailure(const LoadError& error, std::int32_t* count) {
  std::cout << ConsoleText(kTextReadFailed) << ConsoleText(kTextErrorDescription)
            << ConsoleText(error.what()) << std::endl;
  *count = 0;
}
