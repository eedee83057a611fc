// How stlview-open decides what a model file is, and how it turns an ASCII
// model into the binary file the program reads. Portable; the file access is
// the platform's part (open_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "stl.h"

// What is known of a file before anything else is done with it: taken from a
// regular file only (a pipe or device is never read, as its bytes would be
// lost to the program).
struct SModelHead {
  bool regular = false;          // a regular file that could be opened for reading
  std::uint64_t size = 0;        // its size in bytes
  unsigned char bytes[84] = {};  // its first bytes: header and count
  std::size_t length = 0;        // how many of them there are (the size, up to 84)
};

enum class ModelForm {
  kBinary,  // reaches the program as it is
  kAscii,   // converted to a binary file first
  kAsIs,    // anything else: reaches the program as it is, which reports it
};

// A regular file whose size is exactly 84 + 50 x the count in bytes 80 to 83
// (little-endian, unsigned) is binary, even when its header begins with
// "solid", as some exporters write it; otherwise one whose first five bytes
// are "solid" is ASCII. An ASCII file whose size happens to fit its bytes
// 80 to 83 that way is taken as binary.
ModelForm FormOf(const SModelHead& head);

// Writes the triangles as a binary STL: an 80-byte header, the count, and
// for each one a 50-byte record (its normal, its three vertices, attribute
// 0), little-endian whatever the machine, in large blocks. False when a
// write fails.
bool WriteBinaryModel(std::FILE* out, const STriangle* tris, std::int32_t count);
