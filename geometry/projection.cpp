// Central projections along T and along X. Both are exactly idempotent: on a
// point already in the image space the scale is (i - e) / (i - e) = 1.0.
#include "geometry/projection.h"

#include "geometry/precondition.h"

void ProjectAlongT(const Point4& p, Point4& q) {
  const int32_t e = perspectiveT.eye;
  const int32_t i = perspectiveT.image;
  HYPERCUBE_REQUIRE(p[kT] < static_cast<double>(e), "the point lies at or behind the eye on T");
  const double k = static_cast<double>(i - e) / (p[kT] - static_cast<double>(e));
  q[kT] = static_cast<double>(i);
  q[kX] = k * p[kX];
  q[kY] = k * p[kY];
  q[kZ] = k * p[kZ];
}

void ProjectAlongX(const Point4& p, Point4& q) {
  const int32_t e = perspectiveX.eye;
  const int32_t i = perspectiveX.image;
  HYPERCUBE_REQUIRE(p[kX] < static_cast<double>(e), "the point lies at or behind the eye on X");
  const double k = static_cast<double>(i - e) / (p[kX] - static_cast<double>(e));
  q[kX] = static_cast<double>(i);
  q[kY] = k * p[kY];
  q[kZ] = k * p[kZ];
}
