// The numbers of the ASCII reader: the number grammar scanned from bytes and
// converted to the correctly rounded double, with nothing of the file or the
// stream in it: each scan is a function of the bytes at its pointer alone.
//
// The grammar: an optional sign; digits with an optional full stop and
// fraction, at least one digit in all; an optional exponent of e or E, an
// optional sign and at least one digit. A value outside double's range is no
// number; a subnormal one is kept.
//
// Three ways to a value, fastest first: the %e form at its default precision
// tested and combined in vectors (TestDefaultScientific), any %e form
// taken whole from its token (ScanScientific), the general scan
// (ScanNumber), which leaves what its exact arithmetic cannot round to the
// library's conversion. All three give the same bits. Where a double
// operation does not round once (x87), only the library's conversion runs:
// the other two rest on one rounding of an exact product or quotient.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "float_eval.h"

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline bool IsSign(char c) { return c == '+' || c == '-'; }

// The eight bytes at p as one word, p[0] its lowest byte whatever the host's
// byte order: the word tests and the digit sums below count from there.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) w = __builtin_bswap64(w);
  return w;
}

// Scans the grammar at p; the text must end in a character no number holds.
// Returns where the number stops: the first character that cannot continue
// it. ok tells whether a complete number within double's range was scanned,
// and value then holds it, correctly rounded.
const char* ScanNumber(const char* p, double& value, bool& ok);

// The %e forms exporters write, taken whole from a token [start, stop): an
// optional sign, one digit, a full stop, one to seven digits, e or E, a sign
// and two digits, or three beginning with 0. Its value is found without a
// loop over the characters; false for any other token, which ScanNumber then
// reads. The 16 bytes after its sign must be readable.
bool ScanScientific(const char* start, const char* stop, double& value);

// 10^scale for a scale from -22 to 22, as a multiplier and a divisor, one of
// them 1. A number's value, magnitude * multiplier / divisor, then rounds in
// one of the two operations only, when the magnitude is exact.
inline constexpr double kMultipliers[] = {
    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,   1,
    1,    1,    1,    1,    1,    1,    1,    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr double kDivisors[] = {
    1e22, 1e21, 1e20, 1e19, 1e18, 1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8,
    1e7,  1e6,  1e5,  1e4,  1e3,  1e2,  1e1,  1,    1,    1,    1,    1,    1,    1,   1,
    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,    1,   1};

// Two doubles, in one vector where the target has them, so that the
// operations on a pair of numbers' parts are made together, lane by lane
// exactly as on each double alone.
typedef double DoublePair __attribute__((vector_size(16)));

// The %e form at its default precision is tested and combined in vectors
// where the target has SSE2 and rounds each double operation once; elsewhere
// its numbers take the portable paths. The one choice between the two.
#if defined(__SSE2__) && FLT_EVAL_METHOD == 0
#include <emmintrin.h>

inline constexpr bool kScansDefaultScientificPairs = true;

// The test of the %e form at its default precision, d.dddddde+dd after an
// optional sign: what most exporters write. Its twelve characters are tested
// in one vector; false for any other token. The token at start ends in
// whitespace, and the 16 bytes after its sign are readable. digits gets its
// bytes less '0', for DefaultDigitsValues; multiplier, with the sign, and
// divisor are the power of ten of its value.
inline __attribute__((always_inline)) bool TestDefaultScientific(const char* start,
                                                                 __m128i& digits,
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
  // The exponent's sign follows no pattern a branch predictor could learn.
  const int negate = -(p[9] == '-');
  const int exponent = (p[10] - '0') * 10 + (p[11] - '0');
  const int scale = ((exponent ^ negate) - negate) - 6;
  if (scale < -22 || scale > 22) return false;
  static constexpr double kSigns[] = {1.0, -1.0};
  digits = _mm_sub_epi8(text, _mm_set1_epi8('0'));
  multiplier = kMultipliers[scale + 22] * kSigns[*start == '-'];
  divisor = kDivisors[scale + 22];
  return true;
}

// The values of the seven digits of two numbers of the default %e form, from
// their digits as TestDefaultScientific leaves them: both numbers at once,
// each exact. The eight bytes of each, the full stop's weighted 0, become
// 16-bit lanes, summed in pairs, in fours and in all.
inline __attribute__((always_inline)) DoublePair DefaultDigitsValues(__m128i a, __m128i b) {
  const __m128i both = _mm_unpacklo_epi64(a, b);
  const __m128i weights = _mm_setr_epi16(1, 0, 10, 1, 10, 1, 10, 1);
  const __m128i pairsA = _mm_madd_epi16(_mm_unpacklo_epi8(both, _mm_setzero_si128()), weights);
  const __m128i pairsB = _mm_madd_epi16(_mm_unpackhi_epi8(both, _mm_setzero_si128()), weights);
  const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairsA, pairsB),
                                       _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  const __m128i all = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                     _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
  return reinterpret_cast<DoublePair>(_mm_cvtepi32_pd(all));
}

// Two tokens, at a and at b, as numbers of the default %e form, or false when
// either is not one. Their values are left as the three parts of magnitude *
// multiplier / divisor, lane by lane, so that the divisions of several
// numbers can be made together; seven digits and a power of ten are exact,
// so that one operation rounds. Inline here: it is the hot path of the facet
// reads.
inline __attribute__((always_inline)) bool ScanDefaultScientificPair(const char* a, const char* b,
                                                                     DoublePair& magnitude,
                                                                     DoublePair& multiplier,
                                                                     DoublePair& divisor) {
  __m128i digitsA, digitsB;
  double multiplierA, divisorA, multiplierB, divisorB;
  if (!TestDefaultScientific(a, digitsA, multiplierA, divisorA) ||
      !TestDefaultScientific(b, digitsB, multiplierB, divisorB)) {
    return false;
  }
  magnitude = DefaultDigitsValues(digitsA, digitsB);
  multiplier = DoublePair{multiplierA, multiplierB};
  divisor = DoublePair{divisorA, divisorB};
  return true;
}

// The token [start, stop), which ends in whitespace, as a number in one of
// the %e forms, or false.
inline bool ScanScientificToken(const char* start, const char* stop, double& value) {
  __m128i digits;
  double multiplier, divisor;
  if (TestDefaultScientific(start, digits, multiplier, divisor)) {
    value = DefaultDigitsValues(digits, digits)[0] * multiplier / divisor;
    return true;
  }
  return ScanScientific(start, stop, value);
}
#else
// Without the vectors the pair is never taken at once: each number is
// scanned on its own.
inline constexpr bool kScansDefaultScientificPairs = false;

inline bool ScanDefaultScientificPair(const char*, const char*, DoublePair&, DoublePair&,
                                      DoublePair&) {
  return false;
}

inline bool ScanScientificToken(const char* start, const char* stop, double& value) {
  return ScanScientific(start, stop, value);
}
#endif

// The number that is the whole of the token [start, stop), which ends in
// whitespace, in any form, or false. Kept out of line: the facet reads take
// the usual form in pairs, and call it for the rest, so it begins with the
// %e forms' whole-token scan, not the usual form's vector test.
__attribute__((noinline)) bool ScanNumberToken(const char* start, const char* stop,
                                               double& value);

// The grammar as a state machine over one character at a time, for a number
// that runs across blocks of the file.
enum ENumberState : unsigned char {
  kStart, kSign, kInt, kLeadDot, kFrac, kExp, kExpSign, kExpDigits, kStop
};

// The state after c; kStop when c cannot continue the number.
ENumberState NextNumberState(ENumberState state, char c);
