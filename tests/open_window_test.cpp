// Every way stlview-open's program can end once its window is up: a close of
// the window, Ctrl-C, SIGTERM and SIGHUP sent to stlview-open alone, a crash
// of the program, and a SIGKILL of stlview-open. Each leaves nothing behind
// (no temporary folder, no program still running) and the user's file as it
// was; stlview-open ends as the program did, or with the signal it got.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.h"

// Last: Xlib's macros would break the headers above.
#include "x_window.h"

namespace {

namespace fs = std::filesystem;

// A process that is gone, or left only as a zombie for its new parent.
bool IsGone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
}

// The one child of parent, from /proc, or 0.
int ChildOf(int parent) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
      return std::stoi(name);
    }
  }
  return 0;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Windows of tests running beside this one may vanish between being listed
// and being read.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

enum class Way { kClose, kCtrlC, kTerm, kHangUp, kIgnoredHangUp, kCrash, kKill };

struct SWayCase {
  const char* name;
  Way way;
  int status;  // stlview-open's exit status, when it exits
  int signal;  // the signal that ends it, or 0
};

TEST(OpenWindowTest, EveryWayOutLeavesNothingBehindAndTheModelAsItWas) {
  if (const char* missing = DisplayMissing()) GTEST_SKIP() << missing;
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(IgnoreXError);
  const std::string model = BinaryStl({Tri({-30, 5, -40}, {-30, 5, 40}, {50, 5, -40}),
                                       Tri({-30, 5, 40}, {50, 5, 40}, {50, 5, -40})});
  const SWayCase cases[] = {
      {"the window closed", Way::kClose, 0, 0},
      {"Ctrl-C, which reaches both", Way::kCtrlC, -1, SIGINT},
      {"SIGTERM to stlview-open alone", Way::kTerm, -1, SIGTERM},
      {"SIGHUP to stlview-open alone", Way::kHangUp, -1, SIGHUP},
      // Started as nohup starts it: the hang-up stays ignored, and the
      // window's close that follows ends it as ever.
      {"SIGHUP ignored by its caller, then the window closed", Way::kIgnoredHangUp, 0, 0},
      // SIGABRT, as an assertion's abort: the sanitizers take SIGSEGV for
      // their own report and end with status 1.
      {"a crash of the program", Way::kCrash, 128 + SIGABRT, 0},
      {"SIGKILL to stlview-open: the program ends too", Way::kKill, -1, SIGKILL},
  };
  for (const SWayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WaitFor([&] { return FindWindowByTitle(dpy, "Test") == 0; }));
    TempDir dir, tmp;
    const fs::path file = fs::path(dir.path()) / u8"鑰匙 model.stl";
    std::ofstream(file, std::ios::binary) << model;
    const auto mtime = fs::last_write_time(file);
    // A child inherits an ignored signal as ignored.
    if (c.way == Way::kIgnoredHangUp) signal(SIGHUP, SIG_IGN);
    const SChild open = StartProgram(
        {STLVIEW_OPEN_PATH, file.string()}, dir.path(),
        {"LC_ALL=C", "LIBGL_ALWAYS_SOFTWARE=1", "TMPDIR=" + tmp.path()}, {"STLVIEW_HOLD"});
    signal(SIGHUP, SIG_DFL);

    Window w = 0;
    const bool shown =
        WaitFor([&] { return (w = FindWindowByTitle(dpy, "Test")) != 0 || HasEnded(open); });
    const int viewer = ChildOf(open.pid);
    EXPECT_TRUE(shown && w != 0) << "no window titled Test";
    EXPECT_NE(viewer, 0) << "no program started";
    // Its folder holds the model while the program runs.
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(tmp.path())) {
      folders += fs::is_symlink(entry.path() / "key_binary.stl");
    }
    EXPECT_EQ(folders, 1);
    if (w != 0 && viewer != 0) {
      switch (c.way) {
        case Way::kClose: SendDeleteWindow(dpy, w); break;
        case Way::kCtrlC:
          // The terminal sends it to its whole foreground group.
          kill(open.pid, SIGINT);
          kill(viewer, SIGINT);
          break;
        case Way::kTerm: kill(open.pid, SIGTERM); break;
        case Way::kHangUp: kill(open.pid, SIGHUP); break;
        case Way::kIgnoredHangUp:
          // Pending before the close, and taken first if it were taken at all.
          kill(open.pid, SIGHUP);
          SendDeleteWindow(dpy, w);
          break;
        case Way::kCrash: kill(viewer, SIGABRT); break;
        case Way::kKill: kill(open.pid, SIGKILL); break;
      }
    }
    if (!WaitFor([&] { return HasEnded(open); })) kill(open.pid, SIGKILL);
    const SRunResult run = FinishProgram(open);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, c.signal);
    if (viewer != 0) {
      EXPECT_TRUE(WaitFor([&] { return IsGone(viewer); })) << "the program is still running";
    }
    // A SIGKILL leaves stlview-open no time to clean up: its man page says so.
    if (c.way != Way::kKill) {
      EXPECT_TRUE(fs::is_empty(tmp.path())) << "left in the temporary folder";
    }
    EXPECT_EQ(Contents(file), model);
    EXPECT_TRUE(fs::last_write_time(file) == mtime);
    if (HasFatalFailure()) break;
  }
  XCloseDisplay(dpy);
}

}  // namespace
