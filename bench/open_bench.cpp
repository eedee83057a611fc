#include "open_bench.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "harness.h"
#include "program_run.h"
#include "stl.h"

namespace {

using Clock = std::chrono::steady_clock;

unsigned long RootPixel(Display* dpy, int x, int y) {
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0;
  const unsigned long pixel = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return pixel;
}

// stlview, stlview-open and f3d (at 800 x 600, on black) show their first
// frame as CentreIsLit tells it (program_run.h). fstl has no option for its
// size or background: its window opens at 600 x 400 at the top left, a
// 21-pixel menu bar above its view, which it fills with a dark blue-green
// gradient (no channel above 0x50) before the model is drawn over it in a
// light grey (each channel above 0xB0 where lit). Its first frame is the
// first time the view's centre, (300, 210), turns light: red above 0x80,
// which the gradient never reaches.
bool FstlCentreIsLit(Display* dpy) { return (RootPixel(dpy, 300, 210) >> 16 & 0xFF) > 0x80; }

struct SViewer {
  const char* label;
  std::vector<std::string> command;
  bool (*shown)(Display*);
  std::vector<double> ms;
};

// Milliseconds from the start of the process to its first frame, NaN when
// none came within a minute; the viewer is then ended (stlview-open passes
// the signal on and removes its folder before it ends), and the screen is
// dark again before the next one starts.
double FirstFrameMs(Display* dpy, const SViewer& viewer, const std::string& dir) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = StartInDir(viewer.command, dir);
  if (pid < 0) return NAN;
  const Clock::time_point giveUp = start + std::chrono::seconds(60);
  bool shown = false;
  while (!(shown = viewer.shown(dpy)) && Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double ms =
      shown ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : NAN;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  while ((CentreIsLit(dpy) || FstlCentreIsLit(dpy)) && Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ms;
}

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void Nothing() {}

// stlview on the binary model (its folder's key_binary.stl), stlview-open on
// both models, and the peers that are installed on the ASCII one.
std::vector<SViewer> MakeViewers(const std::string& binary, const std::string& ascii) {
  std::vector<SViewer> viewers = {
      {"stlview, binary as key_binary.stl", {STLVIEW_PATH}, CentreIsLit, {}},
      {"stlview-open FILE, binary", {STLVIEW_OPEN_PATH, binary}, CentreIsLit, {}},
      {"stlview-open FILE, ASCII", {STLVIEW_OPEN_PATH, ascii}, CentreIsLit, {}},
  };
  if (Installed("fstl")) {
    viewers.push_back({"fstl FILE, ASCII", {"fstl", ascii}, FstlCentreIsLit, {}});
  }
  if (Installed("f3d")) {
    // As the table's f3d rows: the same window size, on black.
    const std::vector<std::string> f3d = {"f3d", "--dry-run", "--resolution", "800,600",
                                          "--bg-color", "0,0,0", ascii};
    viewers.push_back({"f3d FILE, ASCII", f3d, CentreIsLit, {}});
  }
  return viewers;
}

// reps rounds, each the ASCII read and then every viewer in turn, starting
// with another one each round, so that none always follows the same one
// (whose freed memory, say, it would meet); folder holds key_binary.stl.
void MeasureRounds(const std::string& ascii, std::int32_t facets, const char* folder, int reps,
                   std::vector<double>& readMs, std::vector<SViewer>& viewers) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return;
  for (int round = 0; round < reps; ++round) {
    readMs.push_back(TimeInChild(Nothing, [&] {
      std::int32_t count = 0;
      return LoadAsciiSTL(ascii.c_str(), &count) && count == facets;
    }));
    for (std::size_t i = 0; i < viewers.size(); ++i) {
      SViewer& viewer = viewers[(round + i) % viewers.size()];
      viewer.ms.push_back(FirstFrameMs(dpy, viewer, folder));
    }
  }
  XCloseDisplay(dpy);
}

// The medians, the ratios and the two targets.
void PrintOpen(std::int32_t facets, int reps, const std::vector<double>& readMs,
               const std::vector<SViewer>& viewers) {
  std::printf("\nstlview-open, start to first frame (%d facets), median of %d rounds, each round "
              "every line in turn (the viewers from another one each round):\n",
              facets, reps);
  const double read = Median(readMs);
  std::printf("  %-40s %9.1f ms\n", "LoadAsciiSTL (in process)", read);
  for (const SViewer& viewer : viewers) {
    std::printf("  %-40s %9.1f ms\n", viewer.label, Median(viewer.ms));
  }
  const double ours = Median(viewers[0].ms), openBinary = Median(viewers[1].ms),
               openAscii = Median(viewers[2].ms);
  // Within 10 % or 20 ms of stlview, whichever is larger.
  const double binaryLimit = std::max(ours * 1.1, ours + 20);
  std::printf("binary: stlview-open / stlview %.3f (%+.1f ms); limit %.1f ms: %s\n",
              openBinary / ours, openBinary - ours, binaryLimit,
              openBinary <= binaryLimit ? "met" : "NOT MET");
  // The ASCII read plus the binary model's first frame, plus 10 %.
  const double asciiLimit = (read + ours) * 1.1;
  std::printf("ASCII: stlview-open / (LoadAsciiSTL + stlview's binary frame) %.3f; limit %.1f ms: "
              "%s\n",
              openAscii / (read + ours), asciiLimit, openAscii <= asciiLimit ? "met" : "NOT MET");
  for (std::size_t i = 3; i < viewers.size(); ++i) {
    std::printf("ASCII: stlview-open / %s %.3f\n", viewers[i].label,
                openAscii / Median(viewers[i].ms));
  }
}

}  // namespace

void MeasureOpen(const std::string& dir, int reps) {
  const std::string binary = dir + "/sphere-1m.stl", ascii = dir + "/sphere-1m-ascii.stl";
  char folder[] = "/tmp/stlview-bench-open-XXXXXX";
  if (!mkdtemp(folder)) return;
  const std::string link = std::string(folder) + "/key_binary.stl";
  std::vector<double> readMs;
  std::vector<SViewer> viewers = MakeViewers(binary, ascii);
  const std::int32_t facets = std::int32_t((FileSize(binary) - 84) / 50);
  if (symlink(binary.c_str(), link.c_str()) == 0) {
    MeasureRounds(ascii, facets, folder, reps, readMs, viewers);
    unlink(link.c_str());
  }
  rmdir(folder);
  PrintOpen(facets, reps, readMs, viewers);
}
