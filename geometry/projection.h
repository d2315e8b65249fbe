// The two central projections that take a model point to the screen:
// along T from 4-space to 3-space, then along X to the picture plane.
#pragma once

#include <cstdint>

#include "geometry/polytope.h"

// One central projection: the eye and the image space on the projection axis.
struct PerspectiveParams {
  int32_t eye;
  int32_t image;
};

inline constexpr PerspectiveParams perspectiveT{4 * kHalfSize, 2 * kHalfSize};
inline constexpr PerspectiveParams perspectiveX = perspectiveT;

// Projects from the eye at T = 800 onto the space T = 400; writes all of q.
// p and q may be the same point. Precondition, asserted: p.T < 800.
void ProjectAlongT(const Point4& p, Point4& q);

// Projects from the eye at X = 800 onto the plane X = 400; writes X, Y, Z of q
// and leaves q.T as it was. p and q may be the same point. Precondition,
// asserted: p.X < 800.
void ProjectAlongX(const Point4& p, Point4& q);
