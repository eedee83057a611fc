// The program itself under the benchmark; needs an X display.
#pragma once

#include <string>

// The program itself, started in a folder whose key_binary.stl is model,
// ended once its first frame is on screen.
struct SProgramRun {
  double firstFrameMs;  // from the start of the process to the first frame
  double peakRssMb;     // VmHWM once the first frame is shown
};
SProgramRun RunProgram(const std::string& program, const std::string& model, int reps);
