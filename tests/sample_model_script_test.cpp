// The step of `scripts/setup.sh run` that makes the sample key
// (scripts/sample_model.sh), run by bash with the built tool in a folder of
// its own: the key where the name is free, nothing done where it is taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stl.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const char kUsersModel[] = "the user's own model";

// `sample_model TOOL` in dir, as setup.sh calls it.
SRunResult RunStep(const std::string& dir) {
  return RunProgramCapturingErrors(
      {"/bin/bash", "-c", ". \"$1\" && sample_model \"$2\"", "bash", SAMPLE_MODEL_SCRIPT,
       SAMPLE_KEY_PATH},
      dir);
}

TEST(SampleModelScriptTest, MakesTheKeyWhereThereIsNone) {
  TempDir dir;
  const SRunResult run = RunStep(dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "key_binary.stl: 32012 facets\n");
  EXPECT_EQ(run.err, "");
  std::int32_t count = 0;
  const STriangle* tris = LoadBinarySTL((dir.path() + "/key_binary.stl").c_str(), &count);
  EXPECT_NE(tris, nullptr);
  EXPECT_EQ(count, 32012);
  delete[] tris;
}

struct STakenCase {
  const char* name;
  bool file;          // key_binary.stl a file of the user's; otherwise a link
  const char* target;  // where the link leads
};

TEST(SampleModelScriptTest, LeavesATakenNameAsItIsAndSucceeds) {
  const STakenCase cases[] = {
      {"the user's model", true, nullptr},
      {"a link to the user's model", false, "bracket.stl"},
      {"a link that leads nowhere", false, "gone.stl"},
  };
  for (const STakenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path key = fs::path(dir.path()) / "key_binary.stl";
    if (c.file) {
      dir.Write("key_binary.stl", kUsersModel);
    } else {
      dir.Write("bracket.stl", kUsersModel);
      fs::create_symlink(c.target, key);
    }
    const SRunResult run = RunStep(dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    if (c.file) {
      EXPECT_FALSE(fs::is_symlink(key));
    } else {
      EXPECT_EQ(fs::read_symlink(key), fs::path(c.target));
    }
    std::ifstream in(dir.path() + "/" + (c.file ? "key_binary.stl" : "bracket.stl"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kUsersModel);
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "gone.stl"));
  }
}

}  // namespace
