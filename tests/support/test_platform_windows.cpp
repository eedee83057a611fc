#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "test_platform.h"
#include "test_support.h"

namespace {

// One argument as CreateProcess's command line carries it, for the C
// runtime's parser on the other side.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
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

}  // namespace

std::string NewTempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned tries = 0; tries < 1000; ++tries) {
    const std::string name = "stlview-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + "-" + std::to_string(tries);
    const std::filesystem::path dir = base / name;
    if (CreateDirectoryA(dir.string().c_str(), nullptr)) return dir.string();
  }
  throw std::runtime_error("cannot make a temporary directory");
}

SChild StartProgram(const std::vector<std::string>& argv, const std::string& dir,
                    const std::vector<std::string>& env,
                    const std::vector<std::string>& unset, const std::string& errFile) {
  std::string commandLine;
  for (const std::string& a : ProgramCommand(argv)) {
    commandLine += (commandLine.empty() ? "" : " ") + Quoted(a);
  }
  std::string block;
  for (const std::string& e : ChildEnvironment(_environ, env, unset)) block += e + '\0';
  block += '\0';

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("pipe failed");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = errFile.empty()
                          ? InheritableStdHandle(STD_ERROR_HANDLE)
                          : CreateFileA(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (startup.hStdError == INVALID_HANDLE_VALUE) startup.hStdError = nullptr;
  PROCESS_INFORMATION info;
  const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                      &block[0], dir.c_str(), &startup, &info);
  CloseHandle(writeEnd);
  if (startup.hStdInput) CloseHandle(startup.hStdInput);
  if (startup.hStdError) CloseHandle(startup.hStdError);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  CloseHandle(info.hThread);
  SChild child;
  child.pid = static_cast<int>(info.dwProcessId);
  child.out = reinterpret_cast<std::intptr_t>(readEnd);
  child.process = reinterpret_cast<std::intptr_t>(info.hProcess);
  return child;
}

SRunResult FinishProgram(const SChild& child) {
  SRunResult result;
  const HANDLE out = reinterpret_cast<HANDLE>(child.out);
  const HANDLE process = reinterpret_cast<HANDLE>(child.process);
  char buf[4096];
  DWORD n;
  while (ReadFile(out, buf, sizeof buf, &n, nullptr) && n > 0) result.out.append(buf, buf + n);
  CloseHandle(out);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  // A crash ends a process with an exception code, negative as an int.
  const bool known = GetExitCodeProcess(process, &code);
  CloseHandle(process);
  result.status = known && static_cast<int>(code) >= 0 ? static_cast<int>(code) : -1;
  return result;
}

bool HasEnded(const SChild& child) {
  return WaitForSingleObject(reinterpret_cast<HANDLE>(child.process), 0) == WAIT_OBJECT_0;
}

void SetEnv(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

// Code page 950 is Windows' own.
const char* Big5ConverterMissing() { return nullptr; }

std::string Big5AsUtf8(const char* big5) {
  const int wideSize = MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, big5, -1, nullptr, 0);
  if (wideSize <= 0) return "<not Big5>";
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, big5, -1, &wide[0], wideSize);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr,
                                       nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, &utf8[0], size, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

// A Windows pipe has a name only as the server end of a named pipe, which a
// file stream's open would have to wait on.
std::string PipeHolding(const std::string&) { return ""; }

std::uint64_t MemoryInUse() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage;
}

bool LimitMemory(std::uint64_t bytes) {
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limit.ProcessMemoryLimit = static_cast<SIZE_T>(bytes);
  // The job stays open for the rest of the process: closing it would lift the limit.
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit,
                                 sizeof limit) &&
         AssignProcessToJobObject(job, GetCurrentProcess());
}

const char* MemoryLimitMissing() {
  // Wine accepts a Job Object's memory limit without enforcing it (Wine 8: a
  // process in a job limited to 256 MB still commits 1 GB).
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) {
    return "Wine does not enforce a Job Object's memory limit, the form this limit takes on "
           "Windows; it runs on Windows itself";
  }
  return nullptr;
}

const char* DisplayMissing() {
  return GetSystemMetrics(SM_CMONITORS) > 0 ? nullptr
                                            : "There is no display to open windows on.";
}
