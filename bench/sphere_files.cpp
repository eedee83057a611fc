#include "sphere_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "stl.h"

namespace {

constexpr double kRadius = 40.0;
constexpr double kPi = 3.14159265358979323846;

// A latitude-longitude grid of `slices` meridians and `bands` + 1 rings of
// latitude; the first and last bands are fans around the poles, every other
// cell two triangles: 2 * slices * bands facets, wound counter-clockwise
// seen from outside.
void ForEachFacet(std::int32_t facets, const std::function<void(const STriangle&)>& emit) {
  if (facets < 4 || facets % 2 != 0) throw std::invalid_argument("facet count");
  const std::int64_t cells = facets / 2;
  std::int64_t bands = static_cast<std::int64_t>(std::sqrt(cells / 2.0));
  while (bands > 1 && cells % bands != 0) --bands;
  const std::int64_t slices = cells / bands;
  const std::int64_t rings = bands + 1;

  std::vector<SVector3> ring(static_cast<std::size_t>(slices + 1));
  std::vector<SVector3> next(ring.size());
  auto fill = [&](std::vector<SVector3>& r, std::int64_t j) {
    const double theta = kPi * double(j) / double(rings);
    for (std::int64_t i = 0; i <= slices; ++i) {
      const double phi = 2 * kPi * double(i % slices) / double(slices);
      r[i] = {float(kRadius * std::sin(theta) * std::cos(phi)),
              float(kRadius * std::sin(theta) * std::sin(phi)), float(kRadius * std::cos(theta))};
    }
  };
  const SVector3 north = {0, 0, float(kRadius)}, south = {0, 0, float(-kRadius)};
  fill(ring, 1);
  for (std::int64_t i = 0; i < slices; ++i) emit({{0, 0, 0}, north, ring[i], ring[i + 1]});
  for (std::int64_t j = 1; j + 1 < rings; ++j) {
    fill(next, j + 1);
    for (std::int64_t i = 0; i < slices; ++i) {
      emit({{0, 0, 0}, ring[i], next[i], next[i + 1]});
      emit({{0, 0, 0}, ring[i], next[i + 1], ring[i + 1]});
    }
    ring.swap(next);
  }
  for (std::int64_t i = 0; i < slices; ++i) emit({{0, 0, 0}, south, ring[i + 1], ring[i]});
}

std::FILE* OpenForWriting(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + path);
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  return out;
}

void Close(std::FILE* out, const std::string& path) {
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

// The stored normal is the computed one: the readers ignore it anyway, and
// the peer gets a file as a modelling program would write it.
STriangle WithNormal(STriangle tri) {
  ComputeFacetNormal(tri);
  return tri;
}

}  // namespace

void WriteBinarySphere(const std::string& path, std::int32_t facets) {
  std::FILE* out = OpenForWriting(path);
  char header[80] = "tessellated sphere";
  std::fwrite(header, 1, sizeof header, out);
  const std::uint32_t count = static_cast<std::uint32_t>(facets);
  // The format is little-endian, as this host is.
  std::fwrite(&count, 4, 1, out);
  ForEachFacet(facets, [&](const STriangle& t) {
    const STriangle tri = WithNormal(t);
    std::fwrite(&tri, sizeof tri, 1, out);
    const char attribute[2] = {0, 0};
    std::fwrite(attribute, 1, 2, out);
  });
  Close(out, path);
}

void WriteAsciiSphere(const std::string& path, std::int32_t facets) {
  std::FILE* out = OpenForWriting(path);
  std::fputs("solid sphere\n", out);
  ForEachFacet(facets, [&](const STriangle& t) {
    const STriangle tri = WithNormal(t);
    std::fprintf(out, "  facet normal %e %e %e\n    outer loop\n", tri.normal.x, tri.normal.y,
                 tri.normal.z);
    for (const SVector3& v : {tri.vertex1, tri.vertex2, tri.vertex3}) {
      std::fprintf(out, "      vertex %e %e %e\n", v.x, v.y, v.z);
    }
    std::fputs("    endloop\n  endfacet\n", out);
  });
  std::fputs("endsolid sphere\n", out);
  Close(out, path);
}
