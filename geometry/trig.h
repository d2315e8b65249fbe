// Sine and cosine of our own, correctly rounded to the nearest double, so that
// the model's rotations have the same bits on every platform and compiler.
#pragma once

// Both functions return the double nearest to the exact value for every finite
// argument whose magnitude is below 2^26 (every step the model can take), and
// for larger finite arguments too, through the exact reduction of the slow path.
// An infinite or NaN argument gives NaN. Only IEEE double operations in the
// build's rounding (no contraction, no x87) and exact integer arithmetic are
// used, never the host's math library.
void SinCos(double x, double& sine, double& cosine);
double Sin(double x);
double Cos(double x);

#include <cstdint>
#include <cstring>

namespace trig_detail {

// The bits of a double and back. Emscripten's standard library has no
// std::bit_cast yet; a copy of the bytes is the same everywhere.
inline std::uint64_t BitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline double DoubleOf(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The fast path's two-part results and the bound of their error, before the
// rounding test; `valid` is false where it does not apply (|x| >= 2^26, tiny
// or non-finite x). Exposed for the tests that measure the bound.
struct FastResult {
  double sinHi, sinLo, sinBound;
  double cosHi, cosLo, cosBound;
  bool valid;
};
FastResult FastSinCos(double x);

// True, with `rounded` set to it, when every real within `bound` of hi + lo
// rounds to the same double; |lo| must be small beside |hi|, and bound well
// above 2^-53 |lo|.
bool RoundsSurely(double hi, double lo, double bound, double& rounded);

// The slow path alone: exact argument reduction and series in fixed point of
// 256 bits and more, for any finite x.
double AccurateSin(double x);
double AccurateCos(double x);

}  // namespace trig_detail
