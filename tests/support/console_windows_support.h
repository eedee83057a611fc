// What the Windows console tests share: a console of the test's own, screen
// buffers of it, a program started with their handles and waited for, the
// rows the screen shows and the keys typed into it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Gives this process a console of its own, whatever the test was started
// with; its input, inheritable, so that a program started with it reads the
// keys the test types. INVALID_HANDLE_VALUE when it cannot (GetLastError says
// why).
HANDLE OwnConsole();
// Closes the input OwnConsole gave and leaves the console.
void LeaveConsole(HANDLE input);

// A fresh screen buffer of this process's console, inheritable, or
// INVALID_HANDLE_VALUE.
HANDLE NewScreenBuffer();

// The characters on row y of the screen buffer, without the blanks after them.
// A console that gives a wide character two cells marks the second; it is
// left out.
std::wstring Row(HANDLE buffer, SHORT y);

// One key event as the console's keyboard makes it.
INPUT_RECORD Key(bool down);
// Writes the records to the console's input; true when all are written.
bool Queue(HANDLE input, const std::vector<INPUT_RECORD>& records);
// The events waiting in the console's input, or 9999 when it cannot tell.
DWORD PendingInput(HANDLE input);

// UTF-8 text as the wide one the system's wide calls take.
std::wstring Wide(const std::string& utf8);

// The environment block CreateProcess takes: this process's environment with
// the changes ChildEnvironment makes.
std::string EnvironmentBlock(const std::vector<std::string>& env,
                             const std::vector<std::string>& unset);

// A program to run with the console's handles.
struct SConsoleStart {
  std::wstring commandLine;
  std::wstring dir;                 // its working directory
  std::vector<std::string> env;     // "NAME=value" entries set
  std::vector<std::string> unset;   // names removed
  HANDLE in = nullptr;              // its standard input; none when null
  HANDLE out = nullptr;             // its standard output (standard error stays apart)
  bool ownConsole = false;          // a console made for it alone, as a double-click gives
};

// How it ended.
struct SConsoleRun {
  bool started = false;  // it could be started
  bool ended = false;    // by itself, within 30 s, far beyond what it needs; otherwise it was ended
  DWORD code = 1;        // its exit code
};

// Starts the program and calls meanwhile with its process id every 20 ms
// until it ends.
SConsoleRun RunInConsole(const SConsoleStart& start, const std::function<void(DWORD)>& meanwhile);
