// The built program, run in a temporary directory without a display: every
// path that must end before any window is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "test_support.h"

namespace {

struct SProgramCase {
  const char* name;
  const char* file;  // bytes of key_binary.stl; null: no such file
  std::string bytes;
  std::vector<std::string> args;
  std::string out;
};

TEST(ProgramTest, FailedLoadsEndWithTheImportFailureLineAndStatusZero) {
  const std::string header(80, ' ');
  const std::string failed = kTextImportFailed;
  const SProgramCase cases[] = {
      {"no model file", nullptr, "", {}, LoadFailureReport(kMsgCannotOpen) + failed},
      {"no model file, with arguments", nullptr, "", {"-geometry", "10x10", "model.stl", "-x"},
       LoadFailureReport(kMsgCannotOpen) + failed},
      {"short header", "key_binary.stl", "solid", {}, LoadFailureReport(kMsgBadHeader) + failed},
      {"short count", "key_binary.stl", header + "\x02", {}, LoadFailureReport(kMsgBadCount) + failed},
      {"count 0", "key_binary.stl", header + U32Bytes(0), {}, failed},
      {"count -1", "key_binary.stl", header + U32Bytes(0xFFFFFFFF), {}, failed},
      {"truncated records", "key_binary.stl",
       header + U32Bytes(2) + RecordBytes(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})), {},
       LoadFailureReport(kMsgBadFormat) + failed},
      // Its bytes 80 to 83, "ex 1", read as a count of 824,211,557 facets (40 GB).
      {"an ASCII model saved as key_binary.stl", "key_binary.stl",
       "solid model\nfacet normal 0.000000e+00 0.000000e+00 -1.000000e+00\nouter loop\n"
       "vertex 1.000000e+01 0.000000e+00 0.000000e+00\n"
       "vertex 0.000000e+00 1.000000e+01 0.000000e+00\n"
       "vertex 0.000000e+00 0.000000e+00 0.000000e+00\nendloop\nendfacet\nendsolid model\n",
       {}, LoadFailureReport(kMsgBadFormat) + failed},
      {"model file under another name", "other.stl", BinaryStl({Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}),
       {"other.stl"}, LoadFailureReport(kMsgCannotOpen) + failed},
  };
  for (const SProgramCase& c : cases) {
    TempDir dir;
    if (c.file) dir.Write(c.file, c.bytes);
    std::vector<std::string> argv = {STLVIEW_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Without a display any windowing call would end the program with an error.
    const SRunResult run = RunProgram(argv, dir.path(), {"LC_ALL=C"}, {"DISPLAY"});
    EXPECT_EQ(run.out, ProgramOutput(c.out)) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
  }
}

struct SLocaleCase {
  std::vector<std::string> env;
  std::vector<std::string> unset;
  bool utf8;
};

TEST(ProgramTest, TextsFollowTheLocaleTheEnvironmentAsksFor) {
  // The program converts with the same C library, in the same environment.
  if (const char* missing = Big5ConverterMissing()) GTEST_SKIP() << missing;
  const std::string big5 = LoadFailureReport(kMsgCannotOpen) + kTextImportFailed;
  const std::string utf8 =
      u8"讀檔失敗!\n錯誤描述：檔名或路徑錯誤! 無法開啟檔案!\n\n匯入模型失敗!!\n";
  const SLocaleCase cases[] = {
      {{"LC_ALL=C"}, {}, false},
      {{"LANG=zh_TW.UTF-8"}, {"LC_ALL", "LC_CTYPE"}, true},
      {{"LC_CTYPE=en_US.UTF-8", "LANG=zh_TW.Big5"}, {"LC_ALL"}, true},
      {{"LC_ALL=zh_TW.Big5", "LANG=zh_TW.UTF-8"}, {}, false},
      {{}, {"LC_ALL", "LC_CTYPE", "LANG"}, false},
  };
  for (const SLocaleCase& c : cases) {
    TempDir dir;
    std::vector<std::string> unset = c.unset;
    unset.push_back("DISPLAY");
    const SRunResult run = RunProgram({STLVIEW_PATH}, dir.path(), c.env, unset);
    EXPECT_EQ(run.out, ProgramOutput(c.utf8 ? utf8 : big5)) << testing::PrintToString(c.env);
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
