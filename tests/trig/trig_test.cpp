// Our sine and cosine against GNU MPFR: whole degrees, random doubles, the hard
// cases, the slow path alone, the fast path's error bound and the tables.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/trig.h"
#include "geometry/trig_tables.h"
#include "tests/trig/mpfr_oracle.h"

namespace {

// Tests the sine and cosine at three levels: the public functions, the fast and slow paths beneath
// them, and the constant tables those rest on. Most comparisons are of bit patterns against MPFR,
// so an error in the last place or a wrong sign of zero fails. The bulk tests count their misses
// and print only the first few. The hard cases serve twice, as single parameterised tests and as
// extra arguments for the measurement of the fast path's error. Random arguments come from fixed
// seeds, so a failure can be repeated.
uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

// Compares both functions at every argument; reports the first few misses.
void ExpectCorrectlyRounded(const std::vector<double>& arguments, const char* what) {
  int misses = 0;
  for (double x : arguments) {
    double s, c;
    SinCos(x, s, c);
    const double wantS = MpfrSin(x);
    const double wantC = MpfrCos(x);
    if (Bits(s) != Bits(wantS) || Bits(c) != Bits(wantC)) {
      // Every miss is counted but at most five are printed, so a broad failure does not flood the
      // log. An argument can count twice, here and in the check below.
      if (++misses <= 5) {
        ADD_FAILURE() << what << ": x = " << std::hexfloat << x << " sin " << s << " (MPFR "
                      << wantS << "), cos " << c << " (MPFR " << wantC << ")";
      }
    }
    // The single functions are the same computation.
    if (Bits(Sin(x)) != Bits(s) || Bits(Cos(x)) != Bits(c)) {
      if (++misses <= 5) ADD_FAILURE() << what << ": Sin/Cos differ from SinCos at " << x;
    }
  }
  EXPECT_EQ(misses, 0) << what;
}

double RandomBelow2To26(std::mt19937_64& random) {
  const uint64_t bits = random();
  double x;
  if (bits & 1) {  // a uniform exponent from 2^-30 to 2^25
    // The exponent lies in -30..25 and the fraction in [1, 2), so the magnitude stays below 2^26.
    const int exponent = static_cast<int>((bits >> 1) % 56) - 30;
    x = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent);
  } else {  // uniform in [0, 2^26)
    x = static_cast<double>(random() >> 11) * 0x1p-27;
  }
  return (bits & 2) ? -x : x;
}

TEST(TrigAgainstMpfr, EveryWholeDegreeWithinOneHundredThousand) {
  const double factor = ModelDegreeFactor();
  // Pins the factor's bits to the literal that kDegree repeats. If the view reset computed another
  // value, the degree rows of kHardCases would no longer be the model's arguments.
  ASSERT_EQ(Bits(factor), Bits(0x1.1df46a2529d39p-6));
  std::vector<double> arguments;
  for (int64_t d = -100000; d <= 100000; ++d) arguments.push_back(StepArgument(d, factor));
  ExpectCorrectlyRounded(arguments, "whole degrees");
}

TEST(TrigAgainstMpfr, RandomDoublesBelow2To26) {
  std::mt19937_64 random(12);
  std::vector<double> arguments;
  for (int i = 0; i < 100000; ++i) arguments.push_back(RandomBelow2To26(random));
  ExpectCorrectlyRounded(arguments, "random doubles");
}

// `name` becomes part of the test's name, and `x` is passed to both functions even where the name
// speaks of one.
struct HardCase {
  const char* name;
  double x;
};

// Arguments near multiples of pi/2 (tiny results and a reduction that cancels
// almost every bit), results near a midpoint between doubles (found by the long
// check), the ends of the fast path and the largest arguments.
const double kDegree = 0x1.1df46a2529d39p-6;
// clang-format off
const HardCase kHardCases[] = {
    {"cos 90 degrees, a tiny result", 90 * kDegree},
    {"sin 180 degrees", 180 * kDegree},
    {"cos 270 degrees", 270 * kDegree},
    {"sin 360 degrees", 360 * kDegree},
    {"sin -720 degrees", -720 * kDegree},
    {"cos 90 * 2^23 degrees", 754974720 * kDegree},
    {"the largest 32-bit degree", 2147483647 * kDegree},
    {"the lowest 32-bit degree", -2147483648.0 * kDegree},
    {"the double nearest pi/2", 0x1.921fb54442d18p+0},
    {"the double nearest pi", 0x1.921fb54442d18p+1},
    {"the double nearest 29 pi/2, the closest below 2^26", 0x1.6c6cbc45dc8dep+5},
    {"near 9206271 pi/2", 0x1.b951f1572eba5p+23},
    {"near 36825084 pi/2", 0x1.b951f1572eba5p+25},
    {"near 204551 pi/2", 0x1.39c6fd67805a7p+18},
    {"near 1081409 pi/2", 0x1.9eb7148f354d6p+20},
    {"sin within 0.00016 ulp of a midpoint (a whole degree)", -0x1.6e84e68ce23c5p+10},
    {"cos within 0.00021 ulp of a midpoint", 0x1.dd7e485fc0729p-16},
    {"cos -4403456 degrees, within 4e-7 ulp of a midpoint", -4403456 * kDegree},
    {"cos within 1.4e-6 ulp of a midpoint", 0x1.157d3e2bd3e99p+25},
    {"cos -2146728704 degrees, within 7e-6 ulp of a midpoint", -2146728704.0 * kDegree},
    {"sin 351 degrees, which the fast path leaves undecided", 351 * kDegree},
    {"sin 297 degrees, one that glibc rounds the wrong way", 297 * kDegree},
    {"cos 681 degrees, one that glibc rounds the wrong way", 681 * kDegree},
    {"just below 2^26, the end of the fast path", 0x1.fffffffffffffp+25},
    {"2^26, the slow path's first argument", 0x1p+26},
    {"1e22", 1e22},
    {"near 2^1000", 0x1.3456789abcdefp+1000},
    {"the largest double", std::numeric_limits<double>::max()},
    {"just below 2^-27, where sin x is x and cos x is 1", 0x1.fffffffffffffp-28},
    {"2^-27, the fast path's first argument", 0x1p-27},
    {"near 2^-26", 0x1.0000000000001p-26},
    {"where cos x is the double below 1", 0x1.6a09e667f3bcdp-27},
    {"the smallest subnormal", std::numeric_limits<double>::denorm_min()},
    {"minus zero", -0.0},
};
// clang-format on

class TrigHardCases : public testing::TestWithParam<HardCase> {};

// The slow path is also called directly, because SinCos may settle a case on the fast path and
// never reach it.
TEST_P(TrigHardCases, CorrectlyRounded) {
  const double x = GetParam().x;
  double s, c;
  SinCos(x, s, c);
  EXPECT_EQ(Bits(s), Bits(MpfrSin(x))) << std::hexfloat << "sin " << x << " gave " << s;
  EXPECT_EQ(Bits(c), Bits(MpfrCos(x))) << std::hexfloat << "cos " << x << " gave " << c;
  EXPECT_EQ(Bits(trig_detail::AccurateSin(x)), Bits(MpfrSin(x))) << "slow path sin";
  EXPECT_EQ(Bits(trig_detail::AccurateCos(x)), Bits(MpfrCos(x))) << "slow path cos";
}

// Builds the test names. GoogleTest takes only letters, digits and underscores and needs each name
// to be unique, so other characters become '_' and the row index is appended: "sin 180 degrees" in
// row 1 becomes sin_180_degrees_1.
INSTANTIATE_TEST_SUITE_P(Table, TrigHardCases, testing::ValuesIn(kHardCases),
                         [](const testing::TestParamInfo<HardCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             // isalnum is undefined for negative values other than EOF, which a
                             // plain char can hold, hence the cast.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name + "_" + std::to_string(info.index);
                         });

TEST(TrigSpecialValues, InfinityAndNanGiveNan) {
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    // Starting from 0 makes the test fail if SinCos returns without writing its outputs.
    double s = 0, c = 0;
    SinCos(x, s, c);
    EXPECT_TRUE(std::isnan(s)) << x;
    EXPECT_TRUE(std::isnan(c)) << x;
    EXPECT_TRUE(std::isnan(trig_detail::AccurateSin(x))) << x;
  }
}

TEST(TrigSpecialValues, SignOfZeroKept) {
  // Compared by bits because -0.0 == 0.0 is true and would hide a lost sign.
  EXPECT_EQ(Bits(Sin(-0.0)), Bits(-0.0));
  EXPECT_EQ(Bits(Sin(0.0)), Bits(0.0));
  EXPECT_EQ(Bits(Cos(-0.0)), Bits(1.0));
}

// The slow path decides every case the fast path leaves; most arguments never
// reach it, so it is checked on its own here, beyond 2^26 too.
TEST(TrigSlowPath, AgreesWithMpfrEverywhere) {
  std::mt19937_64 random(34);
  const double factor = ModelDegreeFactor();
  int misses = 0;
  auto check = [&](double x) {
    const double s = trig_detail::AccurateSin(x);
    const double c = trig_detail::AccurateCos(x);
    // The && short-circuits, so `misses` grows only on a real mismatch.
    if ((Bits(s) != Bits(MpfrSin(x)) || Bits(c) != Bits(MpfrCos(x))) && ++misses <= 5) {
      ADD_FAILURE() << std::hexfloat << "slow path at " << x << ": sin " << s << " cos " << c;
    }
  };
  for (int i = 0; i < 3000; ++i) check(RandomBelow2To26(random));
  for (int i = 0; i < 3000; ++i) {
    // The low 32 bits of the draw, read as signed, cover the whole range of 32-bit degrees.
    check(StepArgument(static_cast<int32_t>(random()), factor));
  }
  for (int i = 0; i < 2000; ++i) {  // any finite magnitude up to the largest
    // The mask clears the sign and the lowest exponent bit, so the exponent field can never be all
    // ones, which would be an infinity or a NaN. The largest pattern left is the largest double.
    // The sign comes from a second draw.
    const uint64_t bits = random() & 0x7fefffffffffffffu;
    check(std::bit_cast<double>(bits | (random() & 0x8000000000000000u)));
  }
  EXPECT_EQ(misses, 0);
}

// The fast path's stated bound must hold with room: an error that came near it
// would mean the analysis behind it is wrong somewhere.
TEST(TrigFastPath, ErrorsStayWellInsideTheBound) {
  std::mt19937_64 random(56);
  const double factor = ModelDegreeFactor();
  double worst = 0.0;
  double worstAt = 0.0;
  auto measure = [&](double x) {
    const trig_detail::FastResult fast = trig_detail::FastSinCos(x);
    // A fatal assertion returns only from this lambda: the argument is skipped, the test is marked
    // failed and the loops go on.
    ASSERT_TRUE(fast.valid) << x;
    for (bool cosine : {false, true}) {
      // The error as a fraction of the bound claimed for that same result, so sine and cosine can
      // share one maximum.
      const double share = MpfrAbsError(x, cosine, cosine ? fast.cosHi : fast.sinHi,
                                        cosine ? fast.cosLo : fast.sinLo) /
                           (cosine ? fast.cosBound : fast.sinBound);
      if (share > worst) {
        worst = share;
        worstAt = x;
      }
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const double x = RandomBelow2To26(random);
    // The generator goes down to 2^-30, but the fast path starts at 2^-27, and a smaller argument
    // would trip the assertion in `measure`.
    if (std::fabs(x) >= 0x1p-27) measure(x);
  }
  for (int d = -3600; d <= 3600; ++d) {
    // Zero is below the fast path's range; one degree, about 0.017, is well inside it.
    if (d != 0) measure(StepArgument(d, factor));
  }
  for (const HardCase& c : kHardCases) {
    const double a = std::fabs(c.x);
    // Leaves out the rows meant for the slow path or for tiny arguments, including the infinitely
    // repeated use of zero and the largest double.
    if (a >= 0x1p-27 && a < 0x1p26) measure(c.x);
  }
  EXPECT_LT(worst, 1.0 / 8.0) << "largest error share at " << std::hexfloat << worstAt;
  std::printf("largest fast-path error: %.4f of its bound, at %a\n", worst, worstAt);
}

// One call of RoundsSurely: `hi` + `lo` approximates a value to within `bound`. The result is
// decided when every value in that interval rounds to the same double.
struct RoundingCase {
  const char* name;
  double hi, lo, bound;
  bool decided;
  double rounded;  // when decided
};

// 1 + 2^-53 is the midpoint above 1, 1 - 2^-54 the one below.
// clang-format off
const RoundingCase kRoundingCases[] = {
    {"far from both midpoints", 1.0, 0x1p-60, 0x1p-70, true, 1.0},
    {"bound reaches the midpoint above", 1.0, 0x1p-53 - 0x1p-70, 0x1p-70, false, 0.0},
    {"bound just short of the midpoint above", 1.0, 0x1p-53 - 0x1p-66, 0x1p-70, true, 1.0},
    {"below a power of two the gap is half", 1.0, -(0x1p-54 - 0x1p-70), 0x1p-70, false, 0.0},
    {"same distance above a power of two is safe", 1.0, 0x1p-54 - 0x1p-70, 0x1p-70, true, 1.0},
    {"negative hi, lo toward zero", -1.0, 0x1p-54 - 0x1p-70, 0x1p-70, false, 0.0},
    {"not a power of two: full gap both ways", 1.5, -(0x1p-54 - 0x1p-70), 0x1p-70, true, 1.5},
    {"a pair left unnormalized rounds to the next double", 1.0, 0x1.8p-53, 0x1p-70, true,
     1.0 + 0x1p-52},
    {"zero is never decided", 0.0, 0.0, 0.0, false, 0.0},
    {"a result too small for the test", 0x1p-1000, 0.0, 0x1p-1060, false, 0.0},
};
// clang-format on

TEST(TrigRoundingTest, DecidesOnlyWhenTheBoundAllows) {
  for (const RoundingCase& c : kRoundingCases) {
    // No row expects -7, so a call that returns true without storing a result is caught.
    double rounded = -7.0;
    EXPECT_EQ(trig_detail::RoundsSurely(c.hi, c.lo, c.bound, rounded), c.decided) << c.name;
    if (c.decided) {
      EXPECT_EQ(rounded, c.rounded) << c.name;
    }
  }
}

// Every constant of the tables, recomputed.
TEST(TrigTables, EntriesAreTheNearestDoublesAndBits) {
  mpfr_t a, v, t;
  // The words of 2/pi are peeled off one after another below, so the precision has to cover 32
  // bits for each of them and leave some to spare.
  mpfr_inits2(2200, a, v, t, static_cast<mpfr_ptr>(nullptr));
  for (int i = 0; i < trig_detail::kTablePoints; ++i) {
    mpfr_set_si(a, i, MPFR_RNDN);
    // i / 128 is exact in binary, so the sine and cosine are taken at the true table point.
    mpfr_div_ui(a, a, 128, MPFR_RNDN);
    for (int f = 0; f < 2; ++f) {
      if (f == 0) {
        mpfr_sin(v, a, MPFR_RNDN);
      } else {
        mpfr_cos(v, a, MPFR_RNDN);
      }
      const double hi = mpfr_get_d(v, MPFR_RNDN);
      // `lo` is the nearest double to what `hi` leaves over, so the pair holds about twice a
      // double's precision. Columns 0 and 1 hold the sine, 2 and 3 the cosine.
      mpfr_sub_d(t, v, hi, MPFR_RNDN);
      const double lo = mpfr_get_d(t, MPFR_RNDN);
      EXPECT_EQ(Bits(trig_detail::kSinCosTable[i][2 * f]), Bits(hi)) << "row " << i;
      EXPECT_EQ(Bits(trig_detail::kSinCosTable[i][2 * f + 1]), Bits(lo)) << "row " << i;
    }
  }
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(t, 2, v, MPFR_RNDN);
  EXPECT_EQ(Bits(trig_detail::kTwoOverPi), Bits(mpfr_get_d(t, MPFR_RNDN)));
  for (int w = 0; w < trig_detail::kTwoOverPiWords; ++w) {
    // Moves the next 32 bits in front of the point, where they are read truncated and then
    // removed. 2/pi is below 1, so the first shift already yields word 0: 0.63661977... * 2^32
    // gives 2734261102.
    mpfr_mul_2ui(t, t, 32, MPFR_RNDN);
    const unsigned long word = mpfr_get_ui(t, MPFR_RNDZ);
    mpfr_sub_ui(t, t, word, MPFR_RNDN);
    EXPECT_EQ(trig_detail::kTwoOverPiBits[w], word) << "2/pi word " << w;
  }
  mpfr_div_2ui(t, v, 1, MPFR_RNDN);  // pi/2
  for (int w = 0; w < trig_detail::kPiOverTwoWords; ++w) {
    // pi/2 is 1.57..., so word 0 is its integer part, 1, and shifting starts with word 1.
    if (w > 0) mpfr_mul_2ui(t, t, 32, MPFR_RNDN);
    const unsigned long word = mpfr_get_ui(t, MPFR_RNDZ);
    mpfr_sub_ui(t, t, word, MPFR_RNDN);
    EXPECT_EQ(trig_detail::kPiOverTwoBits[w], word) << "pi/2 word " << w;
  }
  // The parts: each a multiple of 2^(1 - 27 i) of at most 27 bits, their sum
  // pi/2 to within 2^(1 - 27 * parts).
  mpfr_div_2ui(t, v, 1, MPFR_RNDN);
  for (int i = 1; i <= trig_detail::kPiOverTwoParts; ++i) {
    const double part = trig_detail::kPiOverTwoPart[i - 1];
    // Scaling turns the part's unit into 1, so the next two checks ask for a whole number of at
    // most 27 bits. For i = 1 the factor is 2^26, and pi/2 scaled by it is about 105.4 million,
    // below 2^27 = 134217728.
    const double scaled = std::ldexp(part, 27 * i - 1);
    EXPECT_EQ(scaled, std::floor(scaled)) << "part " << i;
    EXPECT_LT(scaled, 0x1p27) << "part " << i;
    // `t` holds what the parts so far leave of pi/2. It must not be negative at the end, so the
    // parts may not add up to more than pi/2.
    mpfr_sub_d(t, t, part, MPFR_RNDN);
  }
  EXPECT_GE(mpfr_sgn(t), 0);
  mpfr_mul_2si(t, t, 27 * trig_detail::kPiOverTwoParts - 1, MPFR_RNDN);
  // The remainder is now in units of the last part, and must be less than one. Rounding up keeps
  // the conversion from hiding a value that reaches 1.
  EXPECT_LT(mpfr_get_d(t, MPFR_RNDU), 1.0);
  mpfr_clears(a, v, t, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
