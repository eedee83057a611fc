#include "ascii_number.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace {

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

// digits * 10^scale with the sign, for a scale from -22 to 22: one
// operation rounds, once, when digits is exact in double.
double ScaledExactly(std::uint64_t digits, int scale, bool negative) {
  const double magnitude = static_cast<double>(digits);
  static constexpr double kSigns[] = {1.0, -1.0};
  return (scale < 0 ? magnitude / kPowersOfTen[-scale] : magnitude * kPowersOfTen[scale]) *
         kSigns[negative];
}

}  // namespace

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
  // both exact in double, so one multiplication or division rounds correctly,
  // where it rounds once.
  if (kDoubleRoundsOnce && total <= 19) {
    const int scale = digits == 0 ? 0 : exponent - static_cast<int>(fraction);  // 0 at any scale
    if (digits <= std::uint64_t(1) << 53 && scale >= -22 && scale <= 22) {
      value = ScaledExactly(digits, scale, negative);
      ok = true;
      return p;
    }
  }
  ok = FullConversion(first, p, value);
  return p;
}

bool ScanScientific(const char* start, const char* stop, double& value) {
  // Its value rests on one rounding of an exact quotient or product.
  if (!kDoubleRoundsOnce) return false;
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
  value = ScaledExactly(DigitsValue(w, n), scale, *start == '-');
  return true;
}

bool ScanNumberToken(const char* start, const char* stop, double& value) {
  if (ScanScientific(start, stop, value)) return true;
  bool ok;
  return ScanNumber(start, value, ok) == stop && ok;
}

namespace {

enum ENumberClass : unsigned char { kDigit, kPlusMinus, kDot, kE, kOther };

constexpr ENumberState kNext[kStop][kOther + 1] = {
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

}  // namespace

ENumberState NextNumberState(ENumberState state, char c) { return kNext[state][NumberClass(c)]; }
