// Plane rotations: matrices, in-place transforms and the pose they build up.
#include "geometry/rotation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

// Checks that a plane's matrix is set from an angle in degrees and then applied to the vertices in
// place. The state has to be prepared in order: the degree factor and the fixed parts of the
// matrices first, then an angle for one plane, then the rotation with that same plane. Each turn
// starts from the pose the previous one left, so both the order of turns and their rounding show
// in the vertices. Most comparisons therefore allow a small tolerance, and memory is compared
// where the result has to be exact.
constexpr double kDegree = 0.017453292519943295;

class RotationTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so the turns of one test never reach another.
  // The factor is pi / 180 and has to be in place before Turn sets an angle.
  void SetUp() override {
    BuildHypercube(polytope);
    rotations.degreeFactor = kDegree;
    InitPlaneRotations(rotations);
  }

  // The angle is a step from the present pose, not a position: two turns of 10 degrees in one
  // plane add up to 20.
  void Turn(RotationPlane plane, int degrees) {
    SetPlaneAngle(rotations, plane, degrees);
    RotatePolytope(rotations, plane, polytope);
  }

  Polytope polytope{};
  RotationState rotations{};
};

// A zero step has cosine 1 and sine 0, so each coordinate is multiplied by 1 and has only zeros
// added, which leaves its bits alone.
TEST_F(RotationTest, ZeroStepLeavesEveryVertexUnchanged) {
  Polytope before = polytope;
  for (RotationPlane plane : kAllPlanes) Turn(plane, 0);
  EXPECT_EQ(std::memcmp(before.vertices, polytope.vertices, sizeof before.vertices), 0);
}

// The new X is the old Y and the new Y is minus the old X, so vertex 0 goes from X = Y = -200 to X
// = -200, Y = 200. Vertex 1 differs from it only in T, which this plane does not touch. The
// tolerance is needed because the cosine of 90 degrees comes out as a tiny number instead of zero.
TEST_F(RotationTest, XyByNinetyTurnsPlusYTowardsPlusX) {
  Turn(RotationPlane::XY, 90);
  const double expected0[4] = {-200, -200, 200, -200};
  const double expected1[4] = {200, -200, 200, -200};
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_NEAR(polytope.vertices[0][axis], expected0[axis], 1e-13);
    EXPECT_NEAR(polytope.vertices[1][axis], expected1[axis], 1e-13);
  }
}

// A quarter turn in each plane, worked out by hand from the rule that a
// positive turn in the plane of axes p < q takes +q into +p: the point
// (T, X, Y, Z) = (10, 20, 30, 40) and where it must land.
struct QuarterTurn {
  const char* name;
  RotationPlane plane;
  double expected[4];  // T, X, Y, Z
};

void PrintTo(const QuarterTurn& c, std::ostream* os) { *os << c.name; }

class QuarterTurnTest : public ::testing::TestWithParam<QuarterTurn> {};

TEST_P(QuarterTurnTest, MovesOnlyThePlanesTwoCoordinates) {
  // These objects live on from case to case, so each case prepares again what it uses: the
  // matrices, the angle of its plane and the single vertex.
  static RotationState rotations{};
  rotations.degreeFactor = kDegree;
  InitPlaneRotations(rotations);
  static Polytope polytope{};
  polytope.vertexCount = 1;
  polytope.vertices[0] = Point4{{10, 20, 30, 40}};
  SetPlaneAngle(rotations, GetParam().plane, 90);
  RotatePolytope(rotations, GetParam().plane, polytope);
  for (int axis = 0; axis < 4; ++axis) {
    EXPECT_NEAR(polytope.vertices[0][axis], GetParam().expected[axis], 1e-13) << "axis " << axis;
  }
}

// T is axis 0, so in the three planes with T it is the receiving axis although the name puts it
// last. For XT, T = 10 and X = 20 become T = 20 and X = -10.
INSTANTIATE_TEST_SUITE_P(
    Planes, QuarterTurnTest,
    ::testing::Values(QuarterTurn{"YZTakesZIntoY", RotationPlane::YZ, {10, 20, 40, -30}},
                      QuarterTurn{"XZTakesZIntoX", RotationPlane::XZ, {10, 40, 30, -20}},
                      QuarterTurn{"XYTakesYIntoX", RotationPlane::XY, {10, 30, -20, 40}},
                      QuarterTurn{"ZTTakesZIntoT", RotationPlane::ZT, {40, 20, 30, -10}},
                      QuarterTurn{"YTTakesYIntoT", RotationPlane::YT, {30, 20, -10, 40}},
                      QuarterTurn{"XTTakesXIntoT", RotationPlane::XT, {20, -10, 30, 40}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RotationTest, ThirtyDegreesHaveASineOfOneHalf) {
  SetPlaneAngle(rotations, RotationPlane::XY, 30);
  EXPECT_NEAR(rotations.lastSin, 0.5, 1e-15);
}

TEST_F(RotationTest, StepAndOppositeStepRestoreThePoseWithinRounding) {
  // Starting from a turned pose gives coordinates with long fractions, so the two steps really do
  // round. The pose is therefore compared within 1e-13 and not bit for bit.
  Turn(RotationPlane::XZ, 68);
  const Polytope before = polytope;
  Turn(RotationPlane::YZ, 4);
  Turn(RotationPlane::YZ, -4);
  for (int i = 0; i < 16; ++i) {
    for (int axis = 0; axis < 4; ++axis) {
      EXPECT_NEAR(polytope.vertices[i][axis], before.vertices[i][axis], 1e-13);
    }
  }
}

TEST_F(RotationTest, InPlaceTransformEqualsSeparateOutput) {
  SetPlaneAngle(rotations, RotationPlane::ZT, 123);
  const PlaneRotation& m = rotations.planeRotations[IndexOf(RotationPlane::ZT)];
  Point4 point{{12.5, -7.25, 3.0, 190.0}};
  Point4 separate{{9, 9, 9, 9}};
  // The separate result has to be computed first, because the next call overwrites the input. A
  // transform that stored a coordinate before reading them all would give a different point there.
  TransformPoint(m, point, separate);
  TransformPoint(m, point, point);
  EXPECT_EQ(std::memcmp(&point, &separate, sizeof point), 0);
}

TEST(InitPlaneRotations, WritesTheFixedFrameWhateverTheMatricesHeld) {
  static RotationState rotations;
  // Fills the matrices with values far from 0 and 1, so an entry that is not written shows up. The
  // degree factor is overwritten too, but no angle is set in this test.
  std::memset(&rotations, 0x7F, sizeof rotations);
  // The two values are no real cosine and sine pair. They differ so that a swap of the two would
  // be noticed.
  rotations.lastCos = 0.25;
  rotations.lastSin = 0.75;
  InitPlaneRotations(rotations);
  for (RotationPlane plane : kAllPlanes) {
    const PlaneAxes axes = AxesOf(plane);
    const PlaneRotation& m = rotations.planeRotations[IndexOf(plane)];
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        // The block is the four entries where both row and column belong to the plane. For XY
        // these are rows and columns X and Y, and the remaining twelve have to match the identity
        // matrix.
        const bool inBlock =
            (row == axes.p || row == axes.q) && (column == axes.p || column == axes.q);
        if (inBlock) continue;
        EXPECT_EQ(m.m[row][column], row == column ? 1.0 : 0.0);
      }
    }
    EXPECT_EQ(m.m[axes.p][axes.p], 0.25);
    EXPECT_EQ(m.m[axes.p][axes.q], 0.75);
    EXPECT_EQ(m.m[axes.q][axes.p], -0.75);
  }
}

// The tolerance is half a unit in the sixth decimal, the precision to which the expected values
// are written. The array reference accepts only lists that fit four values.
void ExpectVertex(const Point4& vertex, const double (&expected)[4]) {
  for (int axis = 0; axis < 4; ++axis) EXPECT_NEAR(vertex[axis], expected[axis], 5e-7);
}

TEST_F(RotationTest, TheResetPoseToSixDecimals) {
  Turn(RotationPlane::XZ, 68);
  Turn(RotationPlane::XY, 32);
  Turn(RotationPlane::YZ, 346);
  ExpectVertex(polytope.vertices[0], {-200, -326.780035, -57.437091, 99.578056});
  ExpectVertex(polytope.vertices[1], {200, -326.780035, -57.437091, 99.578056});
  ExpectVertex(polytope.vertices[15], {200, 326.780035, 57.437091, -99.578056});
  for (int i = 0; i < 16; ++i) {  // none of these planes contains T
    // Exact equality holds because T is only multiplied by 1 and added to zeros. The lowest bit of
    // a vertex index gives the sign of its T.
    EXPECT_EQ(polytope.vertices[i][kT], (i & 1) ? 200.0 : -200.0);
  }
}

// These are the reset pose's three steps in reverse. Rotations in planes that share an axis do not
// commute, so vertex 0 ends with X near -317.24 instead of -326.78.
TEST_F(RotationTest, TheSameStepsInAnotherOrderGiveAnotherPose) {
  Turn(RotationPlane::YZ, 346);
  Turn(RotationPlane::XY, 32);
  Turn(RotationPlane::XZ, 68);
  ExpectVertex(polytope.vertices[0], {-200, -317.244683, -17.555355, 138.013117});
}

TEST(RotatePolytope, NoVerticesNothingHappens) {
  static Polytope empty{};
  static RotationState rotations{};
  rotations.degreeFactor = kDegree;
  InitPlaneRotations(rotations);
  SetPlaneAngle(rotations, RotationPlane::XY, 45);
  empty.vertices[0] = Point4{{1, 2, 3, 4}};
  RotatePolytope(rotations, RotationPlane::XY, empty);
  // One pass of the loop would have turned X into (2 + 3) * 0.7071, about 3.54, so an unchanged 2
  // shows that the vertex count of zero was obeyed.
  EXPECT_EQ(empty.vertices[0][kX], 2.0);
}

}  // namespace
