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
// Below this magnitude x is its own reduced argument.
constexpr double kNoReduction = 0.78;
// The short reduction, for |r| > 2^-12: the parts from P4 on, times the
// quotient, stay below 2^26 * 2^-107, and the one rounding of hl below 2^-106.
constexpr double kShortReductionFloor = 0x1p-12;
constexpr double kShortReductionAbsError = 0x1p-80;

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

// The same for |a| >= |b| (or a zero), in three operations.
inline DoubleDouble FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Splits a into two halves of 26 bits each, for the exact product below.
inline void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

constexpr void ConstSplit(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;
  hi = c - (c - a);
  lo = a - hi;
}

// Error-free product (Dekker) of a and b given with their halves, exact while
// nothing overflows or underflows.
inline DoubleDouble TwoProdSplit(double a, double ah, double al, double b, double bh, double bl) {
  const double p = a * b;
  const double err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, err};
}

// The halves of the table's leading sines and cosines, split once.
struct SplitRow {
  double sinHi, sinLo, cosHi, cosLo;
};
struct SplitTable {
  SplitRow rows[kTablePoints];
  constexpr const SplitRow& operator[](int i) const { return rows[i]; }
};
constexpr SplitTable MakeSplitTable() {
  SplitTable table{};
  for (int i = 0; i < kTablePoints; ++i) {
    ConstSplit(kSinCosTable[i][0], table.rows[i].sinHi, table.rows[i].sinLo);
    ConstSplit(kSinCosTable[i][2], table.rows[i].cosHi, table.rows[i].cosLo);
  }
  return table;
}
constexpr SplitTable kSplitTable = MakeSplitTable();

inline double Abs(double a) { return a < 0.0 ? -a : a; }

// The nearest multiple of 1/128, ties to even, for |a| < 2^44: adding 1.5 * 2^45,
// whose doubles are 1/128 apart, rounds away the finer bits.
inline double NearestTablePoint(double a) {
  constexpr double kShift = 0x1.8p45;
  return (a + kShift) - kShift;
}

// Rounds to the nearest integer, ties to even, for |a| < 2^51.
inline double NearestInteger(double a) {
  constexpr double kShift = 0x1.8p52;
  return (a + kShift) - kShift;
}

// Every real y within `bound` of hi + lo rounds to the same double when
// up = hi + (lo + 2 bound) and down = hi + (lo - 2 bound) do: lo + 2 bound
// rounds to no less than lo + bound (bound is far above 2^-53 |lo + 2 bound|),
// so up is at least the rounding of y, down at most, and rounding keeps the
// order. Results this small never come from the fast path.
[[gnu::always_inline]] inline bool Decide(double hi, double lo, double bound, double& rounded) {
  if (!(Abs(hi) >= 0x1p-900)) return false;  // zero, tiny or NaN
  const double up = hi + (lo + 2.0 * bound);
  const double down = hi + (lo - 2.0 * bound);
  if (up == down) {
    rounded = up;
    return true;
  }
  return false;
}

[[gnu::always_inline]] inline void Fast(double x, FastResult& result) {
  result.valid = false;
  const double ax = Abs(x);
  if (!(ax >= kTinyArgument && ax < kFastLimit)) return;  // NaN fails too

  // x - k pi/2 = a + hh + hl, with a = i/128 from the table, |hh + hl| a
  // little over 1/256 at most, hl small beside 2^-53: below pi/4, k = 0
  // and hh = x - a exactly.
  double a;
  double hh;
  double hl = 0.0;
  double reductionError = 0.0;
  int quadrant = 0;
  if (ax < kNoReduction) {
    a = NearestTablePoint(x);
    hh = x - a;  // exact
  } else {
    // (x - k P0) - k P1 is exact; then, at more than 2^-12 from a multiple
    // of pi/2, P2 and P3 are enough, and a comes from that first difference.
    const double k = NearestInteger(x * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    const double r1 = (x - k * kPiOverTwoPart[0]) - k * kPiOverTwoPart[1];
    if (Abs(r1) > kShortReductionFloor) {
      a = NearestTablePoint(r1);
      const DoubleDouble h = TwoSum(r1 - a, -(k * kPiOverTwoPart[2]));
      hh = h.hi;
      hl = h.lo - k * kPiOverTwoPart[3];
      reductionError = kShortReductionAbsError;
    } else {
      DoubleDouble acc{r1, 0.0};
      double tail = 0.0;
      for (int i = 2; i < kPiOverTwoParts; ++i) {
        const DoubleDouble s = TwoSum(acc.hi, -(k * kPiOverTwoPart[i]));
        acc.hi = s.hi;
        tail += s.lo;
      }
      const DoubleDouble r = TwoSum(acc.hi, tail);
      reductionError = kReductionRelError * Abs(r.hi) + kReductionAbsError;
      a = NearestTablePoint(r.hi);
      hh = r.hi - a;  // exact
      hl = r.lo;
    }
  }
  const int i = static_cast<int>(a * 128.0);
  const int row = i < 0 ? -i : i;
  const double sign = i < 0 ? -1.0 : 1.0;
  const double sinAHi = sign * kSinCosTable[row][0];
  const double sinALo = sign * kSinCosTable[row][1];
  const double cosAHi = kSinCosTable[row][2];
  const double cosALo = kSinCosTable[row][3];

  // cos h - 1 and sin h - h for h = hh + hl, from the series; hl enters at
  // first order (its square is far below the bound).
  const double h2 = hh * hh;
  const double cosHm1 = (-0.5 * h2 + (h2 * h2) * (1.0 / 24.0 - h2 * (1.0 / 720.0))) - hh * hl;
  const double sinHmH =
      hh * h2 * (-1.0 / 6.0 + h2 * (1.0 / 120.0 - h2 * (1.0 / 5040.0))) - 0.5 * h2 * hl;

  // sin(a + h) = sin a + cos a * h + (sin a (cos h - 1) + cos a (sin h - h))
  double hhHi, hhLo;
  Split(hh, hhHi, hhLo);
  const DoubleDouble cosAh =
      TwoProdSplit(cosAHi, kSplitTable[row].cosHi, kSplitTable[row].cosLo, hh, hhHi, hhLo);
  const double sinSmall = sinAHi * cosHm1 + cosAHi * sinHmH;
  const DoubleDouble sinLead = FastTwoSum(sinAHi, cosAh.hi);  // |sin a| > 2^-8 or 0
  // The terms summed in the order they become ready; the pair is left as it
  // is, the rounding test takes it so.
  const double sinRest =
      (((sinALo + (cosAHi * hl + cosALo * hh)) + sinLead.lo) + sinSmall) + cosAh.lo;
  const DoubleDouble sinR = {sinLead.hi, sinRest};

  // cos(a + h) = cos a - sin a * h + (cos a (cos h - 1) - sin a (sin h - h))
  const DoubleDouble sinAh = TwoProdSplit(sinAHi, sign * kSplitTable[row].sinHi,
                                          sign * kSplitTable[row].sinLo, hh, hhHi, hhLo);
  const double cosSmall = cosAHi * cosHm1 - sinAHi * sinHmH;
  const DoubleDouble cosLead = FastTwoSum(cosAHi, -sinAh.hi);
  const double cosRest =
      (((cosALo - (sinAHi * hl + sinALo * hh)) + cosLead.lo) + cosSmall) - sinAh.lo;
  const DoubleDouble cosR = {cosLead.hi, cosRest};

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
}

}  // namespace

bool RoundsSurely(double hi, double lo, double bound, double& rounded) {
  return Decide(hi, lo, bound, rounded);
}

FastResult FastSinCos(double x) {
  FastResult result;
  Fast(x, result);
  return result;
}

}  // namespace trig_detail

void SinCos(double x, double& sine, double& cosine) {
  using namespace trig_detail;
  FastResult fast;
  Fast(x, fast);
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
  if (!Decide(fast.sinHi, fast.sinLo, fast.sinBound, sine)) sine = AccurateSin(x);
  if (!Decide(fast.cosHi, fast.cosLo, fast.cosBound, cosine)) cosine = AccurateCos(x);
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
