// The viewer's part of the benchmark; needs an X display.
#pragma once

#include <cstdint>
#include <string>

// InitScene, Reshape to the initial window, the first Display and glFinish,
// in a fresh child with its own window; median milliseconds, NaN on failure.
double FirstFrameInProcessMs(const std::string& model, int reps);

// BuildMeshBuffers alone (flattening and upload) and glFinish, likewise.
double BuildMeshBuffersMs(const std::string& model, int reps);

// Its steps, likewise, apart: the flat arrays allocated and both filled;
// then, with the arrays already filled, both uploads and glFinish.
double FillMeshArraysMs(const std::string& model, int reps);
double UploadMeshArraysMs(const std::string& model, int reps);

// Where the two blocks that the upload's floor copies lie, already written.
enum class ESource {
  kHugePages,   // huge-page interior, 64-byte aligned
  kSmallPages,  // 4 KiB pages, 64-byte aligned, as the flat arrays
  kMisaligned,  // huge-page interior, 4 bytes past 64-byte alignment
};

// The upload without the mesh: two fresh buffers, each given one block of
// bytes by glBufferData, and glFinish.
double UploadBlocksMs(std::int64_t bytes, ESource source, int reps);

// The driver's copy without the driver: memcpy of the two blocks into fresh
// malloc'd memory (as the driver allocates its buffers), or into memory
// already written once.
double CopyBlocksMs(std::int64_t bytes, bool freshDestination, int reps);
