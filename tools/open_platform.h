// What stlview-open needs from the operating system: its arguments, the
// program beside it, a private folder, the model's bytes and its link or
// copy, and the run of the program with the ways a user ends it passed on.
// One source file for each platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "model_form.h"
#include "new_file.h"
#include "stl.h"

// The command line's arguments after the program's name, as file names of
// this platform: on Windows taken from the wide command line, so that a name
// in any script arrives whole whatever the code page.
std::vector<std::filesystem::path> ProgramArguments(int argc, char** argv);

// The program's file (stlview, stlview.exe) in the folder of this program's
// own executable, never from PATH; empty when that folder cannot be found.
std::filesystem::path ViewerBeside();

// Called first: from here on the ways a user or the system ends this program
// (Ctrl-C, the terminal closing, SIGTERM; on Windows Ctrl-C, Ctrl-Break and
// the console's close) no longer end it at once. RunViewer passes them on to
// the program and waits for it; one that came before is PendingEnding's.
void HoldBackEndings();

// An ending that came while HoldBackEndings held it back and no program ran
// yet (a signal number; 1 on Windows), or 0.
int PendingEnding();

// Lets the endings held back take their ordinary effect again, once nothing
// is left to clean up: before a wait for a key, and before the end.
void ReleaseEndings();

// A new folder that only this user can enter (mode 0700, under $TMPDIR or
// /tmp; on Windows under the user's temporary folder); empty when none can be
// made.
std::filesystem::path MakePrivateFolder();

// What FormOf needs of model: a regular file's size and first bytes, read
// without changing the file and with nothing left open. Anything else (a
// pipe, a device, a folder, a file that is missing or cannot be read) is not
// regular and is not read at all.
SModelHead ReadModelHead(const std::filesystem::path& model);

// target made to stand for model: a symbolic link to model's absolute path,
// or a copy where the platform makes no link (Windows without the right to
// make one). A missing model is linked all the same, so that the program
// reports it as it reports any missing file. False when neither could be made.
bool PlaceModel(const std::filesystem::path& model, const std::filesystem::path& target);

// LoadAsciiSTL on model, whose name the reader takes as narrow text; on
// Windows through a link or copy under a plain name in folder.
STriangle* LoadAsciiModel(const std::filesystem::path& model,
                          const std::filesystem::path& folder, std::int32_t* count);

// How the program ended.
struct SViewerEnd {
  int status = 0;    // its exit status when it exited
  int signal = 0;    // the signal that ended it (POSIX), or 0
  int received = 0;  // an ending this program received and passed on to it, or 0
};

// Runs viewer with folder as its working directory, the caller's standard
// streams and environment, and waits for it; an ending that reaches this
// program meanwhile is passed on to it (Ctrl-C reaches both by itself). The
// program ends with this one: it is never left running. started is false
// when it could not be started.
SViewerEnd RunViewer(const std::filesystem::path& viewer, const std::filesystem::path& folder,
                     bool* started);

// Ends this process as the program ended: with the ending it received again
// (POSIX: the same signal, with its default action, so that the shell sees
// it), otherwise with 128 + the signal that ended the program, otherwise with
// its status.
[[noreturn]] void EndAs(const SViewerEnd& end);
