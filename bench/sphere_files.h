// Deterministic test meshes for the benchmark: a tessellated sphere of a
// given facet count, written as binary or ASCII STL.
#pragma once

#include <cstdint>
#include <string>

// The sphere has radius 40 around the origin, so the program's fixed view
// shows all of it. facets must be even and at least 4.
void WriteBinarySphere(const std::string& path, std::int32_t facets);
// The usual keyword layout, every number printed with "%e".
void WriteAsciiSphere(const std::string& path, std::int32_t facets);
