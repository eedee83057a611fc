#include "ascii_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console_text.h"
#include "platform.h"

namespace {

// str holds at most this many characters and a NUL.
constexpr std::size_t kMaxText = 255;

// Zero bytes after the end of a block: the first stops every scan, so scans
// test for the end of the block only where they stop, and the rest let a scan
// load whole words and vectors near the end.
constexpr std::size_t kPadding = 64;

// The index covers this many bytes ahead at a time.
constexpr std::size_t kIndexWindow = 16384;

// The file as the three reads see it: the block of fin's bytes being scanned,
// and the stream's good state as those reads define it.
//
// Beside the byte-by-byte reads runs an index of the whitespace-separated
// tokens ahead of pos, found in bulk: the offset in the block of each
// token's first byte. A read that finds its token there takes it whole. Only
// tokens that end within the window and hold no NUL byte are indexed; every
// other read goes byte by byte.
struct SInput {
  std::ifstream fin;
  std::unique_ptr<char[]> block;  // blockSize bytes and the padding
  std::size_t blockSize = 0;
  const char* pos = nullptr;
  const char* end = nullptr;
  bool lastBlock = false;  // fin has nothing after the current block
  bool good = true;
  std::string number;  // a number that runs across blocks, gathered
  std::unique_ptr<std::uint32_t[]> tokenStart;
  std::size_t tokenCount = 0;
  std::size_t nextToken = 0;
};

// Moves on to the next block once the current one is used up; false at the
// end of the file. A read error ends the file like a short read does.
bool Refill(SInput& in) {
  if (in.lastBlock) return false;
  char* block = in.block.get();
  in.fin.read(block, static_cast<std::streamsize>(in.blockSize));
  const auto n = static_cast<std::size_t>(in.fin.gcount());
  std::memset(block + n, 0, kPadding);
  in.lastBlock = n < in.blockSize;
  in.pos = block;
  in.end = block + n;
  in.tokenCount = in.nextToken = 0;
  return n > 0;
}

// The classic locale's whitespace: space, \t, \n, \v, \f and \r.
bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// What ends a word.
bool IsDelimiter(char c) { return IsSpace(c) || c == '\0'; }

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

bool IsSign(char c) { return c == '+' || c == '-'; }

#if defined(__SSE2__)
// Bit i is set when byte i of the 16 at p is whitespace.
unsigned SpaceMask16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // \t to \r: bytes that, less 9, are at most 4 as unsigned values.
  const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(4)), x);
  const __m128i space = _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
  return static_cast<unsigned>(_mm_movemask_epi8(space));
}
#endif

// Bit i is set when byte i of the 64 at p is whitespace.
inline __attribute__((always_inline)) std::uint64_t SpaceMask(const char* p) {
#if defined(__SSE2__)
  return std::uint64_t(SpaceMask16(p)) | std::uint64_t(SpaceMask16(p + 16)) << 16 |
         std::uint64_t(SpaceMask16(p + 32)) << 32 | std::uint64_t(SpaceMask16(p + 48)) << 48;
#else
  std::uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= std::uint64_t(IsSpace(p[i])) << i;
  return mask;
#endif
}

// The number of set bits, without relying on an instruction for it.
unsigned CountBits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// How many offsets Flatten may write past the ones it adds.
constexpr std::size_t kFlattenSlack = 8;

// Appends base plus the place of each set bit of bits to out. The first
// eight are written whether or not there are that many, so that the usual
// chunk of a few tokens costs no branch that depends on the text.
inline __attribute__((always_inline)) void Flatten(std::uint32_t*& out, std::uint32_t base,
                                                    std::uint64_t bits) {
  const unsigned count = CountBits(bits);
  constexpr std::uint64_t kLast = std::uint64_t(1) << 63;  // keeps an empty mask countable
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kFlattenSlack; ++i) {
    out[i] = base + static_cast<std::uint32_t>(__builtin_ctzll(bits | kLast));
    bits &= bits - 1;
  }
  for (std::size_t i = kFlattenSlack; bits; ++i, bits &= bits - 1) {
    out[i] = base + static_cast<std::uint32_t>(__builtin_ctzll(bits));
  }
  out += count;
}

// Indexes the tokens from pos on that end before the window's limit, the
// block's end or the first NUL byte, whichever comes first. A token may
// begin right at pos, even when pos is inside a run of word characters: the
// next read starts there as well.
void IndexTokens(SInput& in) {
  const char* block = in.block.get();
  std::size_t limit = std::min(static_cast<std::size_t>(in.end - in.pos), kIndexWindow);
  if (const void* nul = std::memchr(in.pos, '\0', limit)) {
    limit = static_cast<std::size_t>(static_cast<const char*>(nul) - in.pos);
  }
  std::uint32_t* starts = in.tokenStart.get();
  auto offset = static_cast<std::uint32_t>(in.pos - block);
  std::uint64_t before = 1;  // whether the byte before the chunk is whitespace
  std::size_t at = 0;
  for (; at + 64 <= limit; at += 64, offset += 64) {
    const std::uint64_t space = SpaceMask(in.pos + at);
    Flatten(starts, offset, ~space & (space << 1 | before));
    before = space >> 63;
  }
  if (at < limit) {
    const std::uint64_t within = (std::uint64_t(1) << (limit - at)) - 1;
    const std::uint64_t space = SpaceMask(in.pos + at);
    Flatten(starts, offset, ~space & (space << 1 | before) & within);
  }
  in.tokenCount = static_cast<std::size_t>(starts - in.tokenStart.get());
  // A last token without its whitespace is left out.
  if (limit > 0 && !IsSpace(in.pos[limit - 1])) --in.tokenCount;
  in.nextToken = 0;
}

// Where the token at p ends: its first whitespace byte. An indexed token
// has one before the end of the block.
const char* TokenStop(const char* p) {
#if defined(__SSE2__)
  for (;; p += 16) {
    if (const unsigned mask = SpaceMask16(p)) return p + __builtin_ctz(mask);
  }
#else
  while (!IsSpace(*p)) ++p;
  return p;
#endif
}

// The next token in the index, indexing what lies ahead once the index is
// used up; false when there is none.
bool IndexedToken(SInput& in, const char*& start, const char*& stop) {
  if (in.nextToken == in.tokenCount) IndexTokens(in);
  if (in.nextToken == in.tokenCount) return false;
  start = in.block.get() + in.tokenStart[in.nextToken];
  stop = TokenStop(start);
  return true;
}

// Skips whitespace; false when the file ends first.
bool SkipSpace(SInput& in) {
  for (;;) {
    while (IsSpace(*in.pos)) ++in.pos;
    if (in.pos < in.end) return true;
    if (!Refill(in)) return false;
  }
}

// Takes the characters up to the next line feed, which is consumed and not
// stored. The end of the file before a line feed, or a 256th character, fails.
void ReadLine(SInput& in, char* str) {
  std::size_t n = 0;
  for (;;) {
    if (in.pos == in.end && !Refill(in)) {
      in.good = false;
      break;
    }
    const char c = *in.pos;
    if (c == '\n') {
      ++in.pos;
      break;
    }
    if (n == kMaxText) {
      in.good = false;
      break;
    }
    str[n++] = c;
    ++in.pos;
  }
  str[n] = '\0';
}

// Takes the next word: up to whitespace, a NUL byte or the end of the file,
// and at most 255 characters (a longer word goes on as the next word). Fails
// when there is no word, and when the word meets the end of the file.
void ReadWord(SInput& in, char* str) {
  const char* start;
  const char* stop;
  if (in.good && IndexedToken(in, start, stop)) {
    // Short words, the usual keywords, move as one fixed-size copy; the
    // padding makes the bytes past a word near the block's end readable.
    const std::size_t n = std::min(static_cast<std::size_t>(stop - start), kMaxText);
    if (n < 16) {
      std::memcpy(str, start, 16);
    } else {
      std::memcpy(str, start, n);
    }
    str[n] = '\0';
    in.pos = start + n;
    if (in.pos == stop) {
      ++in.nextToken;
    } else {
      in.tokenStart[in.nextToken] += kMaxText;  // the rest is the next word
    }
    return;
  }
  std::size_t n = 0;
  if (in.good && (!SkipSpace(in) || *in.pos == '\0')) in.good = false;
  while (in.good) {
    const char* p = in.pos;
    const char* limit = p + std::min(kMaxText - n, static_cast<std::size_t>(in.end - p));
    while (p < limit && !IsDelimiter(*p)) ++p;
    std::memcpy(str + n, in.pos, static_cast<std::size_t>(p - in.pos));
    n += static_cast<std::size_t>(p - in.pos);
    in.pos = p;
    if (p < in.end && (n == kMaxText || IsDelimiter(*p))) break;
    if (!Refill(in)) {
      in.good = false;
      break;
    }
  }
  str[n] = '\0';
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Beyond this, an exponent's digits only decide overflow or underflow, which
// the full conversion does.
constexpr int kExponentCap = 1000000;

// The library's conversion, correctly rounded for any length of text. It
// keeps subnormal values and reports overflow and underflow to zero as out of
// range. Kept out of line: it is rare, and the scan around it is hot.
__attribute__((noinline)) bool FullConversion(const char* first, const char* last,
                                              double& value) {
  return std::from_chars(first + (*first == '+'), last, value).ec == std::errc();
}

// Takes the digits at p into digits; returns how many there were.
std::size_t TakeDigits(const char*& p, std::uint64_t& digits) {
  const char* start = p;
  for (unsigned d; (d = static_cast<unsigned char>(*p - '0')) < 10; ++p) digits = digits * 10 + d;
  return static_cast<std::size_t>(p - start);
}

// Scans the number grammar at p: an optional sign; digits with an optional
// full stop and fraction, at least one digit in all; an optional exponent of
// e or E, an optional sign and at least one digit. The text must end in a
// character no number holds. Returns where the number stops: the first
// character that cannot continue it. ok tells whether a complete number
// within double's range was scanned, and value then holds it, correctly
// rounded.
const char* ScanNumber(const char* p, double& value, bool& ok) {
  ok = false;
  const char* first = p;
  // Signs are taken without a branch: they follow no pattern a branch
  // predictor could learn.
  const bool negative = *p == '-';
  p += IsSign(*p);

  // Nineteen digits fit the accumulator; longer runs go to the library.
  std::uint64_t digits = 0;
  std::size_t total = TakeDigits(p, digits);
  std::size_t fraction = 0;
  if (*p == '.') {
    ++p;
    fraction = TakeDigits(p, digits);
    total += fraction;
  }
  if (total == 0) return p;

  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    ++p;
    const int negativeExponent = -(*p == '-');
    p += IsSign(*p);
    if (!IsDigit(*p)) return p;
    for (unsigned d; (d = static_cast<unsigned char>(*p - '0')) < 10; ++p) {
      exponent = std::min(exponent * 10 + static_cast<int>(d), kExponentCap);
    }
    exponent = (exponent ^ negativeExponent) - negativeExponent;
  }

  // A significand of at most 2^53 and a power of ten of at most 10^22 are
  // both exact in double, so one multiplication or division rounds correctly.
  if (total <= 19) {
    const int scale = exponent - static_cast<int>(fraction);
    if (digits == 0 || (digits <= std::uint64_t(1) << 53 && scale >= -22 && scale <= 22)) {
      double magnitude = static_cast<double>(digits);
      if (digits != 0) {
        magnitude = scale < 0 ? magnitude / kPowersOfTen[-scale] : magnitude * kPowersOfTen[scale];
      }
      static constexpr double kSigns[] = {1.0, -1.0};
      value = magnitude * kSigns[negative];
      ok = true;
      return p;
    }
  }
  ok = FullConversion(first, p, value);
  return p;
}

std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// 0x80 in each byte of w that is not a digit (each byte tested on its own:
// no carry crosses from one byte to the next).
std::uint64_t NonDigitBytes(std::uint64_t w) {
  const std::uint64_t low = w & 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t digits =
      (low + 0x5050505050505050ull) & ~(low + 0x4646464646464646ull) & ~w;  // 0x30 to 0x39
  return ~digits & 0x8080808080808080ull;
}

// The value of the digits in the first n (1 to 8) bytes of w, in file order.
std::uint64_t DigitsValue(std::uint64_t w, unsigned n) {
  std::uint64_t v = (w - 0x3030303030303030ull) << (8 * (8 - n));
  v = v * 10 + (v >> 8);  // pairs
  return ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
          ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >> 32;
}

// The form exporters write with %e, taken whole from a token [start, stop):
// an optional sign, one digit, a full stop, one to seven digits, e or E, a
// sign and two digits, or three beginning with 0. Its value is found without
// a loop over the characters; false for any other token, which ScanNumber
// then reads.
bool ScanScientific(const char* start, const char* stop, double& value) {
  if (stop - start < 7) return false;  // the shortest is 0.0e+00
  const char* p = start + IsSign(*start);
  unsigned exponentDigits;
  if (IsSign(stop[-3]) && (stop[-4] | 0x20) == 'e') {
    exponentDigits = 2;
  } else if (IsSign(stop[-4]) && (stop[-5] | 0x20) == 'e' && stop[-3] == '0') {
    exponentDigits = 3;
  } else {
    return false;
  }
  const std::size_t length = static_cast<std::size_t>(stop - p);
  if (length < 5 + exponentDigits || length > 11 + exponentDigits || p[1] != '.' ||
      !IsDigit(stop[-1]) || !IsDigit(stop[-2])) {
    return false;
  }
  // The leading digit and the fraction, with the full stop squeezed out.
  const unsigned n = static_cast<unsigned>(length - 3 - exponentDigits);
  const std::uint64_t w = (Load8(p) & 0xFF) | (Load8(p + 1) & ~std::uint64_t(0xFF));
  const std::uint64_t mask = n == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
  if (NonDigitBytes(w) & mask) return false;

  int exponent = (stop[-2] - '0') * 10 + (stop[-1] - '0');
  const int negativeExponent = -(*(stop - exponentDigits - 1) == '-');
  exponent = (exponent ^ negativeExponent) - negativeExponent;
  const int scale = exponent - static_cast<int>(n - 1);
  if (scale < -22 || scale > 22) return false;
  // At most eight digits: exact, and so is the power of ten.
  const double magnitude = static_cast<double>(DigitsValue(w, n));
  static constexpr double kSigns[] = {1.0, -1.0};
  value = (scale < 0 ? magnitude / kPowersOfTen[-scale] : magnitude * kPowersOfTen[scale]) *
          kSigns[*start == '-'];
  return true;
}

// 10^scale for a scale from -22 to 22, as a multiplier and a divisor, one of
// them 1. A number's value, magnitude * multiplier / divisor, then rounds in
// one of the two operations only, when the magnitude is exact.
constexpr double kMultipliers[] = {1,    1,    1,    1,    1,    1,    1,    1,    1,
                                   1,    1,    1,    1,    1,    1,    1,    1,    1,
                                   1,    1,    1,    1,    1e0,  1e1,  1e2,  1e3,  1e4,
                                   1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                   1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kDivisors[] = {1e22, 1e21, 1e20, 1e19, 1e18, 1e17, 1e16, 1e15, 1e14,
                                1e13, 1e12, 1e11, 1e10, 1e9,  1e8,  1e7,  1e6,  1e5,
                                1e4,  1e3,  1e2,  1e1,  1,    1,    1,    1,    1,
                                1,    1,    1,    1,    1,    1,    1,    1,    1,
                                1,    1,    1,    1,    1,    1,    1,    1,    1};

#if defined(__SSE2__)
// The %e form at its default precision, d.dddddde+dd after an optional
// sign: what most exporters write. Its twelve characters are tested and
// their digits combined in one vector; false for any other token. The token
// at start ends in whitespace. Its value is left as the three parts of
// magnitude * multiplier / divisor, the sign in the multiplier, so that the
// divisions of several numbers can be made together.
inline __attribute__((always_inline)) bool ScanDefaultScientific(const char* start,
                                                                 double& magnitude,
                                                                 double& multiplier,
                                                                 double& divisor) {
  const char* p = start + IsSign(*start);
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Each of the thirteen bytes, the whitespace after the twelve included,
  // tested at once: a byte is in its place's range when, less the range's
  // first value, it is at most the range's width. The e is tested with its
  // case folded; the exponent's sign range, + to -, holds a comma, which a
  // second test rules out, and a space after the twelve is tested apart from
  // \t to \r. A test of each byte, not a branch on it: whether a row's number
  // ends in a space or a line feed follows no pattern a predictor learns.
  constexpr char D = '0', W = 9;  // digits
  const __m128i folded = _mm_or_si128(text, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0,
                                                          0, 0, 0, 0));
  const __m128i offset = _mm_sub_epi8(
      folded, _mm_setr_epi8(D, '.', D, D, D, D, D, D, 'e', '+', D, D, '\t', 0, 0, 0));
  const __m128i width = _mm_setr_epi8(W, 0, W, W, W, W, W, W, 0, 2, W, W, 4, -1, -1, -1);
  const __m128i inRange = _mm_cmpeq_epi8(_mm_min_epu8(offset, width), offset);
  // Elsewhere these two hold bytes whose match changes nothing: one already
  // in its place's range, or one out of it.
  const __m128i space = _mm_cmpeq_epi8(
      text, _mm_setr_epi8(D, '.', D, D, D, D, D, D, 'e', '+', D, D, ' ', 0, 0, 0));
  const __m128i comma = _mm_cmpeq_epi8(
      text, _mm_setr_epi8('x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', ',', 'x', 'x', 'x', 1, 1, 1));
  if (_mm_movemask_epi8(_mm_andnot_si128(comma, _mm_or_si128(inRange, space))) != 0xFFFF) {
    return false;
  }
  const __m128i values = _mm_sub_epi8(text, _mm_set1_epi8('0'));
  // The exponent's sign follows no pattern a branch predictor could learn.
  const int negate = -(p[9] == '-');
  const int exponent = (p[10] - '0') * 10 + (p[11] - '0');
  const int scale = ((exponent ^ negate) - negate) - 6;
  if (scale < -22 || scale > 22) return false;

  // The seven digits as 16-bit lanes, the full stop's lane weighted 0, then
  // summed in pairs, in fours and in all.
  const __m128i lanes = _mm_unpacklo_epi8(values, _mm_setzero_si128());
  const __m128i pairs = _mm_madd_epi16(lanes, _mm_setr_epi16(1, 0, 10, 1, 10, 1, 10, 1));
  const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs),
                                       _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  const __m128i all = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                     _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
  // Seven digits and the power of ten are exact: one operation rounds.
  static constexpr double kSigns[] = {1.0, -1.0};
  magnitude = _mm_cvtsd_f64(_mm_cvtepi32_pd(all));
  multiplier = kMultipliers[scale + 22] * kSigns[*start == '-'];
  divisor = kDivisors[scale + 22];
  return true;
}
#endif

// The number that is the whole of the token [start, stop), in any form but
// the default %e one, or false.
__attribute__((noinline)) bool ScanOtherNumberToken(const char* start, const char* stop,
                                                    double& value) {
  if (ScanScientific(start, stop, value)) return true;
  bool ok;
  return ScanNumber(start, value, ok) == stop && ok;
}

// The token [start, stop) as a number in one of the %e forms, or false.
bool ScanScientificToken(const char* start, const char* stop, double& value) {
#if defined(__SSE2__)
  double magnitude, multiplier, divisor;
  if (ScanDefaultScientific(start, magnitude, multiplier, divisor)) {
    value = magnitude * multiplier / divisor;
    return true;
  }
#endif
  return ScanScientific(start, stop, value);
}

// The same grammar as a state machine over one character at a time, for a
// number that runs across blocks.
enum ENumberState : unsigned char {
  kStart, kSign, kInt, kLeadDot, kFrac, kExp, kExpSign, kExpDigits, kStop
};
enum ENumberClass : unsigned char { kDigit, kPlusMinus, kDot, kE, kOther };

constexpr unsigned char kNext[kStop][kOther + 1] = {
    // digit      sign       dot        e or E  other
    {kInt,       kSign,     kLeadDot,  kStop,  kStop},  // kStart
    {kInt,       kStop,     kLeadDot,  kStop,  kStop},  // kSign
    {kInt,       kStop,     kFrac,     kExp,   kStop},  // kInt
    {kFrac,      kStop,     kStop,     kStop,  kStop},  // kLeadDot
    {kFrac,      kStop,     kStop,     kExp,   kStop},  // kFrac
    {kExpDigits, kExpSign,  kStop,     kStop,  kStop},  // kExp
    {kExpDigits, kStop,     kStop,     kStop,  kStop},  // kExpSign
    {kExpDigits, kStop,     kStop,     kStop,  kStop},  // kExpDigits
};

ENumberClass NumberClass(char c) {
  if (IsDigit(c)) return kDigit;
  if (IsSign(c)) return kPlusMinus;
  if (c == '.') return kDot;
  if (c == 'e' || c == 'E') return kE;
  return kOther;
}

// A number that reaches the end of the block: its characters are gathered
// into in.number across blocks. False when the file ends first.
bool GatherNumber(SInput& in) {
  in.number.clear();
  unsigned char state = kStart;
  for (;;) {
    for (; in.pos < in.end; ++in.pos) {
      state = kNext[state][NumberClass(*in.pos)];
      if (state == kStop) return true;
      in.number += *in.pos;
    }
    if (!Refill(in)) return false;
  }
}

// Takes a number, converted to double and narrowed to float. Fails when no
// number can be formed, when its value lies outside double's range, and when
// the end of the file is met, even right after a complete number. The
// character that ends the number stays for the next read.
void ReadNumber(SInput& in, float& number) {
  if (!in.good) return;
  double value;
  bool ok;
  const char* start;
  const char* stop;
  if (IndexedToken(in, start, stop)) {
    // The token ends in whitespace, so the number ends within it; what it
    // leaves of the token is the next token.
    ok = ScanScientificToken(start, stop, value);
    in.pos = ok ? stop : ScanNumber(start, value, ok);
    if (in.pos == stop) {
      ++in.nextToken;
    } else {
      in.tokenStart[in.nextToken] = static_cast<std::uint32_t>(in.pos - in.block.get());
    }
  } else if (!SkipSpace(in)) {
    ok = false;
  } else if ((stop = ScanNumber(in.pos, value, ok)) < in.end) {
    in.pos = stop;
  } else if (GatherNumber(in)) {
    ScanNumber(in.number.c_str(), value, ok);
  } else {
    ok = false;
  }
  if (!ok) {
    in.good = false;
    return;
  }
  number = static_cast<float>(value);
}

// Three numbers in a row; the caller tests the stream once, after the third.
void ReadRow(SInput& in, SVector3& v) {
  ReadNumber(in, v.x);
  ReadNumber(in, v.y);
  ReadNumber(in, v.z);
}

void Expect(const SInput& in, const char* message) {
  if (!in.good) throw LoadError(message);
}

// A facet from its second word to its third vertex.
STriangle ReadFacetVertices(SInput& in, char* str) {
  STriangle tri;
  ReadWord(in, str);
  Expect(in, kMsgNoNormal);
  ReadRow(in, tri.normal);
  Expect(in, kMsgBadNormal);
  ReadWord(in, str);
  Expect(in, kMsgNoOuter);
  ReadWord(in, str);
  Expect(in, kMsgNoLoop);
  ReadWord(in, str);
  Expect(in, kMsgNoVertex);
  ReadRow(in, tri.vertex1);
  Expect(in, kMsgBadVertex1);
  ReadWord(in, str);
  Expect(in, kMsgNoVertex);
  ReadRow(in, tri.vertex2);
  Expect(in, kMsgBadVertex2);
  ReadWord(in, str);
  Expect(in, kMsgNoVertex);
  ReadRow(in, tri.vertex3);
  Expect(in, kMsgBadVertex3);
  return tri;
}

// A facet's 21 tokens: where its words and its twelve numbers stand, the
// numbers row by row.
constexpr std::size_t kFacetTokens = 21;
constexpr std::size_t kWordPlaces[] = {0, 1, 5, 6, 7, 11, 15, 19, 20};
constexpr std::size_t kNumberPlaces[] = {2, 3, 4, 8, 9, 10, 12, 13, 14, 16, 17, 18};

// A whole facet from the index in one step, when the index holds all its
// tokens, its first word does not begin with "endsolid", every word is read
// whole and every number is a whole token: each of its reads would then
// succeed, and the words, never compared, need not be copied. Otherwise
// false, with nothing taken.
bool ReadIndexedFacet(SInput& in, STriangle& tri) {
  if (in.nextToken + kFacetTokens > in.tokenCount) return false;
  const char* block = in.block.get();
  const std::uint32_t* start = &in.tokenStart[in.nextToken];
  // Eight bytes from a shorter word take in the whitespace after it.
  if (Load8(block + start[0]) == Load8("endsolid")) return false;
  // Each word is shorter than the distance from its start to the next
  // token's, and the last one ends at stop: when an OR of those lengths is at
  // most 255, so is each, and every word is one word read.
  const char* last = block + start[kFacetTokens - 1];
  const char* stop = TokenStop(last);
  auto bound = static_cast<std::uint32_t>(stop - last);
#pragma GCC unroll 8
  for (std::size_t i = 0; i + 1 < std::size(kWordPlaces); ++i) {
    bound |= start[kWordPlaces[i] + 1] - start[kWordPlaces[i]];
  }
  if (bound > kMaxText) return false;
  // The twelve numbers as parts first, then their values together: a
  // division waits for the one before it, and two in a vector wait once.
  double magnitudes[12], multipliers[12], divisors[12];
#pragma GCC unroll 12
  for (std::size_t i = 0; i < 12; ++i) {
    const char* number = block + start[kNumberPlaces[i]];
#if defined(__SSE2__)
    if (ScanDefaultScientific(number, magnitudes[i], multipliers[i], divisors[i])) continue;
#endif
    if (!ScanOtherNumberToken(number, TokenStop(number), magnitudes[i])) return false;
    multipliers[i] = divisors[i] = 1;
  }
  float values[12];
  for (std::size_t i = 0; i < 12; ++i) {
    values[i] = static_cast<float>(magnitudes[i] * multipliers[i] / divisors[i]);
  }
  SVector3* rows[] = {&tri.normal, &tri.vertex1, &tri.vertex2, &tri.vertex3};
  for (std::size_t row = 0; row < 4; ++row) {
    *rows[row] = {values[3 * row], values[3 * row + 1], values[3 * row + 2]};
  }
  in.pos = stop;
  in.nextToken += kFacetTokens;
  return true;
}

// triLst: the complete facets read so far, in file order, in chunks of a
// fixed size, so that growing never moves what is already there. A chunk is
// three huge pages exactly and starts on one, so that none of it is left to
// 4 KiB pages.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kChunkSize = 3 * kHugePage / sizeof(STriangle);
static_assert(kChunkSize * sizeof(STriangle) == 3 * kHugePage, "a chunk fills its pages");

struct SChunkRelease {
  void operator()(STriangle* chunk) const { ::operator delete(chunk, std::align_val_t(kHugePage)); }
};

std::unique_ptr<STriangle[], SChunkRelease> NewChunk() {
  std::unique_ptr<STriangle[], SChunkRelease> chunk(static_cast<STriangle*>(
      ::operator new(kChunkSize * sizeof(STriangle), std::align_val_t(kHugePage))));
  std::uninitialized_default_construct_n(chunk.get(), kChunkSize);  // writes nothing
  AdviseHugePages(chunk.get(), kChunkSize * sizeof(STriangle));
  return chunk;
}

struct STriangleList {
  std::vector<std::unique_ptr<STriangle[], SChunkRelease>> chunks;
  std::size_t size = 0;
};

void Append(STriangleList& triLst, const STriangle& tri) {
  if (triLst.size % kChunkSize == 0) {
    // The count is a signed 32-bit value; more facets than it holds are
    // treated like memory that cannot be had.
    if (triLst.size == std::size_t(std::numeric_limits<std::int32_t>::max())) {
      throw std::bad_alloc();
    }
    triLst.chunks.push_back(NewChunk());
  }
  triLst.chunks.back()[triLst.size % kChunkSize] = tri;
  ++triLst.size;
}

// The list moved into one array of exactly its size. Each chunk is released
// as soon as it is copied: the memory it gives back is then at hand for the
// pages of the array still to be written, which is cheaper than memory the
// process has never touched.
STriangle* ToArray(STriangleList& triLst) {
  STriangle* result = new STriangle[triLst.size];
  AdviseHugePages(result, triLst.size * sizeof(STriangle));
  for (std::size_t i = 0; i < triLst.chunks.size(); ++i) {
    const std::size_t n = std::min(kChunkSize, triLst.size - i * kChunkSize);
    std::copy(triLst.chunks[i].get(), triLst.chunks[i].get() + n, result + i * kChunkSize);
    triLst.chunks[i].reset();
  }
  triLst.chunks.clear();
  triLst.size = 0;
  return result;
}

// Reads one facet, from its first word to its last, and appends it to
// triLst; false, with nothing appended, at the word that ends the list.
bool ReadFacet(SInput& in, char* str, STriangleList& triLst) {
  STriangle tri;
  if (ReadIndexedFacet(in, tri)) {
    ComputeFacetNormal(tri);
    Append(triLst, tri);
    return true;
  }
  ReadWord(in, str);
  if (std::strncmp(str, "endsolid", 8) == 0) return false;
  tri = ReadFacetVertices(in, str);
  ComputeFacetNormal(tri);
  Append(triLst, tri);
  ReadWord(in, str);
  Expect(in, kMsgNoEndloop);
  ReadWord(in, str);
  Expect(in, kMsgNoEndfacet);
  return true;
}

}  // namespace

STriangle* LoadAsciiSTLInBlocks(const char* fileName, std::int32_t* count,
                                std::size_t blockSize) {
  try {
    if (!fileName) throw LoadError(kMsgBadArgument);

    SInput in;
    in.fin.open(fileName, std::ios::in | std::ios::binary);
    if (!in.fin.good() || IsDirectory(fileName)) throw LoadError(kMsgCannotOpen);
    in.block.reset(new char[blockSize + kPadding]);
    std::memset(in.block.get(), 0, kPadding);  // the empty block before the first read
    in.blockSize = blockSize;
    in.pos = in.end = in.block.get();
    in.tokenStart.reset(new std::uint32_t[kIndexWindow / 2 + 1 + kFlattenSlack]);

    char str[kMaxText + 1];
    ReadLine(in, str);
    Expect(in, kMsgNoContent);
    if (std::strncmp(str, "solid", 5) != 0) throw LoadError(kMsgNoSolid);

    STriangleList triLst;
    while (ReadFacet(in, str, triLst)) {
    }

    in.fin.clear();
    in.fin.close();
    *count = static_cast<std::int32_t>(triLst.size);
    return *count > 0 ? ToArray(triLst) : nullptr;
  } catch (const LoadError& error) {
    ReportLoadFailure(error, count);
  } catch (const std::bad_alloc&) {
    ReportLoadFailure(LoadError(kMsgOutOfMemory), count);
  }
  return nullptr;
}

STriangle* LoadAsciiSTL(const char* fileName, std::int32_t* count) {
  return LoadAsciiSTLInBlocks(fileName, count, kAsciiBlockSize);
}
