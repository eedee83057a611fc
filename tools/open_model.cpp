// stlview-open: shows one STL model file of any name, in any folder, with the
// program that sits beside this one, which itself reads only key_binary.stl
// from its working folder.
//
// Usage: stlview-open [--hold] FILE
//
// The model goes into a private temporary folder as key_binary.stl: a binary
// model (and anything that is not an ASCII model) as a link to the file, so
// that the program reports on it as it would on the file itself; an ASCII
// model read with the project's ASCII reader and written there as a binary
// model. The program runs in that folder; the folder is removed however it
// ends, and this one ends as it did. The user's file is only ever read.
//
// --hold: the terminal is this program's own and closes with it (the desktop
// entry starts it so); a failure then waits for a key (console_output.h:
// HoldOwnConsole), once: in the program where it is the program's, here
// where it is this one's or the program ended without waiting.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "console_output.h"
#include "console_text.h"
#include "model_form.h"
#include "open_platform.h"
#include "stl.h"

namespace fs = std::filesystem;

namespace {

// The name the program reads in its working folder.
const char kModelFileName[] = "key_binary.stl";

enum class Placed {
  kReady,      // key_binary.stl is there
  kNoModel,    // an ASCII model that failed to load or holds no facet
  kNoFile,     // the folder takes no file
};

void RemoveFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A failure of this program's own: its line, the wait where the terminal
// closes with it, status 1.
int Fail(const char* text) {
  WriteErrorText(text);
  ReleaseEndings();
  HoldOwnConsole();
  return 1;
}

// The ASCII model read and written into folder as a binary one. A failed read
// has written its report.
Placed ConvertAscii(const fs::path& model, const fs::path& folder) {
  std::int32_t count = 0;
  STriangle* tris = LoadAsciiModel(model, folder, &count);
  if (!tris) return Placed::kNoModel;
  std::FILE* out = CreateNewFile(folder / kModelFileName);
  const bool written = out && WriteBinaryModel(out, tris, count);
  delete[] tris;
  if (out && std::fclose(out) != 0) return Placed::kNoFile;
  return written ? Placed::kReady : Placed::kNoFile;
}

Placed PlaceIn(const fs::path& model, const fs::path& folder) {
  if (FormOf(ReadModelHead(model)) == ModelForm::kAscii) return ConvertAscii(model, folder);
  return PlaceModel(model, folder / kModelFileName) ? Placed::kReady : Placed::kNoFile;
}

}  // namespace

int main(int argc, char** argv) {
  HoldBackEndings();
  const std::vector<fs::path> args = ProgramArguments(argc, argv);
  const bool hold = !args.empty() && args[0] == "--hold";
  PassHoldOn(hold);
  if (args.size() != (hold ? 2u : 1u)) {
    // The desktop entry started from a menu, with no file, asks to hold too.
    WriteErrorText(kTextOpenUsage);
    ReleaseEndings();
    HoldOwnConsole();
    return 2;
  }
  const fs::path model = args.back();

  std::error_code error;
  const fs::path viewer = ViewerBeside();
  if (viewer.empty() || !fs::is_regular_file(viewer, error)) return Fail(kTextViewerMissing);
  const fs::path folder = MakePrivateFolder();
  if (folder.empty()) return Fail(kTextNoTempFolder);

  const Placed placed = PlaceIn(model, folder);
  SViewerEnd end;
  end.received = PendingEnding();
  if (placed != Placed::kReady || end.received) {
    RemoveFolder(folder);
    if (end.received) EndAs(end);
    if (placed == Placed::kNoFile) return Fail(kTextNoTempFolder);
    // As the program ends after a failed load.
    std::cout << ConsoleText(kTextImportFailed) << std::flush;
    ReleaseEndings();
    HoldOwnConsole();
    return 0;
  }

  bool started = false;
  end = RunViewer(viewer, folder, &started);
  RemoveFolder(folder);
  if (!started) return Fail(kTextViewerMissing);
  ReleaseEndings();
  // The program waited itself where it failed in order; a crash, a status
  // other than 0 or a signal from elsewhere left its report unread.
  if (!end.received && (end.signal || end.status != 0)) HoldOwnConsole();
  EndAs(end);
}
