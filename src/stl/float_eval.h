// How the target evaluates float and double arithmetic, for the steps whose
// every operation must round once to its own type: the facet normal and the
// exact number paths.
//
// Most targets (SSE2, NEON, VFP, VSX, z/Architecture) do that as written,
// and every function here is nothing there. The x87 unit of i386 does not
// (FLT_EVAL_METHOD 2): it keeps intermediates in 80-bit registers, with 64
// significant bits, and rounds them again only where the compiler happens to
// store them. A store after each step is not enough for a double step: the
// result is then rounded twice, to 64 bits and to 53, which now and then
// differs from rounding once. So on x87 a double stretch runs with the
// unit's precision set to double's 53 bits, where each operation rounds once
// as it does elsewhere (the exponent range stays wider, which no double step
// of the normal reaches: products of floats lie between 2^-298 and 2^256),
// and each float result is stored to round it to float. That second rounding
// is exact: a result rounded to 53 bits and then to float's 24 is the result
// rounded once to 24, since 53 >= 2 * 24 + 2.
#pragma once

#include <cfloat>
#include <cstdint>

// Whether each double operation rounds once to double, so that a path that
// relies on one rounding of an exact product or quotient may run.
inline constexpr bool kDoubleRoundsOnce = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

#if FLT_EVAL_METHOD == 2 && defined(__i386__)

// The x87 control word's precision field, and its value for 53 bits.
constexpr std::uint16_t kPrecisionField = 0x0300;
constexpr std::uint16_t kDoublePrecision = 0x0200;

// Sets the x87 precision to double's until EndDoubleStretch; returns what to
// restore. The asm statements order the stretch's loads and stores within
// them, and so its arithmetic, which reads only what it loads.
inline std::uint16_t BeginDoubleStretch() {
  std::uint16_t saved;
  asm volatile("fnstcw %0" : "=m"(saved) : : "memory");
  const std::uint16_t precision = (saved & ~kPrecisionField) | kDoublePrecision;
  asm volatile("fldcw %0" : : "m"(precision) : "memory");
  return saved;
}

inline void EndDoubleStretch(std::uint16_t saved) {
  asm volatile("fldcw %0" : : "m"(saved) : "memory");
}

// x rounded to float, as a store to memory rounds it.
inline float RoundToFloat(float x) {
  volatile float stored = x;
  return stored;
}

#else

inline std::uint16_t BeginDoubleStretch() { return 0; }
inline void EndDoubleStretch(std::uint16_t) {}
inline float RoundToFloat(float x) { return x; }

#endif
