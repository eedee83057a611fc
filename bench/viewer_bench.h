// The viewer's part of the benchmark; needs an X display.
#pragma once

#include <string>

// InitScene, Reshape to the initial window, the first Display and glFinish,
// in a fresh child with its own window; median milliseconds, NaN on failure.
double FirstFrameInProcessMs(const std::string& model, int reps);

// BuildMeshBuffers alone (flattening and upload) and glFinish, likewise.
double BuildMeshBuffersMs(const std::string& model, int reps);
