#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "open_platform.h"

namespace fs = std::filesystem;

namespace {

// Shared with the console's control handler, which runs on a thread of its own.
volatile LONG endingReceived = 0;
HANDLE viewerProcess = nullptr;
HANDLE viewerJob = nullptr;

// Ctrl-C and Ctrl-Break reach every process of the console: the program ends
// by them, and RunViewer's wait returns. A close of the console (or a logoff,
// a shutdown) ends this process once the handler returns, or at the latest
// after five seconds: the handler holds it while the program ends of the same
// event and the main thread removes the folder and ends the process itself.
BOOL WINAPI OnConsoleEvent(DWORD type) {
  InterlockedExchange(&endingReceived, 1);
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;
  if (viewerProcess && WaitForSingleObject(viewerProcess, 3000) == WAIT_TIMEOUT && viewerJob) {
    TerminateJobObject(viewerJob, 1);
  }
  Sleep(1500);
  return FALSE;
}

// An inheritable copy of one of this process's standard handles, or null.
HANDLE InheritableStdHandle(DWORD which) {
  const HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own && own != INVALID_HANDLE_VALUE) {
    DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
  }
  return copy;
}

// A job that ends the program when this process ends, however it ends.
HANDLE KillingJob() {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit);
  return job;
}

// target made a symbolic link to source, which opens. A link needs the right
// to make one, which Windows gives in developer mode (the flag) or to an
// administrator; older systems refuse the flag. Wine reports a link made
// that leads nowhere.
bool LinkOpens(const fs::path& source, const fs::path& target) {
  if (!CreateSymbolicLinkW(target.c_str(), source.c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      !CreateSymbolicLinkW(target.c_str(), source.c_str(), 0)) {
    return false;
  }
  const HANDLE file = CreateFileW(target.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

std::vector<fs::path> ProgramArguments(int, char**) {
  std::vector<fs::path> args;
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return args;
  for (int i = 1; i < n; ++i) args.emplace_back(wide[i]);
  LocalFree(wide);
  return args;
}

fs::path ViewerBeside() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size()));
    if (n == 0) return fs::path();
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  return fs::path(self).parent_path() / L"stlview.exe";
}

void HoldBackEndings() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int PendingEnding() { return endingReceived ? 1 : 0; }

void ReleaseEndings() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

fs::path MakePrivateFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) return fs::path();
  // The user's temporary folder is the user's alone; the new one inherits that.
  for (unsigned tries = 0; tries < 100; ++tries) {
    const fs::path folder =
        fs::path(base) / (L"stlview-open-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(tries));
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return fs::path();
  }
  return fs::path();
}

SModelHead ReadModelHead(const fs::path& model) {
  SModelHead head;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; others may go
  // on reading, writing and even renaming the file meanwhile.
  const HANDLE file = CreateFileW(model.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return head;
  LARGE_INTEGER size;
  DWORD read = 0;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
      ReadFile(file, head.bytes, sizeof head.bytes, &read, nullptr)) {
    head.regular = true;
    head.size = static_cast<std::uint64_t>(size.QuadPart);
    head.length = read;
  }
  CloseHandle(file);
  return head;
}

bool PlaceModel(const fs::path& model, const fs::path& target) {
  std::error_code error;
  const fs::path source = fs::absolute(model, error);
  if (error) return false;
  // Nothing to link or copy of a missing file or a folder: with no
  // key_binary.stl the program says what it says of one it cannot open.
  const DWORD attributes = GetFileAttributesW(source.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  if (LinkOpens(source, target)) return true;
  DeleteFileW(target.c_str());
  return CopyFileW(source.c_str(), target.c_str(), TRUE) ||
         GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION;
}

STriangle* LoadAsciiModel(const fs::path& model, const fs::path& folder, std::int32_t* count) {
  // The reader opens a narrow name, in the system's code page: a plain name
  // in the folder, which is made the working folder for the read, since its
  // own path may hold any character.
  const wchar_t plain[] = L"ascii_model.stl";
  PlaceModel(model, folder / plain);
  std::wstring saved(GetCurrentDirectoryW(0, nullptr), L'\0');
  saved.resize(GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), &saved[0]));
  SetCurrentDirectoryW(folder.c_str());
  STriangle* tris = LoadAsciiSTL("ascii_model.stl", count);
  // Back out of the folder, or it could not be removed.
  SetCurrentDirectoryW(saved.c_str());
  DeleteFileW((folder / plain).c_str());
  return tris;
}

SViewerEnd RunViewer(const fs::path& viewer, const fs::path& folder, bool* started) {
  SViewerEnd end;
  std::wstring commandLine = L"\"" + viewer.wstring() + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = InheritableStdHandle(STD_ERROR_HANDLE);
  viewerJob = KillingJob();
  PROCESS_INFORMATION info;
  *started = CreateProcessW(viewer.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED, nullptr, folder.c_str(), &startup, &info);
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (h) CloseHandle(h);
  }
  if (!*started) return end;
  // Where this process is in a job that allows no other, the program is in
  // that one, which ends it with the console all the same.
  if (viewerJob) AssignProcessToJobObject(viewerJob, info.hProcess);
  viewerProcess = info.hProcess;
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  // Open files cannot be deleted: the folder waits until the program is gone.
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  end.status = static_cast<int>(code);
  end.received = endingReceived ? 1 : 0;
  return end;
}

void EndAs(const SViewerEnd& end) { std::exit(end.status); }
