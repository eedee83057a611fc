// The ASCII reader with the size of the blocks it reads the file in as a
// parameter, so that tests can put token boundaries anywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stl.h"

// What LoadAsciiSTL reads the file in: large enough that the scan, not the
// read calls, sets the pace.
constexpr std::size_t kAsciiBlockSize = std::size_t(1) << 20;

// LoadAsciiSTL, reading blockSize bytes at a time (at least 1, at most 4 GiB).
STriangle* LoadAsciiSTLInBlocks(const char* fileName, std::int32_t* count,
                                std::size_t blockSize);
