// stlview-open's two portable steps in process: which form a file is taken
// for (through the platform's read of its first bytes), and the binary file an
// ASCII model becomes, which must load as the very array the ASCII reader
// gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "model_form.h"
#include "open_platform.h"
#include "stl.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const char* FormName(ModelForm form) {
  switch (form) {
    case ModelForm::kBinary: return "binary";
    case ModelForm::kAscii: return "ASCII";
    case ModelForm::kAsIs: return "as it is";
  }
  return "?";
}

const char kAsciiFacet[] =
    "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
    " endloop\nendfacet\n";

struct SFormCase {
  const char* name;
  std::string bytes;
  ModelForm form;
};

TEST(OpenFormTest, TheSizeRuleComesFirstThenSolidThenAnythingElseAsItIs) {
  const std::vector<STriangle> one = {Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
  const std::string binary = BinaryStl(one);
  const std::string ascii = std::string("solid cube\n") + kAsciiFacet + "endsolid cube\n";
  const SFormCase cases[] = {
      {"binary, exactly 84 + 50 x its count", binary, ModelForm::kBinary},
      {"binary whose header begins with solid", BinaryStl(one, "solid exported by a CAD tool"),
       ModelForm::kBinary},
      {"binary of no facet: 84 bytes", BinaryStl({}), ModelForm::kBinary},
      {"ASCII", ascii, ModelForm::kAscii},
      {"just solid", "solid", ModelForm::kAscii},
      {"a binary header of solid with one byte too many", BinaryStl(one, "solid x") + "\n",
       ModelForm::kAscii},
      {"binary, one byte short", binary.substr(0, binary.size() - 1), ModelForm::kAsIs},
      {"shorter than solid", "soli", ModelForm::kAsIs},
      {"empty", "", ModelForm::kAsIs},
      {"other bytes", "PK\x03\x04 an archive, not a model", ModelForm::kAsIs},
      {"Solid in capitals", "SOLID cube\n" + std::string(kAsciiFacet), ModelForm::kAsIs},
      {"a blank before solid", " solid cube\n" + std::string(kAsciiFacet), ModelForm::kAsIs},
  };
  for (const SFormCase& c : cases) {
    TempDir dir;
    const std::string file = dir.Write("model.stl", c.bytes);
    EXPECT_STREQ(FormName(FormOf(ReadModelHead(file))), FormName(c.form)) << c.name;
  }
}

TEST(OpenFormTest, WhatIsNoRegularFileIsNeitherReadNorTakenForAModel) {
  TempDir dir;
  fs::create_directory(fs::path(dir.path()) / "folder");
  EXPECT_EQ(FormOf(ReadModelHead(fs::path(dir.path()) / "folder")), ModelForm::kAsIs);
  EXPECT_EQ(FormOf(ReadModelHead(fs::path(dir.path()) / "missing.stl")), ModelForm::kAsIs);
  EXPECT_FALSE(ReadModelHead(fs::path(dir.path()) / "folder").regular);

  // A pipe holding a whole ASCII model: its bytes would be lost to the
  // program if they were read here, so they must all still be in it.
  const std::string model = std::string("solid cube\n") + kAsciiFacet + "endsolid cube\n";
  const std::string pipe = PipeHolding(model);
  if (pipe.empty()) GTEST_SKIP() << "no named pipe that holds bytes on this platform";
  EXPECT_EQ(FormOf(ReadModelHead(pipe)), ModelForm::kAsIs);
  std::ifstream in(pipe, std::ios::binary);
  std::string left(model.size(), '\0');
  in.read(&left[0], static_cast<std::streamsize>(left.size()));
  EXPECT_EQ(left, model);
}

// The rule's one surprise: an ASCII file whose size is exactly 84 + 50 x the
// count its bytes 80 to 83 spell. Those are text bytes, so the count is at
// least 0x09090909 and the file at least 7.5 GB: made sparse here.
TEST(OpenFormTest, AnAsciiFileOfExactlyTheSizeItsBytesSpellIsTakenForBinary) {
  TempDir dir;
  const std::string line = "solid " + std::string(74, 'x') + "    tail of the first line\n";
  const std::string file = dir.Write("huge.stl", line + kAsciiFacet + "endsolid\n");
  const std::uint64_t count = 0x20202020;  // "    "
  std::error_code error;
  fs::resize_file(file, 84 + 50 * count, error);
  if (error || fs::file_size(file) != 84 + 50 * count) {
    GTEST_SKIP() << "no sparse file of 27 GB here: " << error.message();
  }
  EXPECT_EQ(FormOf(ReadModelHead(file)), ModelForm::kBinary);
  fs::resize_file(file, 84 + 50 * count + 1, error);
  EXPECT_EQ(FormOf(ReadModelHead(file)), ModelForm::kAscii);
}

struct SLoaded {
  STriangle* tris = nullptr;
  std::int32_t count = -1;
  std::string out;
};

SLoaded Load(STriangle* (*loader)(const char*, std::int32_t*), const std::string& file) {
  SLoaded load;
  std::ostringstream out;
  std::streambuf* console = std::cout.rdbuf(out.rdbuf());
  load.tris = loader(file.c_str(), &load.count);
  std::cout.rdbuf(console);
  load.out = out.str();
  return load;
}

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SConvertCase {
  const char* name;
  std::string text;
  std::int32_t count;
};

TEST(OpenFormTest, AConvertedModelLoadsAsTheAsciiReadersArrayBitForBit) {
  std::string many = "solid many\n";
  for (int i = 0; i < 20500; ++i) {  // more than one block of records
    many += "facet normal 0 0 0 outer loop vertex " + std::to_string(i) + ".1 0.2 0.3 vertex " +
            std::to_string(i) + " 1e-3 -7 vertex 0.7 " + std::to_string(i * 3) +
            ".9 1 endloop endfacet\n";
  }
  many += "endsolid many\n";
  const SConvertCase cases[] = {
      {"CRLF line ends",
       "solid crlf\r\nfacet normal 0 0 1\r\n outer loop\r\n  vertex 0.1 0.2 0.3\r\n"
       "  vertex 1.5 0 0\r\n  vertex 0 2.25 0\r\n endloop\r\nendfacet\r\nendsolid crlf\r\n",
       1},
      {"two solids: the first is the model",
       std::string("solid a\n") + kAsciiFacet + kAsciiFacet + "endsolid a\nsolid b\n" +
           kAsciiFacet + "endsolid b\n",
       2},
      {"a first line of 255 characters",
       "solid " + std::string(249, 'n') + "\n" + kAsciiFacet + "endsolid\n", 1},
      {"numbers that round: halfway, subnormal, beyond float, -0, long mantissas",
       "solid round\nfacet normal 1 2 3 outer loop\n"
       "vertex 1.00000005960464477539 16777217 0.1\n"
       "vertex 1.4e-45 -0 3.4028235677973366e38\n"
       "vertex 1e39 -2.5E-3 0.333333333333333333333333333\n"
       "endloop endfacet\nfacet normal 0 0 0 outer loop\n"
       "vertex 123456.789 -98765.4321 1e-40\nvertex 7e-46 2.000000119209289550781 5\n"
       "vertex 1.7976931348623157e308 0.30000001192092896 -1.0000000000000002\n"
       "endloop endfacet\nendsolid\n",
       2},
      {"more facets than one block of writes", many, 20500},
  };
  for (const SConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const SLoaded ascii = Load(LoadAsciiSTL, dir.Write("model.stl", c.text));
    ASSERT_NE(ascii.tris, nullptr) << ascii.out;
    ASSERT_EQ(ascii.count, c.count);

    const std::string converted = dir.path() + "/key_binary.stl";
    std::FILE* out = CreateNewFile(converted);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(WriteBinaryModel(out, ascii.tris, ascii.count));
    ASSERT_EQ(std::fclose(out), 0);

    const std::string bytes = Contents(converted);
    ASSERT_EQ(bytes.size(), 84 + 50 * static_cast<std::size_t>(c.count));
    EXPECT_NE(bytes.compare(0, 5, "solid"), 0) << "a header that reads as ASCII";
    EXPECT_EQ(FormOf(ReadModelHead(converted)), ModelForm::kBinary);
    const SLoaded binary = Load(LoadBinarySTL, converted);
    ASSERT_NE(binary.tris, nullptr) << binary.out;
    ASSERT_EQ(binary.count, ascii.count);
    for (std::int32_t i = 0; i < c.count; ++i) {
      const STriangle& a = ascii.tris[i];
      const STriangle& b = binary.tris[i];
      // Each record is exactly what the ASCII reader gave, stored normal and
      // attribute included; the program's recomputed normal is the same.
      EXPECT_EQ(bytes.substr(84 + 50 * static_cast<std::size_t>(i), 50), RecordBytes(a))
          << "record " << i;
      const float* fa = &a.normal.x;
      const float* fb = &b.normal.x;
      for (int k = 0; k < 12; ++k) {
        EXPECT_TRUE(SameBits(fa[k], fb[k])) << "facet " << i << ", float " << k;
      }
      if (HasFailure()) break;
    }
    delete[] ascii.tris;
    delete[] binary.tris;
  }
}

TEST(OpenFormTest, ANewFileIsNeverMadeOverATakenName) {
  TempDir dir;
  const std::string taken = dir.Write("key_binary.stl", "the user's own model");
  EXPECT_EQ(CreateNewFile(taken), nullptr);
  EXPECT_EQ(Contents(taken), "the user's own model");
}

}  // namespace
