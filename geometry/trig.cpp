// The fast path of the sine and cosine: reduction by pi/2 in several exact
// parts, a table at multiples of 1/128 and short series, all in double-double,
// then a rounding test that sends the rare undecided case to the slow path.
#include "geometry/trig.h"

#include <cstdint>

#include "geometry/trig_tables.h"

namespace trig_detail {
namespace {

// Below this magnitude sin x rounds to x and cos x to 1: x^2/6 and x^2/2 are
// under half the gap of the doubles next to x and to 1.
constexpr double kTinyArgument = 0x1p-27;
// Below this magnitude the quotient by pi/2 has at most 26 bits, so that its
// products with the parts of pi/2 are exact.
constexpr double kFastLimit = 0x1p26;

// Relative error of the evaluation from the reduced argument to the two-part
// result: the sum of the bounds of each rounding, about 2^-66, taken four
// times over. The tests measure the errors against it.
constexpr double kEvalRelError = 0x1p-64;
// Error of the reduced argument: relative (the rounding of the error terms) and
// absolute (the parts of pi/2 beyond the last, times the quotient).
constexpr double kReductionRelError = 0x1p-100;
constexpr double kReductionAbsError = 0x1p-153;

struct DoubleDouble {
  double hi;
  double lo;
};

// Error-free sum: hi + lo == a + b exactly, hi the rounded sum.
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double err = (a - (s - bb)) + (b - bb);
  return {s, err};
}

// Splits a into two halves of 26 bits each, for the exact product below.
inline void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

// Error-free product (Dekker), exact while nothing overflows or underflows.
inline DoubleDouble TwoProd(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  const double err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, err};
}

inline double Abs(double a) { return a < 0.0 ? -a : a; }

// Rounds to the nearest integer, ties to even, for |a| < 2^51.
inline double NearestInteger(double a) {
  constexpr double kShift = 0x1.8p52;
  return (a + kShift) - kShift;
}

}  // namespace

bool RoundsSurely(double hi, double lo, double bound, double& rounded) {
  const uint64_t bits = BitsOf(hi);
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  if (exponent < 64 || exponent == 0x7ff) return false;  // zero, tiny or not finite
  // Half the gap from hi to its neighbour on lo's side; below a power of two
  // the gap toward zero is half as wide.
  const bool powerOfTwo = (bits & ((uint64_t{1} << 52) - 1)) == 0;
  const bool towardZero = (hi < 0.0) != (lo < 0.0) && lo != 0.0;
  const int halfGapExponent = exponent - ((powerOfTwo && towardZero) ? 54 : 53);
  const double halfGap = DoubleOf(static_cast<uint64_t>(halfGapExponent) << 52);
  // The margin is exact when |lo| is at least half of halfGap and otherwise at
  // least halfGap / 2 within one rounding; the factor 2 covers both roundings.
  const double margin = halfGap - Abs(lo);
  if (margin > 2.0 * bound) {
    rounded = hi;
    return true;
  }
  return false;
}

FastResult FastSinCos(double x) {
  FastResult result{};
  const double ax = Abs(x);
  if (!(ax >= kTinyArgument && ax < kFastLimit)) return result;  // NaN fails too

  // x - k pi/2 = (x - k P0 - k P1) - k P2 - ... - k P6; the first two
  // differences are exact, the later ones are summed without error.
  const double k = NearestInteger(x * kTwoOverPi);
  const double r1 = (x - k * kPiOverTwoPart[0]) - k * kPiOverTwoPart[1];
  DoubleDouble acc{r1, 0.0};
  double tail = 0.0;
  for (int i = 2; i < kPiOverTwoParts; ++i) {
    const DoubleDouble s = TwoSum(acc.hi, -(k * kPiOverTwoPart[i]));
    acc.hi = s.hi;
    tail += s.lo;
  }
  const DoubleDouble r = TwoSum(acc.hi, tail);
  const double reductionError = kReductionRelError * Abs(r.hi) + kReductionAbsError;
  const int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);

  // r = a + h with a = i/128 from the table and |h| <= 1/256.
  const double index = NearestInteger(r.hi * 128.0);
  const int i = static_cast<int>(index);
  const int row = i < 0 ? -i : i;
  const double sign = i < 0 ? -1.0 : 1.0;
  const double sinAHi = sign * kSinCosTable[row][0];
  const double sinALo = sign * kSinCosTable[row][1];
  const double cosAHi = kSinCosTable[row][2];
  const double cosALo = kSinCosTable[row][3];
  const double hh = r.hi - index * 0x1p-7;  // exact
  const double hl = r.lo;

  // cos h - 1 and sin h - h, from the series; hl enters cos h - 1 at first
  // order only, and sin h - h not at all (both below the bound).
  const double h2 = hh * hh;
  const double cosHm1 = h2 * (-0.5 + h2 * (1.0 / 24.0 - h2 * (1.0 / 720.0))) - hh * hl;
  const double sinHmH = hh * h2 * (-1.0 / 6.0 + h2 * (1.0 / 120.0 - h2 * (1.0 / 5040.0)));

  // sin(a + h) = sin a + cos a * h + (sin a (cos h - 1) + cos a (sin h - h))
  const DoubleDouble cosAh = TwoProd(cosAHi, hh);
  const double sinSmall = sinAHi * cosHm1 + cosAHi * sinHmH;
  const DoubleDouble sinLead = TwoSum(sinAHi, cosAh.hi);
  const double sinRest =
      sinLead.lo + (sinALo + (cosAh.lo + (cosAHi * hl + cosALo * hh) + sinSmall));
  const DoubleDouble sinR = TwoSum(sinLead.hi, sinRest);

  // cos(a + h) = cos a - sin a * h + (cos a (cos h - 1) - sin a (sin h - h))
  const DoubleDouble sinAh = TwoProd(sinAHi, hh);
  const double cosSmall = cosAHi * cosHm1 - sinAHi * sinHmH;
  const DoubleDouble cosLead = TwoSum(cosAHi, -sinAh.hi);
  const double cosRest =
      cosLead.lo + (cosALo + (-sinAh.lo - (sinAHi * hl + sinALo * hh) + cosSmall));
  const DoubleDouble cosR = TwoSum(cosLead.hi, cosRest);

  // The quadrant: sin x = sin r, cos r, -sin r, -cos r; cos x one step on.
  const DoubleDouble quarter[4] = {sinR, cosR, {-sinR.hi, -sinR.lo}, {-cosR.hi, -cosR.lo}};
  const DoubleDouble s = quarter[quadrant];
  const DoubleDouble c = quarter[(quadrant + 1) & 3];
  result.sinHi = s.hi;
  result.sinLo = s.lo;
  result.sinBound = kEvalRelError * Abs(s.hi) + reductionError;
  result.cosHi = c.hi;
  result.cosLo = c.lo;
  result.cosBound = kEvalRelError * Abs(c.hi) + reductionError;
  result.valid = true;
  return result;
}

}  // namespace trig_detail

void SinCos(double x, double& sine, double& cosine) {
  using namespace trig_detail;
  const FastResult fast = FastSinCos(x);
  if (!fast.valid) {
    if (x - x != 0.0) {  // infinite or NaN
      sine = cosine = x - x;
    } else if (Abs(x) < kTinyArgument) {
      sine = x;
      cosine = 1.0;
    } else {
      sine = AccurateSin(x);
      cosine = AccurateCos(x);
    }
    return;
  }
  if (!RoundsSurely(fast.sinHi, fast.sinLo, fast.sinBound, sine)) sine = AccurateSin(x);
  if (!RoundsSurely(fast.cosHi, fast.cosLo, fast.cosBound, cosine)) cosine = AccurateCos(x);
}

double Sin(double x) {
  double s, c;
  SinCos(x, s, c);
  return s;
}

double Cos(double x) {
  double s, c;
  SinCos(x, s, c);
  return c;
}
