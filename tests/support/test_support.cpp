#include "test_support.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "console_text.h"

extern char** environ;

namespace {
// The program writes its texts as Big5 unless the environment asks for UTF-8;
// the tests compare Big5 bytes, whatever the locale of the shell that runs them.
const bool kBig5Console = setenv("LC_ALL", "C", 1) == 0;
}  // namespace

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "stlview-test-XXXXXX").string();
  if (!mkdtemp(&tmpl[0])) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

std::string U32Bytes(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
}

std::string FloatBytes(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32Bytes(bits);
}

namespace {
std::string VectorBytes(const SVector3& v) {
  return FloatBytes(v.x) + FloatBytes(v.y) + FloatBytes(v.z);
}
}  // namespace

std::string RecordBytes(const STriangle& tri, std::uint16_t attribute) {
  return VectorBytes(tri.normal) + VectorBytes(tri.vertex1) + VectorBytes(tri.vertex2) +
         VectorBytes(tri.vertex3) + U32Bytes(attribute).substr(0, 2);
}

std::string BinaryStl(const std::vector<STriangle>& tris, const std::string& header) {
  std::string bytes = header.substr(0, 80);
  bytes.resize(80, '\0');
  bytes += U32Bytes(static_cast<std::uint32_t>(tris.size()));
  for (const STriangle& t : tris) bytes += RecordBytes(t);
  return bytes;
}

STriangle Tri(SVector3 v1, SVector3 v2, SVector3 v3) { return {{0, 0, 0}, v1, v2, v3}; }

SChild StartProgram(const std::vector<std::string>& argv, const std::string& dir,
                    const std::vector<std::string>& env,
                    const std::vector<std::string>& unset) {
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& u : unset) dropped = dropped || u == name;
    for (const std::string& s : env) dropped = dropped || s.substr(0, s.find('=')) == name;
    if (!dropped) envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());

  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : envStore) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  return {pid, pipeFds[0]};
}

SRunResult FinishProgram(const SChild& child) {
  SRunResult result;
  char buf[4096];
  ssize_t n;
  while ((n = read(child.outFd, buf, sizeof buf)) > 0) result.out.append(buf, buf + n);
  close(child.outFd);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

SRunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                      const std::vector<std::string>& env,
                      const std::vector<std::string>& unset) {
  return FinishProgram(StartProgram(argv, dir, env, unset));
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string LoadFailureReport(const char* message) {
  return std::string(kTextReadFailed) + kTextErrorDescription + message + "\n";
}

void ExitWhenLoadReportsUnderLimit(std::uint64_t limit,
                                   STriangle* (*loader)(const char*, std::int32_t*),
                                   const std::string& path, const char* message) {
  const rlimit bytes = {limit, limit};
  if (setrlimit(RLIMIT_AS, &bytes) != 0) std::_Exit(2);
  std::ostringstream out;
  std::streambuf* console = std::cout.rdbuf(out.rdbuf());
  std::int32_t count = 12345;  // a value no reader path leaves behind
  const STriangle* tris = loader(path.c_str(), &count);
  std::cout.rdbuf(console);
  std::_Exit(tris == nullptr && count == 0 && out.str() == LoadFailureReport(message) ? 0 : 1);
}

void ExitWhenLoadRunsOutOfMemory(std::uint64_t limit,
                                 STriangle* (*loader)(const char*, std::int32_t*),
                                 const std::string& path) {
  ExitWhenLoadReportsUnderLimit(limit, loader, path, kMsgOutOfMemory);
}
