// A small timing harness: every repetition runs in a freshly forked child,
// so each one meets the allocator and the kernel as a program started once
// would, with its own fresh large allocations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs prepare (untimed), then timed, in a forked child with its standard
// output sent to /dev/null, and returns the milliseconds timed took; NaN
// when the child fails (timed returns false, or the child dies).
double TimeInChild(const std::function<void()>& prepare, const std::function<bool()>& timed);

// The median of reps runs of TimeInChild; NaN if any run failed.
double MedianMs(int reps, const std::function<void()>& prepare,
                const std::function<bool()>& timed);

// Reads the whole file with read(2) into a fresh new[] buffer, as the floor
// that no loader can beat without touching fewer pages; with hugePages, the
// buffer's interior is advised onto huge pages first, as the readers do.
// Returns its size, or -1 on failure; the buffer is released before returning.
std::int64_t ReadWholeFile(const std::string& path, bool hugePages = false);

std::int64_t FileSize(const std::string& path);

// One line of the table. bytes is what MB/s counts; floorMs and peerMs are
// NaN where no ratio applies.
struct SRow {
  std::string part;
  std::string input;
  std::int64_t facets;
  std::int64_t bytes;
  double ms;
  double floorMs;
  double peerMs;
};

void PrintTable(const std::vector<SRow>& rows);
