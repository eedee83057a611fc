// The wait for a key where stlview-open's terminal is its own (--hold), on a
// pseudo-terminal of the test's own: a failure asks once and waits, by
// whichever of the two programs it concerns; nothing waits without --hold.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console_text.h"
#include "test_platform.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct STerminalRun {
  std::string out;   // all the terminal showed
  int prompts = 0;   // how many times it asked for a key
  int status = -1;
  bool ended = false;      // within the time allowed
  bool restored = false;   // the terminal's modes as they were before
};

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// Runs argv in dir on a new pseudo-terminal, its controlling terminal and
// all three standard streams; types a key each time a new prompt shows, and
// reads until every program on the terminal has let it go.
STerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& dir,
                           const std::vector<std::string>& env) {
  STerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const std::string slave = ptsname(master);
  termios before;
  tcgetattr(master, &before);
  std::vector<std::string> envStore =
      ChildEnvironment(environ, env, {"DISPLAY", "STLVIEW_HOLD"});
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : envStore) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    close(master);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int typed = 0;
  while (std::chrono::steady_clock::now() < giveUp) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {  // EIO: no program holds the terminal any more
      run.ended = true;
      break;
    }
    run.out.append(buf, static_cast<std::size_t>(n));
    run.prompts = Count(run.out, kTextPressAnyKey);
    if (run.prompts > typed && write(master, "x", 1) == 1) ++typed;
  }
  if (!run.ended) kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  termios after;
  run.restored = tcgetattr(master, &after) == 0 && after.c_lflag == before.c_lflag;
  close(master);
  return run;
}

struct SHoldCase {
  const char* name;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  int prompts;
  int status;
  std::string shown;  // a text the terminal must show before the prompt
};

TEST(OpenTerminalTest, AFailureWaitsForAKeyOnceWhereTheTerminalIsItsOwn) {
  TempDir dir, tmp;
  const fs::path top(dir.path());
  // Two facets: the load succeeds, the window cannot open without a display,
  // and the windowing library ends the program with status 1.
  std::ofstream(top / "square.stl", std::ios::binary)
      << BinaryStl({Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Tri({1, 0, 0}, {1, 1, 0}, {0, 1, 0})});
  std::ofstream(top / "bad.stl", std::ios::binary) << "solid bad\nfacet normal 0 0 0\n";
  fs::create_directory(top / "alone");
  fs::copy_file(STLVIEW_OPEN_PATH, top / "alone" / "stlview-open");
  const std::string open = STLVIEW_OPEN_PATH;
  // A text's first line: the terminal shows its line ends as \r\n.
  auto line = [](const char* text) {
    const std::string s = text + std::strspn(text, "\n");
    return s.substr(0, s.find('\n'));
  };
  const std::string cannotOpen = line(kMsgCannotOpen);
  const std::string importFailed = line(kTextImportFailed);
  const SHoldCase cases[] = {
      {"--hold, a missing file: the program waits", {open, "--hold", "missing.stl"}, {}, 1, 0,
       cannotOpen},
      {"--hold, an ASCII model that fails: stlview-open waits", {open, "--hold", "bad.stl"}, {},
       1, 0, kMsgNoOuter},
      {"--hold, the program ends with status 1", {open, "--hold", "square.stl"}, {}, 1, 1,
       kTextCenterPrefix},
      {"--hold, no program beside it", {(top / "alone" / "stlview-open").string(), "--hold",
       "square.stl"}, {}, 1, 1, line(kTextViewerMissing)},
      {"--hold and no file (the entry started from a menu): the usage line waits",
       {open, "--hold"}, {}, 1, 2, line(kTextOpenUsage)},
      {"no file, without --hold", {open}, {}, 0, 2, line(kTextOpenUsage)},
      {"without --hold", {open, "missing.stl"}, {}, 0, 0, cannotOpen},
      {"without --hold, status 1", {open, "square.stl"}, {}, 0, 1, kTextCenterPrefix},
      {"STLVIEW_HOLD=1 around it but no --hold", {open, "bad.stl"}, {"STLVIEW_HOLD=1"}, 0, 0,
       importFailed},
      {"the program itself with STLVIEW_HOLD=1", {STLVIEW_PATH}, {"STLVIEW_HOLD=1"}, 1, 0,
       importFailed},
      {"the program itself without it", {STLVIEW_PATH}, {}, 0, 0, importFailed},
  };
  for (const SHoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = {"LC_ALL=C", "TMPDIR=" + tmp.path()};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const STerminalRun run = RunOnTerminal(c.argv, dir.path(), env);
    EXPECT_TRUE(run.ended) << "still running after 30 s:\n" << run.out;
    EXPECT_EQ(run.prompts, c.prompts) << run.out;
    EXPECT_EQ(run.status, c.status);
    const std::size_t shown = run.out.find(c.shown);
    EXPECT_NE(shown, std::string::npos) << run.out;
    if (c.prompts) {
      EXPECT_LT(shown, run.out.find(kTextPressAnyKey)) << run.out;
    }
    EXPECT_TRUE(run.restored) << "the terminal's modes were left changed";
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
}

}  // namespace
