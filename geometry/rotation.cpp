// Plane rotation matrices and their application to points and to the model.
#include "geometry/rotation.h"

#include "geometry/trig.h"

namespace {

// Keeps one matrix per plane and turns the model in small steps. InitPlaneRotations has to run
// first, because SetPlaneAngle rewrites only the four cells of a plane's block and relies on the
// identity around them. RotatePolytope then applies the stored matrix to the vertices themselves,
// so turns accumulate in the vertex table and not in the matrices.
void WriteBlock(PlaneRotation& matrix, PlaneAxes axes, double cosine, double sine) {
  // Sine sits in row p, so a positive angle turns q towards p: in XY at 90 degrees, X = 0, Y = 1
  // becomes X = 1, Y = 0, up to rounding.
  matrix.m[axes.p][axes.q] = sine;
  matrix.m[axes.p][axes.p] = cosine;
  matrix.m[axes.q][axes.p] = -sine;
  matrix.m[axes.q][axes.q] = cosine;
}

}  // namespace

void InitPlaneRotations(RotationState& rotations) {
  for (RotationPlane plane : kAllPlanes) {
    PlaneRotation& matrix = rotations.planeRotations[IndexOf(plane)];
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        matrix.m[row][column] = row == column ? 1.0 : 0.0;
      }
    }
    WriteBlock(matrix, AxesOf(plane), rotations.lastCos, rotations.lastSin);
  }
}

void SetPlaneAngle(RotationState& rotations, RotationPlane plane, int32_t degrees) {
  const double theta = static_cast<double>(degrees) * rotations.degreeFactor;
  SinCos(theta, rotations.lastSin, rotations.lastCos);
  WriteBlock(rotations.planeRotations[IndexOf(plane)], AxesOf(plane), rotations.lastCos,
             rotations.lastSin);
}

void TransformPoint(const PlaneRotation& matrix, const Point4& in, Point4& out) {
  const Point4 source = in;  // read all of `in` before `out` is written
  double result[4];
  for (int i = 0; i < 4; ++i) {
    result[i] = matrix.m[i][0] * source[0] + matrix.m[i][1] * source[1] +
                matrix.m[i][2] * source[2] + matrix.m[i][3] * source[3];
  }
  for (int i = 0; i < 4; ++i) out[i] = result[i];
}

void RotatePolytope(const RotationState& rotations, RotationPlane plane, Polytope& polytope) {
  const PlaneRotation& matrix = rotations.planeRotations[IndexOf(plane)];
  for (int32_t i = 0; i < polytope.vertexCount; ++i) {
    TransformPoint(matrix, polytope.vertices[i], polytope.vertices[i]);
  }
}
