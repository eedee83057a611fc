// The number unit at its seam: texts in memory, each scan's stop, outcome and
// bits against the C library's conversion of the same characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ascii_number.h"

namespace {

// A text as the reader holds it: followed by an end (whitespace, or a NUL
// for a gathered number) and the zero padding that makes vector loads safe.
struct SText {
  explicit SText(const std::string& text, char end = ' ') : bytes(text) {
    bytes += end;
    bytes.append(64, '\0');
  }
  const char* start() const { return bytes.data(); }
  std::string bytes;
};

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The library's value of the first n characters of text.
double LibraryValue(const std::string& text, std::size_t n) {
  return std::strtod(text.substr(0, n).c_str(), nullptr);
}

// ScanDefaultScientificPair on the tokens at a and b: whether it takes them,
// and then the bits of each lane's value.
bool DefaultPair(const char* a, const char* b, std::uint64_t& bitsA, std::uint64_t& bitsB) {
  DoublePair magnitude = {0, 0}, multiplier = {0, 0}, divisor = {0, 0};
  if (!ScanDefaultScientificPair(a, b, magnitude, multiplier, divisor)) return false;
  const DoublePair value = magnitude * multiplier / divisor;
  bitsA = Bits(value[0]);
  bitsB = Bits(value[1]);
  return true;
}

struct SNumberCase {
  const char* text;
  std::size_t taken;  // where ScanNumber stops
  bool ok;
};

const SNumberCase kCases[] = {
    {"0", 1, true},
    {"-0", 2, true},
    {"+5", 2, true},
    {".5", 2, true},
    {"5.", 2, true},
    {"-.5e1", 5, true},
    {"1E3", 3, true},
    {"-2.5E-3", 7, true},
    {"000123.4500", 11, true},
    {"1.000000e+00", 12, true},
    {"-0.000000e+00", 13, true},
    {"1.000000e+000", 13, true},
    {"1.000000e-005", 13, true},
    {"+1.5e+05", 8, true},
    {"9.9999999E+022", 14, true},
    {"1.2345678e-15", 13, true},
    {"1.2345678e-16", 13, true},
    {"9.999999e-16", 12, true},
    // Its quotient 1331584 / 10^15 rounded to 64 bits and then to 53 is not
    // the quotient rounded once.
    {"1.331584E-09", 12, true},
    {"-9.999999e-17", 13, true},
    {"1.234567e+28", 12, true},
    {"7.000000e+100", 13, true},
    {"0e999999999999", 14, true},
    {"1e0000000000000000000000001", 27, true},
    {"0.000000000000000000000000000001", 32, true},
    {"123456789012345678901234567890", 30, true},
    {"9007199254740993", 16, true},  // 2^53 + 1: more than the exact path holds
    {"1.7976931348623157e308", 22, true},
    {"4.9406564584124654e-324", 23, true},
    {"1e-310", 6, true},
    {"1.0000000596046447762", 21, true},
    {"1.0outer", 3, true},
    {"0x1p3", 1, true},
    {"1.2x4567e+00", 3, true},
    {"1.500000e+0:", 11, true},
    {"1.000000e,00", 9, false},
    {"1.5e", 4, false},
    {"1.5e+", 5, false},
    {"1.5eouter", 4, false},
    {"e5", 0, false},
    {"+", 1, false},
    {".", 1, false},
    {"-.e5", 2, false},
    {"+-5", 1, false},
    {"inf", 0, false},
    {"nan", 0, false},
    {"1e309", 5, false},
    {"-1e309", 6, false},
    {"1.7976931348623159e308", 22, false},
    {"1e99999999999999999999", 22, false},
    {"1e-400", 6, false},
    {"2.4703282292062327e-324", 23, false},
    {"1e-99999999999999999999", 23, false},
};

TEST(ScanNumberTest, StopsWhereTheGrammarEndsWithTheLibrarysBits) {
  for (const SNumberCase& c : kCases) {
    SCOPED_TRACE(c.text);
    for (const char end : {' ', '\n', '\0'}) {
      const SText text(c.text, end);
      double value = 12345;
      bool ok = !c.ok;
      EXPECT_EQ(ScanNumber(text.start(), value, ok), text.start() + c.taken);
      ASSERT_EQ(ok, c.ok);
      if (ok) {
        EXPECT_EQ(Bits(value), Bits(LibraryValue(c.text, c.taken)));
      }
    }
  }
}

// The state machine for numbers that run across blocks stops where the scan
// does, character for character.
TEST(NextNumberStateTest, StopsWhereScanNumberStops) {
  for (const SNumberCase& c : kCases) {
    const SText text(c.text);
    std::size_t n = 0;
    for (ENumberState state = kStart; (state = NextNumberState(state, text.start()[n])) != kStop;) {
      ++n;
    }
    EXPECT_EQ(n, c.taken) << c.text;
  }
}

// A whole token: the number only when the grammar takes all of it.
TEST(ScanNumberTokenTest, TakesOnlyWholeTokensInAnyForm) {
  for (const SNumberCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const SText text(c.text);
    const char* stop = text.start() + std::strlen(c.text);
    double value = 12345;
    const bool whole = c.ok && c.taken == std::strlen(c.text);
    ASSERT_EQ(ScanNumberToken(text.start(), stop, value), whole);
    if (whole) {
      EXPECT_EQ(Bits(value), Bits(LibraryValue(c.text, c.taken)));
    }
  }
}

// Whether each %e text takes the fast paths, and with the library's bits.
struct SScientificCase {
  const char* text;
  bool scientific;  // ScanScientific takes it
  bool usual;       // ScanDefaultScientificPair takes it
};

const SScientificCase kScientificCases[] = {
    {"1.000000e+00", true, true},
    {"-0.000000e+00", true, true},
    {"+9.999999E-16", true, true},
    {"1.234567e+28", true, true},
    {"1.234567e+29", false, false},  // 10^23 is not exact
    {"1.234567e-16", true, true},
    {"1.331584E-09", true, true},
    {"1.234567e-17", false, false},
    {"1.000000e+000", true, false},
    {"1.5e+05", true, false},
    {"1.2345678e-15", true, false},
    {"1.23456789e+00", false, false},  // nine digits
    {"12.5e+00", false, false},
    {"1.000000e+0000", false, false},
    {"1.000000e+100", false, false},
    {"1.000000e00", false, false},
    {"1.000000e,00", false, false},
    {"1.00000x0e+00", false, false},
    {"1.000000f+00", false, false},
    // The usual form's twelve characters run on into the token.
    {"1.000000e+00\x0e", false, false},
    {"1.000000e+00\x08", false, false},
    {"1.000000e+00\x1f", false, false},
    {"1.000000e+00!", false, false},
};

TEST(ScanScientificTest, TakesTheExportersFormsWithTheLibrarysBits) {
  for (const SScientificCase& c : kScientificCases) {
    SCOPED_TRACE(c.text);
    for (const char end : {' ', '\t', '\n', '\v', '\f', '\r'}) {
      const SText text(c.text, end);
      const char* stop = text.start() + std::strlen(c.text);
      const std::uint64_t want = Bits(std::strtod(c.text, nullptr));
      double value = 12345;
      // Where a double operation rounds more than once, the fast paths
      // leave every number to the library's conversion.
      const bool scientific = c.scientific && kDoubleRoundsOnce;
      ASSERT_EQ(ScanScientific(text.start(), stop, value), scientific);
      if (scientific) {
        EXPECT_EQ(Bits(value), want);
      }
      // Beside a usual number, on either side of it: the pair is taken when
      // both are, each lane with its own number's bits, where the target
      // takes pairs at all.
      const bool usual = c.usual && kScansDefaultScientificPairs;
      const SText one("1.000000e+00");
      const std::uint64_t oneBits = Bits(1.0);
      std::uint64_t bitsA = 0, bitsB = 0;
      ASSERT_EQ(DefaultPair(text.start(), one.start(), bitsA, bitsB), usual);
      if (usual) {
        EXPECT_EQ(bitsA, want);
        EXPECT_EQ(bitsB, oneBits);
      }
      ASSERT_EQ(DefaultPair(one.start(), text.start(), bitsA, bitsB), usual);
      if (usual) {
        EXPECT_EQ(bitsA, oneBits);
        EXPECT_EQ(bitsB, want);
      }
      value = 12345;
      ASSERT_EQ(ScanScientificToken(text.start(), stop, value), scientific || usual);
      if (scientific || usual) {
        EXPECT_EQ(Bits(value), want);
      }
    }
  }
}

// Random values in every %e form and precision, and random digit strings:
// each path that takes a text gives the library's bits, and the paths meant
// for the usual form do take it where its exponent lets them.
TEST(ScanNumberTest, RandomTextsMatchTheLibraryConversion) {
  std::mt19937 rng(3);
  char buf[64];
  std::string before = "1.000000e+00";  // the last text the usual path took
  std::uint64_t beforeBits = Bits(1.0);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::ldexp(static_cast<double>(rng()) - 2147483648.0,
                                static_cast<int>(rng() % 220) - 140);
    const int precision = i % 2 ? 6 : static_cast<int>(rng() % 9);
    std::snprintf(buf, sizeof buf, rng() % 2 ? "%.*e" : "%.*E", precision, v);
    const int exponent = std::atoi(std::strpbrk(buf, "eE") + 1);
    const bool printed = i % 5 != 0;  // else digits of every length, 20 at most
    const std::string s = printed ? std::string(buf)
                                  : std::to_string(rng()) + "." + std::to_string(rng()) + "e" +
                                        std::to_string(static_cast<int>(rng() % 80) - 40);
    SCOPED_TRACE(s);
    const SText text(s);
    const char* stop = text.start() + s.size();
    const std::uint64_t want = Bits(std::strtod(s.c_str(), nullptr));
    double value;
    bool ok;
    ASSERT_EQ(ScanNumber(text.start(), value, ok), stop);
    ASSERT_TRUE(ok);
    ASSERT_EQ(Bits(value), want);
    value = 12345;
    ASSERT_TRUE(ScanNumberToken(text.start(), stop, value));
    ASSERT_EQ(Bits(value), want);
    const int scale = exponent - precision;
    const bool scientific = kDoubleRoundsOnce && printed && precision >= 1 && precision <= 7 &&
                            std::abs(exponent) < 100 && scale >= -22 && scale <= 22;
    value = 12345;
    ASSERT_EQ(ScanScientific(text.start(), stop, value), scientific);
    if (scientific) {
      ASSERT_EQ(Bits(value), want);
    }
    const SText other(before);
    std::uint64_t bitsA = 0, bitsB = 0;
    const bool usual = DefaultPair(other.start(), text.start(), bitsA, bitsB);
    ASSERT_EQ(usual, kScansDefaultScientificPairs && printed && precision == 6 && scale >= -22 &&
                         scale <= 22);
    if (usual) {
      ASSERT_EQ(bitsA, beforeBits);
      ASSERT_EQ(bitsB, want);
      before = s;
      beforeBits = want;
    }
  }
}

}  // namespace
