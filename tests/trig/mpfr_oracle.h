// GNU MPFR as the oracle of our sine and cosine: the correctly rounded values,
// the exact error of a two-part result, and the arguments the model takes.
#pragma once

#include <cstdint>

double MpfrSin(double x);
double MpfrCos(double x);

// |hi + lo - f(x)| for f the sine or the cosine, computed at 320 bits.
double MpfrAbsError(double x, bool cosine, double hi, double lo);

// Distance of f(x) from the nearest midpoint between doubles, in units of the
// last place of f(x): small means hard to round.
double MpfrMidpointDistance(double x, bool cosine);

// Radians per degree exactly as the view reset computes it.
double ModelDegreeFactor();

// The argument of a step of `degrees`, as SetPlaneAngle forms it.
inline double StepArgument(int64_t degrees, double degreeFactor) {
  return static_cast<double>(degrees) * degreeFactor;
}
