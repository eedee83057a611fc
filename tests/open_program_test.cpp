// stlview-open as its user runs it, with the real program beside it, without
// a display: every report it gives, or the program gives through it, and what
// it leaves behind (nothing in the temporary folder, the user's file as it
// was).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "console_text.h"
#include "model_form.h"
#include "open_platform.h"
#include "stl.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Two facets, a square, centre (10, 5, 0).
std::string Square(const std::string& header = "") {
  return BinaryStl({Tri({-30, 5, -40}, {-30, 5, 40}, {50, 5, -40}),
                    Tri({-30, 5, 40}, {50, 5, 40}, {50, 5, -40})},
                   header);
}

const char kAsciiSquare[] =
    "solid square\n"
    "facet normal 0 0 0\n outer loop\n  vertex -30 5 -40\n  vertex -30 5 40\n"
    "  vertex 50 5 -40\n endloop\nendfacet\n"
    "facet normal 0 0 0\n outer loop\n  vertex -30 5 40\n  vertex 50 5 40\n"
    "  vertex 50 5 -40.0000001\n endloop\nendfacet\n"
    "endsolid square\n";

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.u8string());
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program in a folder of its own where key_binary.stl holds bytes (none:
// no such file; a folder: a folder of that name), without a display.
enum class Entry { kFile, kMissing, kFolder };
SRunResult RunViewerOn(Entry entry, const std::string& bytes) {
  TempDir dir;
  const fs::path key = fs::path(dir.path()) / "key_binary.stl";
  if (entry == Entry::kFile) WriteFile(key, bytes);
  if (entry == Entry::kFolder) fs::create_directory(key);
  return RunProgramCapturingErrors({STLVIEW_PATH}, dir.path(), {}, {"DISPLAY"});
}

// stlview-open with args in dir, its temporary folder under one of the
// test's own, without a display; the temporary folder must be gone after.
SRunResult RunOpen(const std::vector<std::string>& args, const std::string& dir,
                   const std::string& program = STLVIEW_OPEN_PATH) {
  TempDir tmp;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const SRunResult run = RunProgramCapturingErrors(
      argv, dir, {"TMPDIR=" + tmp.path(), "TMP=" + tmp.path(), "TEMP=" + tmp.path()},
      {"DISPLAY", "STLVIEW_HOLD"});
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "left in the temporary folder";
  return run;
}

// A successful load goes on to open the window; without a display the
// windowing library then ends the program with status 1 after the report.
// Windows has no such run: there the window opens (open_window tests).
const char* WindowlessLoadMissing() {
#ifdef _WIN32
  return "a successful load opens its window on Windows, whatever the environment says";
#else
  return nullptr;
#endif
}

struct SAsIsCase {
  const char* name;
  Entry entry;
  std::string bytes;
  bool loads;  // opens the window
};

TEST(OpenProgramTest, AnythingButAsciiReachesTheProgramAsItIsAndGetsItsReportByteForByte) {
  const std::string square = Square();
  const SAsIsCase cases[] = {
      {"binary", Entry::kFile, square, true},
      {"binary whose header begins with solid", Entry::kFile, Square("solid by a CAD tool"), true},
      {"binary of no facet", Entry::kFile, BinaryStl({}), false},
      {"binary cut short", Entry::kFile, square.substr(0, 120), false},
      {"shorter than a header", Entry::kFile, "sol", false},
      {"other bytes", Entry::kFile, std::string(200, '\x7f'), false},
      {"empty", Entry::kFile, "", false},
      {"missing", Entry::kMissing, "", false},
      {"a folder", Entry::kFolder, "", false},
  };
  for (const SAsIsCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.loads && WindowlessLoadMissing()) continue;
    TempDir dir;
    const fs::path model = fs::path(dir.path()) / "model.stl";
    if (c.entry == Entry::kFile) WriteFile(model, c.bytes);
    if (c.entry == Entry::kFolder) fs::create_directory(model);
    const SRunResult expected = RunViewerOn(c.entry, c.bytes);
    const SRunResult run = RunOpen({model.u8string()}, dir.path());
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.status, expected.status);
    EXPECT_EQ(run.status, c.loads ? 1 : 0);
    if (!c.loads) {
      EXPECT_EQ(run.err, "");
    }
  }
  // What the program says of a missing file, and of an empty one.
  TempDir dir;
  EXPECT_EQ(RunOpen({"missing.stl"}, dir.path()).out,
            ProgramOutput(LoadFailureReport(kMsgCannotOpen) + kTextImportFailed));
  EXPECT_EQ(RunViewerOn(Entry::kFile, "").out,
            ProgramOutput(LoadFailureReport(kMsgBadHeader) + kTextImportFailed));
}

struct SAsciiCase {
  const char* name;
  std::string text;
  std::string out;  // what it writes when the load fails; empty: it loads
};

TEST(OpenProgramTest, AnAsciiModelIsShownAsItsBinaryFormOrReportedAsTheProgramReports) {
  const std::string failed = kTextImportFailed;
  const std::string crlf = "solid crlf\r\nfacet normal 0 0 0\r\nouter loop\r\nvertex 0.1 0.2 0.3\r\n"
                           "vertex 1 0.2 0.3\r\nvertex 0.1 1.7 0.3\r\nendloop\r\nendfacet\r\n"
                           "endsolid crlf\r\n";
  const SAsciiCase cases[] = {
      {"a square", kAsciiSquare, ""},
      {"CRLF line ends", crlf, ""},
      {"no vertex keyword",
       "solid bad\nfacet normal 0 0 0\nouter loop\n", LoadFailureReport(kMsgNoVertex) + failed},
      {"cut short in a vertex", "solid cut\nfacet normal 0 0 0\nouter loop\nvertex 1 2 3\nvertex 4 5",
       LoadFailureReport(kMsgBadVertex2) + failed},
      {"a first line too long for the reader", "solid " + std::string(300, 'n') + "\n",
       LoadFailureReport(kMsgNoContent) + failed},
      {"a solid of no facet", "solid empty\nendsolid empty\n", failed},
  };
  for (const SAsciiCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path model = fs::path(dir.path()) / "model.stl";
    WriteFile(model, c.text);
    if (!c.out.empty()) {
      const SRunResult run = RunOpen({model.u8string()}, dir.path());
      EXPECT_EQ(run.out, ProgramOutput(c.out));
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      continue;
    }
    if (WindowlessLoadMissing()) continue;
    // The program on the ASCII reader's own array, written as a binary file.
    std::int32_t count = 0;
    STriangle* tris = LoadAsciiSTL(model.string().c_str(), &count);
    ASSERT_NE(tris, nullptr);
    std::ostringstream binary;
    {
      TempDir scratch;
      const fs::path file = fs::path(scratch.path()) / "converted.stl";
      std::FILE* out = CreateNewFile(file);
      ASSERT_NE(out, nullptr);
      ASSERT_TRUE(WriteBinaryModel(out, tris, count));
      std::fclose(out);
      binary << Contents(file);
    }
    delete[] tris;
    const SRunResult expected = RunViewerOn(Entry::kFile, binary.str());
    ASSERT_NE(expected.out.find(std::string(kTextCountPrefix) + std::to_string(count) +
                                kTextCountSuffix),
              std::string::npos)
        << expected.out;
    const SRunResult run = RunOpen({model.u8string()}, dir.path());
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.status, 1) << "the window, on no display";
  }
}

TEST(OpenProgramTest, AnyOtherCommandLineGetsTheUsageLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a.stl", "b.stl"}, {"--hold"}, {"--hold", "a.stl", "b.stl"}, {"a.stl", "--hold"}};
  for (const auto& args : cases) {
    TempDir dir;
    const SRunResult run = RunOpen(args, dir.path());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, ProgramOutput(kTextOpenUsage));
  }
}

TEST(OpenProgramTest, WithoutTheProgramBesideItOrATemporaryFolderItSaysSoWithStatusOne) {
  TempDir dir;
  const fs::path alone = fs::path(dir.path()) / fs::path(STLVIEW_OPEN_PATH).filename();
  fs::copy_file(STLVIEW_OPEN_PATH, alone);
  WriteFile(fs::path(dir.path()) / "model.stl", Square());
  const SRunResult missing = RunOpen({"model.stl"}, dir.path(), alone.u8string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, ProgramOutput(kTextViewerMissing));

  const fs::path nowhere = fs::path(dir.path()) / "no such folder";
  const SRunResult noFolder = RunProgramCapturingErrors(
      {STLVIEW_OPEN_PATH, "model.stl"}, dir.path(),
      {"TMPDIR=" + nowhere.u8string(), "TMP=" + nowhere.u8string(), "TEMP=" + nowhere.u8string()},
      {"DISPLAY"});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.out, "");
  EXPECT_EQ(noFolder.err, ProgramOutput(kTextNoTempFolder));
}

struct SNameCase {
  const char* name;
  std::string file;    // where the model is, under the test's folder (UTF-8)
  std::string link;    // a symbolic link to it, given instead when not empty
  std::string given;   // the argument, relative to the test's folder
};

TEST(OpenProgramTest, ModelsOfAnyNameAreShownAndLeftAsTheyWere) {
  if (const char* missing = WindowlessLoadMissing()) GTEST_SKIP() << missing;
  const std::string square = Square();
  const SRunResult expected = RunViewerOn(Entry::kFile, square);
  const SNameCase cases[] = {
      {"a Chinese name", u8"模型.stl", "", u8"模型.stl"},
      {"spaces", "my model 1.stl", "", "my model 1.stl"},
      {"a relative path", u8"sub folder/零件/part.stl", "", u8"sub folder/零件/../零件/part.stl"},
      {"a symbolic link", "models/part.stl", "link.stl", "link.stl"},
      {"the absolute path", "abs.stl", "", ""},
      {"an ASCII model under a Chinese name", u8"鑰匙 ascii.stl", "", u8"鑰匙 ascii.stl"},
  };
  for (const SNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path top(dir.path());
    const fs::path model = top / fs::u8path(c.file);
    fs::create_directories(model.parent_path());
    const bool ascii = std::string(c.name).find("ASCII") != std::string::npos;
    WriteFile(model, ascii ? kAsciiSquare : square);
    if (!c.link.empty()) {
      std::error_code error;
      fs::create_symlink(model, top / c.link, error);
      if (error) {
        ADD_FAILURE() << "no link: " << error.message();
        continue;
      }
    }
    const auto mtime = fs::last_write_time(model);
    const std::string given = c.given.empty() ? model.u8string() : c.given;
    const SRunResult run = RunOpen({given}, dir.path());
    if (ascii) {
      EXPECT_NE(run.out.find(std::string(kTextCountPrefix) + "2" + kTextCountSuffix),
                std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, expected.out);
    }
    EXPECT_EQ(run.status, 1) << "the window, on no display";
    EXPECT_EQ(Contents(model), ascii ? kAsciiSquare : square);
    EXPECT_TRUE(fs::last_write_time(model) == mtime);
  }
}

}  // namespace
