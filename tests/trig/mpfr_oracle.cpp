// The MPFR oracle of the trig tests and of the long check.
#include "tests/trig/mpfr_oracle.h"

#include <mpfr.h>

#include "viewer/view_state.h"

namespace {

// Computes reference sines and cosines with MPFR, and takes the degree factor from the view reset
// itself. Rounded works at 53 bits, while the two measuring functions work at 320 bits and go back
// to double only at the end. Each MPFR function initialises and clears its own variables, so calls
// share no values. NoBars discards the scroll bar updates, because only the factor is read.
class NoBars final : public ScrollBars {
 public:
  void SetScrollRange(int, int32_t, int32_t) override {}
  void SetScrollPos(int, int32_t) override {}
};

double Rounded(double x, bool cosine) {
  mpfr_t a, y;
  // 53 bits is a double's precision: x enters exactly, and a result in the normal range is rounded
  // only once.
  mpfr_init2(a, 53);
  mpfr_init2(y, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  if (cosine) {
    mpfr_cos(y, a, MPFR_RNDN);
  } else {
    mpfr_sin(y, a, MPFR_RNDN);
  }
  const double result = mpfr_get_d(y, MPFR_RNDN);
  mpfr_clears(a, y, static_cast<mpfr_ptr>(nullptr));
  return result;
}

}  // namespace

double MpfrSin(double x) { return Rounded(x, false); }
double MpfrCos(double x) { return Rounded(x, true); }

double MpfrAbsError(double x, bool cosine, double hi, double lo) {
  mpfr_t a, y, t;
  mpfr_inits2(320, a, y, t, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(a, x, MPFR_RNDN);
  if (cosine) {
    mpfr_cos(y, a, MPFR_RNDN);
  } else {
    mpfr_sin(y, a, MPFR_RNDN);
  }
  mpfr_set_d(t, hi, MPFR_RNDN);
  mpfr_add_d(t, t, lo, MPFR_RNDN);
  mpfr_sub(t, t, y, MPFR_RNDN);
  mpfr_abs(t, t, MPFR_RNDN);
  // Rounded up, so the conversion cannot understate the error.
  const double result = mpfr_get_d(t, MPFR_RNDU);
  mpfr_clears(a, y, t, static_cast<mpfr_ptr>(nullptr));
  return result;
}

double MpfrMidpointDistance(double x, bool cosine) {
  mpfr_t a, y, scaled;
  mpfr_inits2(320, a, y, scaled, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(a, x, MPFR_RNDN);
  if (cosine) {
    mpfr_cos(y, a, MPFR_RNDN);
  } else {
    mpfr_sin(y, a, MPFR_RNDN);
  }
  double result = 0.5;
  // Zero has no exponent to scale by, so it keeps 0.5, the greatest possible distance.
  if (!mpfr_zero_p(y)) {
    // y = m * 2^(e - 53) with 2^52 <= |m| < 2^53: the fraction of m is the
    // position between two doubles, 1/2 the midpoint.
    const long e = mpfr_get_exp(y);
    mpfr_mul_2si(scaled, y, 53 - e, MPFR_RNDN);
    mpfr_abs(scaled, scaled, MPFR_RNDN);
    mpfr_frac(scaled, scaled, MPFR_RNDN);
    mpfr_sub_d(scaled, scaled, 0.5, MPFR_RNDN);
    mpfr_abs(scaled, scaled, MPFR_RNDN);
    result = mpfr_get_d(scaled, MPFR_RNDN);
  }
  mpfr_clears(a, y, scaled, static_cast<mpfr_ptr>(nullptr));
  return result;
}

double ModelDegreeFactor() {
  static Viewer viewer;  // large; the model keeps it in static storage too
  NoBars bars;
  viewer::ResetView(viewer, bars);
  return viewer.rotations.degreeFactor;
}
