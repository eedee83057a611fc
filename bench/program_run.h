// The program itself under the benchmark; needs an X display.
#pragma once

#include <string>
#include <vector>

// A viewer started with command as its arguments (the first one looked up in
// PATH) in a folder whose key_binary.stl is model, ended once its first frame
// is on screen: the first time the screen at the centre of an 800 x 600
// window at the top left is not black.
struct SProgramRun {
  double firstFrameMs;  // from the start of the process to the first frame
  double peakRssMb;     // VmHWM once the first frame is shown
};
SProgramRun RunProgram(const std::vector<std::string>& command, const std::string& model, int reps);
