// The slow path of the sine and cosine: exact reduction of x by pi/2 with the
// bits of 2/pi, then Taylor series in fixed point of 32-bit limbs, at 256
// fraction bits and then more until the rounding of the result is certain.
// Integer arithmetic only, so it gives the same bits everywhere.
#include <bit>
#include <cstdint>

#include "geometry/trig.h"
#include "geometry/trig_tables.h"

namespace trig_detail {
namespace {

// Fraction limbs of each attempt; the last needs 971 + 32 * (24 + 2) bits of
// 2/pi for the largest doubles, which the table holds. 96 bits decide all
// but the hardest cases and results below about 2^-60.
constexpr int kLevels[] = {3, 8, 16, 24};
constexpr int kMaxFraction = 24;
constexpr int kLimbs = kMaxFraction + 1;  // the fraction and one integer limb
constexpr int kWide = 2 * kLimbs + 8;     // products and the 2/pi window
// Bound of the error of a series result, in units of its last limb's bit: the
// truncations of each term (under 2 units each, under 80 terms) and of the
// reduced argument (under 8 units).
constexpr uint32_t kErrorUnits = 512;

// limb[0] is least significant; the value is the limbs over 2^(32 n), limb n
// being the integer part, for the n of the attempt.
struct Fixed {
  uint32_t limb[kLimbs];
};

void Clear(Fixed& a) {
  for (uint32_t& l : a.limb) l = 0;
}

bool IsZero(const Fixed& a, int n) {
  for (int i = 0; i <= n; ++i) {
    if (a.limb[i] != 0) return false;
  }
  return true;
}

// out = a * b, truncated to n fraction limbs; out may be a or b.
void Mul(const Fixed& a, const Fixed& b, Fixed& out, int n) {
  uint32_t product[2 * kLimbs + 2];
  for (int i = 0; i < 2 * n + 2; ++i) product[i] = 0;
  for (int i = 0; i <= n; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j <= n; ++j) {
      const uint64_t t = static_cast<uint64_t>(a.limb[i]) * b.limb[j] + product[i + j] + carry;
      product[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    product[i + n + 1] = static_cast<uint32_t>(carry);
  }
  for (int j = 0; j <= n; ++j) out.limb[j] = product[j + n];
}

// a = a / d, truncated.
void DivSmall(Fixed& a, uint32_t d, int n) {
  uint64_t remainder = 0;
  for (int i = n; i >= 0; --i) {
    const uint64_t current = (remainder << 32) | a.limb[i];
    a.limb[i] = static_cast<uint32_t>(current / d);
    remainder = current % d;
  }
}

void Add(Fixed& a, const Fixed& b, int n) {
  uint64_t carry = 0;
  for (int i = 0; i <= n; ++i) {
    const uint64_t t = static_cast<uint64_t>(a.limb[i]) + b.limb[i] + carry;
    a.limb[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
}

// a = a - b for a >= b.
void Sub(Fixed& a, const Fixed& b, int n) {
  uint64_t borrow = 0;
  for (int i = 0; i <= n; ++i) {
    const uint64_t t = static_cast<uint64_t>(a.limb[i]) - b.limb[i] - borrow;
    a.limb[i] = static_cast<uint32_t>(t);
    borrow = (t >> 32) & 1;
  }
}

// sin r or cos r for 0 <= r < 1: the alternating series, whose partial sums
// stay between 0 and 1, summed until its terms vanish.
void Series(const Fixed& r, bool cosine, Fixed& sum, int n) {
  Fixed r2;
  Mul(r, r, r2, n);
  Fixed term;
  Clear(term);
  if (cosine) {
    term.limb[n] = 1;
  } else {
    term = r;
  }
  sum = term;
  for (uint32_t k = 1;; ++k) {
    Mul(term, r2, term, n);
    DivSmall(term, cosine ? (2 * k - 1) * (2 * k) : (2 * k) * (2 * k + 1), n);
    if (IsZero(term, n)) break;
    if (k % 2 == 1) {
      Sub(sum, term, n);
    } else {
      Add(sum, term, n);
    }
  }
}

// The 32 bits of 2/pi of weights 2^-j to 2^-(j + 31), the first the most
// significant; bits before the binary point or past the table are zero.
uint32_t TwoOverPiWord(int j) {
  auto word = [](int w) -> uint64_t {
    return w >= 0 && w < kTwoOverPiWords ? kTwoOverPiBits[w] : 0u;
  };
  const int index = j - 1;  // bit position from the first bit after the point
  const int w = index >= 0 ? index / 32 : -((-index + 31) / 32);
  const int offset = index - 32 * w;  // 0..31
  const uint64_t pair = (word(w) << 32) | word(w + 1);
  return static_cast<uint32_t>(pair >> (32 - offset));
}

struct Reduced {
  Fixed r;        // |x - q pi/2|, at most pi/4
  bool negative;  // x - q pi/2 < 0
  int quadrant;   // q mod 4
};

// x = mantissa * 2^exponent with 2^-27 <= x.
void Reduce(double x, uint64_t mantissa, int exponent, int n, Reduced& out) {
  Clear(out.r);
  out.negative = false;
  out.quadrant = 0;
  if (x < 0.78) {                         // below pi/4: no reduction
    const int shift = exponent + 32 * n;  // >= 0 for x >= 2^-27
    for (int b = 0; b < 53; ++b) {
      if ((mantissa >> b) & 1u) {
        const int position = shift + b;
        out.r.limb[position / 32] |= uint32_t{1} << (position % 32);
      }
    }
    return;
  }
  // x * 2/pi = sum of mantissa * b_j * 2^(exponent - j); the bits with
  // j <= exponent - 2 add multiples of 4, and those past jHigh add less than
  // 2^53 * 2^-fractionBits.
  const int fractionBits = 32 * (n + 2);
  const int jHigh = exponent + fractionBits;
  const int jLow = exponent - 1 > 1 ? exponent - 1 : 1;
  uint32_t window[kWide] = {};
  // Limb t holds the bits of weight 2^-j for j from jHigh - 32 t - 31 (its top
  // bit) to jHigh - 32 t; bits before jLow are left out.
  const int windowLimbCount = (jHigh - jLow) / 32 + 1;
  for (int t = 0; t < windowLimbCount; ++t) {
    const int first = jHigh - 32 * t - 31;
    uint32_t word = TwoOverPiWord(first);
    if (first < jLow) word &= 0xffffffffu >> (jLow - first);
    window[t] = word;
  }
  const int windowLimbs = (jHigh - jLow) / 32 + 1;
  uint32_t product[kWide + 3] = {};
  const uint32_t parts[2] = {static_cast<uint32_t>(mantissa),
                             static_cast<uint32_t>(mantissa >> 32)};
  for (int p = 0; p < 2; ++p) {
    uint64_t carry = 0;
    for (int i = 0; i < windowLimbs; ++i) {
      const uint64_t t = static_cast<uint64_t>(window[i]) * parts[p] + product[i + p] + carry;
      product[i + p] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    for (int i = windowLimbs + p; carry != 0; ++i) {
      const uint64_t t = static_cast<uint64_t>(product[i]) + carry;
      product[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  out.quadrant = static_cast<int>(product[n + 2] & 3u);
  Fixed f;
  Clear(f);
  for (int j = 0; j < n; ++j) f.limb[j] = product[j + 2];
  if (f.limb[n - 1] >> 31) {  // fraction >= 1/2: the next multiple is nearer
    uint64_t carry = 1;
    for (int j = 0; j < n; ++j) {
      const uint64_t t = static_cast<uint64_t>(~f.limb[j]) + carry;
      f.limb[j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    out.negative = true;
    out.quadrant = (out.quadrant + 1) & 3;
  }
  Fixed halfPi;
  Clear(halfPi);
  halfPi.limb[n] = kPiOverTwoBits[0];
  for (int i = 0; i < n; ++i) halfPi.limb[n - 1 - i] = kPiOverTwoBits[1 + i];
  Mul(f, halfPi, out.r, n);
}

// The 64 bits of v from bit `low` up (bits below bit 0 are zero).
uint64_t Bits64(const Fixed& v, int low, int n) {
  uint64_t result = 0;
  for (int b = 0; b < 64; b += 32) {
    const int position = low + b;  // a 32-bit piece starting here
    uint64_t piece = 0;
    const int limb = position >= 0 ? position / 32 : -((-position + 31) / 32);
    const int offset = position - 32 * limb;
    auto at = [&](int i) -> uint64_t { return i >= 0 && i <= n ? v.limb[i] : 0u; };
    piece = ((at(limb + 1) << 32 | at(limb)) >> offset) & 0xffffffffu;
    result |= piece << b;
  }
  return result;
}

// The double nearest to v > 0 (ties to even); false when v has too few bits.
bool RoundToDouble(const Fixed& v, int n, double& out) {
  int top = -1;
  for (int i = n; i >= 0 && top < 0; --i) {
    if (v.limb[i] != 0) top = 32 * i + 31 - std::countl_zero(v.limb[i]);
  }
  if (top < 54) return false;
  // Bits top - 53 (the rounding bit) to top, and whether any bit below is set.
  const int roundBit = top - 53;
  const uint64_t head = Bits64(v, roundBit, n) & ((uint64_t{1} << 54) - 1);
  uint64_t mantissa = head >> 1;
  bool sticky = false;
  for (int i = 0; i < roundBit / 32 && !sticky; ++i) sticky = v.limb[i] != 0;
  if (!sticky && roundBit % 32 != 0) {
    sticky = (v.limb[roundBit / 32] & ((uint32_t{1} << (roundBit % 32)) - 1)) != 0;
  }
  if ((head & 1u) && (sticky || (mantissa & 1u))) ++mantissa;
  if (mantissa >> 53) {
    mantissa >>= 1;
    ++top;
  }
  const int exponent = top - 32 * n;
  out = DoubleOf((static_cast<uint64_t>(exponent + 1023) << 52) |
                 (mantissa & ((uint64_t{1} << 52) - 1)));
  return true;
}

double Accurate(double x, bool cosine) {
  if (x - x != 0.0) return x - x;  // infinite or NaN
  const uint64_t bits = BitsOf(x);
  const bool xNegative = bits >> 63;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased < 1023 - 27) return cosine ? 1.0 : x;  // below 2^-27, as the fast path
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = biased - 1075;

  double best = 0.0;
  for (int n : kLevels) {
    Reduced reduced;
    Reduce(x < 0.0 ? -x : x, mantissa, exponent, n, reduced);
    // sin x = sin r, cos r, -sin r, -cos r by quadrant; cos x one step on.
    const int which = cosine ? (reduced.quadrant + 1) & 3 : reduced.quadrant;
    const bool sineOfR = which % 2 == 0;
    bool negative = which >= 2;
    if (sineOfR && reduced.negative) negative = !negative;
    if (!cosine && xNegative) negative = !negative;
    Fixed y;
    Series(reduced.r, !sineOfR, y, n);
    double approximate;
    if (n == kMaxFraction && RoundToDouble(y, n, approximate)) {
      best = negative ? -approximate : approximate;
    }
    // The exact value lies within the error of y; both ends must round alike.
    bool aboveError = y.limb[0] > kErrorUnits;
    for (int i = 1; i <= n && !aboveError; ++i) aboveError = y.limb[i] != 0;
    if (!aboveError) continue;
    Fixed error;
    Clear(error);
    error.limb[0] = kErrorUnits;
    Fixed low = y;
    Sub(low, error, n);
    Fixed high = y;
    Add(high, error, n);
    double lowRounded, highRounded;
    if (RoundToDouble(low, n, lowRounded) && RoundToDouble(high, n, highRounded) &&
        lowRounded == highRounded) {
      return negative ? -lowRounded : lowRounded;
    }
  }
  return best;  // undecided at every level: not known to happen for any double
}

}  // namespace

double AccurateSin(double x) { return Accurate(x, false); }
double AccurateCos(double x) { return Accurate(x, true); }

}  // namespace trig_detail
