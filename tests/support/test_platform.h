// The test support's platform side, one source file per platform
// (test_platform_posix.cpp, test_platform_windows.cpp); they also define the
// process, environment and memory functions test_support.h declares.
#pragma once

#include <string>
#include <vector>

// A fresh, empty directory under the system's temporary directory.
std::string NewTempDir();

// The entries of current ("NAME=value"), without those named in unset or set
// by env, followed by env.
std::vector<std::string> ChildEnvironment(char** current, const std::vector<std::string>& env,
                                          const std::vector<std::string>& unset);

// argv as it is started: after the emulator when the program under test is
// built for another system (the host's tests of the Windows program).
std::vector<std::string> ProgramCommand(const std::vector<std::string>& argv);
