// Rotations of the hypercube in the six coordinate planes of 4-space, one
// 4 x 4 matrix per plane, applied to the vertex table in place.
#pragma once

#include <cstdint>

#include "geometry/polytope.h"

// The six planes, in storage order.
enum class RotationPlane : int { YZ, XZ, XY, ZT, YT, XT };

inline constexpr int kPlaneCount = 6;
inline constexpr RotationPlane kAllPlanes[kPlaneCount] = {RotationPlane::YZ, RotationPlane::XZ,
                                                          RotationPlane::XY, RotationPlane::ZT,
                                                          RotationPlane::YT, RotationPlane::XT};

// The two axes (p < q, Point4 indices) that span a plane.
struct PlaneAxes {
  int p;
  int q;
};

constexpr PlaneAxes AxesOf(RotationPlane plane) {
  switch (plane) {
    case RotationPlane::YZ:
      return {kY, kZ};
    case RotationPlane::XZ:
      return {kX, kZ};
    case RotationPlane::XY:
      return {kX, kY};
    case RotationPlane::ZT:
      return {kT, kZ};
    case RotationPlane::YT:
      return {kT, kY};
    case RotationPlane::XT:
      return {kT, kX};
  }
  return {0, 0};
}

constexpr int IndexOf(RotationPlane plane) { return static_cast<int>(plane); }

// m[row][column]; acts on a point as a column vector.
struct PlaneRotation {
  double m[4][4];
};

// The matrices of the six planes and the trigonometry of the last step.
struct RotationState {
  PlaneRotation planeRotations[kPlaneCount];
  double lastCos;
  double lastSin;
  double degreeFactor;  // radians per degree, set by the view reset
};

// Writes the fixed frame of every matrix; the plane's own 2 x 2 block gets the
// last step's cosine and sine, which the next SetPlaneAngle rewrites anyway.
void InitPlaneRotations(RotationState& rotations);

// Writes the cosine and sine of a step of `degrees` into the plane's block.
void SetPlaneAngle(RotationState& rotations, RotationPlane plane, int32_t degrees);

// Multiplies every vertex by the plane's matrix, in place.
void RotatePolytope(const RotationState& rotations, RotationPlane plane, Polytope& polytope);

// out = matrix * in; `in` and `out` may be the same point.
void TransformPoint(const PlaneRotation& matrix, const Point4& in, Point4& out);
