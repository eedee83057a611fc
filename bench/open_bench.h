// stlview-open's start to first frame, against stlview on the same binary
// model and, on the same ASCII model, against the reading it adds and the
// peer viewers that read ASCII too; needs an X display.
#pragma once

#include <string>

// Measures in rounds, each of them every viewer in turn, so that the drift of
// the machine's speed falls on all of them alike, and prints each figure's
// median over reps rounds, the ratios and stlview-open's two targets. dir
// holds the benchmark's 1M-facet spheres, sphere-1m.stl and
// sphere-1m-ascii.stl.
void MeasureOpen(const std::string& dir, int reps);
