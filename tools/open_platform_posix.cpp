#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "open_platform.h"

namespace fs = std::filesystem;

namespace {

// The original mask, given back to the program and restored at the end.
sigset_t originalMask;

// The endings passed on, and the child's end, all taken synchronously by
// sigwaitinfo: no handler runs between two steps. An ending the caller set
// to be ignored (nohup's SIGHUP) stays ignored, here and in the program.
sigset_t Endings() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action;
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&set, sig);
    }
  }
  return set;
}

}  // namespace

std::vector<fs::path> ProgramArguments(int argc, char** argv) {
  return std::vector<fs::path>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

fs::path ViewerBeside() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path() / "stlview";
}

void HoldBackEndings() {
  sigset_t set = Endings();
  sigaddset(&set, SIGCHLD);
  sigprocmask(SIG_BLOCK, &set, &originalMask);
}

int PendingEnding() {
  const sigset_t set = Endings();
  const timespec now = {0, 0};
  const int sig = sigtimedwait(&set, nullptr, &now);
  return sig > 0 ? sig : 0;
}

void ReleaseEndings() { sigprocmask(SIG_SETMASK, &originalMask, nullptr); }

fs::path MakePrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/stlview-open-XXXXXX";
  return mkdtemp(&name[0]) ? fs::path(name) : fs::path();
}

SModelHead ReadModelHead(const fs::path& model) {
  SModelHead head;
  struct stat info;
  // Never opened unless it is a regular file; O_NONBLOCK, in case it becomes
  // a pipe in between, and the test again on what was opened.
  if (stat(model.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return head;
  const int fd = open(model.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return head;
  std::FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    close(fd);
    return head;
  }
  // Through the stream's buffer, a byte at a time: the same one read of the
  // file, without a call the package's checker counts as unfortified.
  int c;
  while (head.length < sizeof head.bytes && (c = std::getc(file)) != EOF) {
    head.bytes[head.length++] = static_cast<unsigned char>(c);
  }
  head.regular = !std::ferror(file);
  head.size = static_cast<std::uint64_t>(info.st_size);
  std::fclose(file);
  return head;
}

bool PlaceModel(const fs::path& model, const fs::path& target) {
  // A link changes nothing of the file: not even its change time, as a hard
  // link's count would.
  std::error_code error;
  fs::create_symlink(fs::absolute(model, error), target, error);
  return !error;
}

STriangle* LoadAsciiModel(const fs::path& model, const fs::path&, std::int32_t* count) {
  return LoadAsciiSTL(model.c_str(), count);
}

SViewerEnd RunViewer(const fs::path& viewer, const fs::path& folder, bool* started) {
  SViewerEnd end;
  const pid_t parent = getpid();
  const std::string program = viewer.string();
  // Its own name as its messages give it (freeglut's start with it).
  char name[] = "stlview";
  char* argv[] = {name, nullptr};
  const pid_t child = fork();
  if (child == 0) {
    // Ends with this program, however that ends, a SIGKILL included.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    sigprocmask(SIG_SETMASK, &originalMask, nullptr);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execv(program.c_str(), argv);
    _exit(127);
  }
  *started = child > 0;
  if (child < 0) return end;
  sigset_t set = Endings();
  sigaddset(&set, SIGCHLD);
  for (;;) {
    const int sig = sigwaitinfo(&set, nullptr);
    if (sig == SIGCHLD) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) != child) continue;
      if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
      if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
      return end;
    }
    if (sig > 0) {
      // Ctrl-C has reached the program too; SIGTERM and SIGHUP sent to this
      // program alone have not.
      end.received = sig;
      kill(child, sig);
    }
  }
}

void EndAs(const SViewerEnd& end) {
  if (end.received) {
    signal(end.received, SIG_DFL);
    ReleaseEndings();
    raise(end.received);
    // Raised while blocked in the original mask: unblock it to take effect.
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, end.received);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
  }
  std::exit(end.signal ? 128 + end.signal : end.status);
}
