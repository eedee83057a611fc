// The program itself under the benchmark; needs an X display.
#pragma once

#include <string>
#include <vector>

// A viewer started with command as its arguments (the first one looked up in
// PATH) in a folder whose key_binary.stl is model, ended once its first frame
// is on screen: the first time the screen at the centre of an 800 x 600
// window at the top left is not black.
// Both memory figures are read once the program has settled after its first
// frame: a whole second without using the processor, the window open.
struct SProgramRun {
  double firstFrameMs;  // from the start of the process to the first frame
  double peakRssMb;     // VmHWM, settled
  double idleRssMb;     // VmRSS, settled
};
// Medians of reps runs; with primed, the priming tool runs before each start
// (harness.h). Where the viewer's first frame cannot be told from its pixels
// (framed false: a viewer whose background is not black), only its memory is
// read, once it has settled after its start.
SProgramRun RunProgram(const std::vector<std::string>& command, const std::string& model, int reps,
                       bool primed = false, bool framed = true);
