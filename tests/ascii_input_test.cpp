// The input at its seam: scripts of line, word and number reads on files,
// with the text and good state each read leaves, in blocks of every size so
// that tokens, whitespace and the end of the file fall on block boundaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ascii_input.h"
#include "ascii_reader.h"
#include "ascii_token_index.h"
#include "test_support.h"

namespace {

enum EReadKind { kLine, kWord, kNumber };

struct SRead {
  EReadKind kind;
  std::string want;  // the text in str, or the number's text (its value when good)
  bool good;         // the state after the read
};

struct SScript {
  const char* name;
  std::string text;
  std::vector<SRead> reads;
};

const std::string kNul(1, '\0');

std::vector<SScript> Scripts() {
  return {
      {"a line, then words and numbers",
       "solid t\nfacet 1.5 -2e3\tword\n",
       {{kLine, "solid t", true}, {kWord, "facet", true}, {kNumber, "1.5", true},
        {kNumber, "-2e3", true}, {kWord, "word", true}, {kWord, "", false}}},
      {"what ends a number is the next read's", "1.0outer 7x ",
       {{kNumber, "1.0", true}, {kWord, "outer", true}, {kNumber, "7", true},
        {kWord, "x", true}}},
      {"what ends a number from the index is the next read's", "a 1.0outer 7x 8-9 ",
       {{kWord, "a", true}, {kNumber, "1.0", true}, {kWord, "outer", true},
        {kNumber, "7", true}, {kWord, "x", true}, {kNumber, "8", true}, {kNumber, "-9", true}}},
      {"a number right at the end of the file fails", "1.5", {{kNumber, "1.5", false}}},
      {"a number before the end of the file", "1.5\n", {{kNumber, "1.5", true}}},
      {"a word that meets the end of the file fails", "  abc", {{kWord, "abc", false}}},
      {"a word of 300 characters is two words", std::string(300, 'w') + " z ",
       {{kWord, std::string(255, 'w'), true}, {kWord, std::string(45, 'w'), true},
        {kWord, "z", true}}},
      {"a word of 300 characters from the index is two words",
       "a " + std::string(300, 'w') + " z ",
       {{kWord, "a", true}, {kWord, std::string(255, 'w'), true},
        {kWord, std::string(45, 'w'), true}, {kWord, "z", true}}},
      {"a NUL byte after whitespace is no word", " " + kNul + "x ", {{kWord, "", false}}},
      {"a NUL byte ends a word", "ab" + kNul + "x ", {{kWord, "ab", true}}},
      {"a NUL byte after a number is no number", "1" + kNul + " 2 ",
       {{kNumber, "1", true}, {kNumber, "", false}}},
      {"after a failed read, reads take nothing", "x 1 y\n",
       {{kNumber, "", false}, {kWord, "", false}, {kNumber, "", false}}},
      {"a long number runs across blocks",
       "123456789012345678901234567890.5e-3 -.25E+2 ",
       {{kNumber, "123456789012345678901234567890.5e-3", true}, {kNumber, "-.25E+2", true}}},
      {"an incomplete exponent is no number", "1.5e+ x", {{kNumber, "", false}}},
      {"the empty line", "\nnext\n", {{kLine, "", true}, {kLine, "next", true}}},
      {"a line without its line feed fails", "abc", {{kLine, "abc", false}}},
      {"a line of 256 characters fails", std::string(256, 'l') + "\n",
       {{kLine, std::string(255, 'l'), false}}},
      {"an empty file", "", {{kLine, "", false}}},
  };
}

void RunScript(const SScript& script, std::size_t blockSize) {
  SCOPED_TRACE(std::string(script.name) + ", blocks of " + std::to_string(blockSize));
  TempDir dir;
  SInput in;
  ASSERT_TRUE(OpenInput(in, dir.Write("input.txt", script.text).c_str(), blockSize));
  for (std::size_t i = 0; i < script.reads.size(); ++i) {
    const SRead& read = script.reads[i];
    SCOPED_TRACE("read " + std::to_string(i));
    char str[kMaxText + 1];
    std::memset(str, '?', sizeof str);
    float number = 12345;
    if (read.kind == kLine) ReadLine(in, str);
    if (read.kind == kWord) ReadWord(in, str);
    if (read.kind == kNumber) ReadNumber(in, number);
    EXPECT_EQ(in.good, read.good);
    if (read.kind != kNumber) {
      EXPECT_EQ(std::string(str), read.want);
    } else if (read.good) {
      const float want = static_cast<float>(std::strtod(read.want.c_str(), nullptr));
      EXPECT_TRUE(SameBits(number, want)) << number << " instead of " << want;
    }
  }
}

TEST(AsciiInputTest, ReadsLeaveTheirTextAndState) {
  for (const std::size_t blockSize : {std::size_t(1), std::size_t(2), std::size_t(3),
                                      std::size_t(7), std::size_t(16), kAsciiBlockSize}) {
    for (const SScript& script : Scripts()) RunScript(script, blockSize);
  }
}

// The index ahead of a word read, for a caller that takes several tokens in
// one step: their offsets, and the reads going on after them.
TEST(AsciiInputTest, IndexedTokensAheadAreTheNextTokens) {
  TempDir dir;
  SInput in;
  ASSERT_TRUE(OpenInput(in, dir.Write("input.txt", "a bb ccc d e\n").c_str(), kAsciiBlockSize));
  char str[kMaxText + 1];
  ReadWord(in, str);  // the first block's first read, byte by byte
  ASSERT_STREQ(str, "a");
  ReadWord(in, str);  // indexes the block
  ASSERT_STREQ(str, "bb");
  EXPECT_EQ(IndexedTokensAhead(in, 4), nullptr);
  const std::uint32_t* start = IndexedTokensAhead(in, 3);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(std::string(in.block.get() + start[0], 3), "ccc");
  EXPECT_EQ(std::string(in.block.get() + start[1], 1), "d");
  SkipIndexedTokens(in, 2, TokenStop(in.block.get() + start[1]));
  ReadWord(in, str);
  EXPECT_STREQ(str, "e");
  EXPECT_TRUE(in.good);
}

TEST(AsciiInputTest, DirectoriesAndMissingFilesDoNotOpen) {
  TempDir dir;
  SInput missing, directory;
  EXPECT_FALSE(OpenInput(missing, (dir.path() + "/missing.txt").c_str(), kAsciiBlockSize));
  EXPECT_FALSE(OpenInput(directory, dir.path().c_str(), kAsciiBlockSize));
}

}  // namespace
