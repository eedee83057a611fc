// The token index at its seam: the token starts found in given bytes, against
// a byte-by-byte reading of the same rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ascii_token_index.h"

namespace {

bool IsWhitespace(char c) { return std::strchr(" \t\n\v\f\r", c) && c != '\0'; }

// IndexTokens over text[0, length), in a buffer of exactly the room it asks
// for, with the readable bytes after text + length zeros.
std::vector<std::uint32_t> Index(const std::string& text, std::size_t length,
                                 std::uint32_t base = 0) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.resize(text.size() + 64, '\0');
  std::vector<std::uint32_t> starts(length / 2 + 1 + kIndexSlack);
  const std::size_t n = IndexTokens(bytes.data(), length, base, starts.data());
  EXPECT_LE(n, length / 2 + 1);
  starts.resize(n);
  return starts;
}

std::vector<std::uint32_t> Index(const std::string& text) { return Index(text, text.size()); }

// The same rule byte by byte: each token's first byte, for the tokens that
// end in whitespace before length and before the first NUL.
std::vector<std::uint32_t> Expected(const std::string& text, std::size_t length,
                                    std::uint32_t base = 0) {
  std::vector<std::uint32_t> starts;
  std::size_t i = 0;
  for (;;) {
    while (i < length && IsWhitespace(text[i])) ++i;
    const std::size_t start = i;
    while (i < length && !IsWhitespace(text[i]) && text[i] != '\0') ++i;
    if (i >= length || text[i] == '\0') return starts;
    starts.push_back(base + static_cast<std::uint32_t>(start));
  }
}

using Starts = std::vector<std::uint32_t>;

TEST(IndexTokensTest, FindsTheStartsOfTokensThatEndInWhitespace) {
  EXPECT_EQ(Index("facet normal 0 0 1\n"), (Starts{0, 6, 13, 15, 17}));
  EXPECT_EQ(Index("  a\t\tb \r\n"), (Starts{2, 5}));
  EXPECT_EQ(Index(""), Starts{});
  EXPECT_EQ(Index(" \n\t"), Starts{});
}

TEST(IndexTokensTest, LeavesOutALastTokenWithoutItsWhitespace) {
  EXPECT_EQ(Index("a b"), Starts{0});
  EXPECT_EQ(Index("word"), Starts{});
  // The length cuts a token: it does not end within the text given.
  EXPECT_EQ(Index("aa bb cc ", 7), (Starts{0, 3}));
  EXPECT_EQ(Index("aa bb cc ", 6), (Starts{0, 3}));
}

TEST(IndexTokensTest, StopsAtTheFirstNulByte) {
  EXPECT_EQ(Index(std::string("a b\0c d ", 8)), Starts{0});
  EXPECT_EQ(Index(std::string("a \0 c ", 6)), Starts{0});
  EXPECT_EQ(Index(std::string("\0a b ", 5)), Starts{});
}

// The text may begin inside a word: its first byte begins a token, and the
// offsets count from base.
TEST(IndexTokensTest, BeginsATokenAtTheFirstByteAndAddsTheBase) {
  EXPECT_EQ(Index("bc d ", 5, 100), (Starts{100, 103}));
  EXPECT_EQ(Index(" bc d ", 6, 4000000000u), (Starts{4000000001u, 4000000004u}));
}

// Every byte value between two words: only the six whitespace bytes part
// them, high bytes and other control bytes included.
TEST(IndexTokensTest, OnlyTheSixWhitespaceBytesSeparate) {
  for (int c = 1; c < 256; ++c) {
    const std::string text = std::string("a") + static_cast<char>(c) + "b ";
    EXPECT_EQ(Index(text), IsWhitespace(static_cast<char>(c)) ? (Starts{0, 2}) : Starts{0})
        << "byte " << c;
  }
}

// Random texts of a full window, tokens of every length across the 64-byte
// chunks, against the byte-by-byte rule; and the densest text, a token every
// second byte, in the room IndexTokens asks for.
TEST(IndexTokensTest, RandomTextsGiveTheBytewiseStarts) {
  std::mt19937 rng(13);
  const char alphabet[] = "ab.-+e0 \n\r\t\v\f";
  for (int round = 0; round < 300; ++round) {
    std::string text(1 + rng() % 16384, 'x');
    const unsigned spaces = 1 + rng() % 12;
    for (char& c : text) c = rng() % 13 < spaces ? alphabet[7 + rng() % 6] : alphabet[rng() % 7];
    if (round % 10 == 0) text[rng() % text.size()] = '\0';
    const std::size_t length = text.size() - rng() % std::min<std::size_t>(text.size(), 70);
    ASSERT_EQ(Index(text, length, 7), Expected(text, length, 7)) << "round " << round;
  }
  std::string dense;
  for (int i = 0; i < 8192; ++i) dense += "a ";
  EXPECT_EQ(Index(dense).size(), 8192u);
  EXPECT_EQ(Index(dense + "a", 16385).size(), 8192u);
}

TEST(TokenStopTest, FindsTheFirstWhitespaceAfterTokensOfAnyLength) {
  for (std::size_t n = 1; n <= 40; ++n) {
    for (const char space : {' ', '\t', '\n', '\v', '\f', '\r'}) {
      std::string text = std::string(n, '7') + space + "x";
      text.append(32, '\0');
      EXPECT_EQ(TokenStop(text.data()), text.data() + n) << n << " " << int(space);
    }
  }
}

}  // namespace
