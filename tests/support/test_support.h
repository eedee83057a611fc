// Helpers for the tests: a private temporary directory, STL files crafted
// byte by byte, and running a program with its output captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stl.h"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/name, after writing bytes to it.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Little-endian pieces of a binary STL file.
std::string U32Bytes(std::uint32_t v);
std::string FloatBytes(float v);
// One 50-byte record: the stored normal, three vertices, attribute bytes.
std::string RecordBytes(const STriangle& tri, std::uint16_t attribute = 0);
// An 80-byte header (text padded with zeros), the count, the records.
std::string BinaryStl(const std::vector<STriangle>& tris, const std::string& header = "");

// A triangle with the given vertices and a stored normal of zeros.
STriangle Tri(SVector3 v1, SVector3 v2, SVector3 v3);

// What a child process did.
struct SRunResult {
  std::string out;   // its standard output, bytes as written
  int status = -1;   // exit status, or -1 when it did not exit normally
};

// Runs argv[0] with the arguments in dir, with extra "NAME=value" settings
// added to (or replacing in) the environment and the names in unset removed.
SRunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                      const std::vector<std::string>& env = {},
                      const std::vector<std::string>& unset = {});

// A program started and not yet waited for.
struct SChild {
  int pid = -1;
  int outFd = -1;  // read end of its standard output
};

// Starts a program as RunProgram does, without waiting for it.
SChild StartProgram(const std::vector<std::string>& argv, const std::string& dir,
                    const std::vector<std::string>& env = {},
                    const std::vector<std::string>& unset = {});
// Reads the rest of the child's standard output and waits for it to end.
SRunResult FinishProgram(const SChild& child);

// Bitwise equality of floats, so that NaN and -0 compare as they are stored.
bool SameBits(float a, float b);

// The two-line report of a failed load with message, as the console receives
// it: Big5 bytes, since the test support sets LC_ALL=C before anything runs.
std::string LoadFailureReport(const char* message);

// For the child of a death test: limits the process's address space to limit
// bytes and loads path with loader, then ends the process with 0 when the
// load failed in order with message (null, a count of 0 and that report) and
// 1 when it did not (2 when the limit cannot be set).
[[noreturn]] void ExitWhenLoadReportsUnderLimit(std::uint64_t limit,
                                                STriangle* (*loader)(const char*, std::int32_t*),
                                                const std::string& path, const char* message);

// The same, for a load that must fail for want of memory.
[[noreturn]] void ExitWhenLoadRunsOutOfMemory(std::uint64_t limit,
                                              STriangle* (*loader)(const char*, std::int32_t*),
                                              const std::string& path);
