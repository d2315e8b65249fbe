// The hypercube's tables as the extrusion builds them.
#include "geometry/polytope.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geometry/rotation.h"

namespace {

struct EdgeRow {
  int start;
  int end;
};

// Every edge, in table order.
// clang-format off
constexpr EdgeRow kEdges[32] = {
    {0, 1},   {0, 2},   {1, 3},   {2, 3},   {0, 4},   {1, 5},   {2, 6},   {3, 7},
    {4, 5},   {4, 6},   {5, 7},   {6, 7},   {0, 8},   {1, 9},   {2, 10},  {3, 11},
    {4, 12},  {5, 13},  {6, 14},  {7, 15},  {8, 9},   {8, 10},  {9, 11},  {10, 11},
    {8, 12},  {9, 13},  {10, 14}, {11, 15}, {12, 13}, {12, 14}, {13, 15}, {14, 15}};
// clang-format on

struct FaceRow {
  // The corners go round the square, so neighbours in the list, and the last with the first, share
  // an edge.
  int corners[4];
  // Slots 0 and 1 hold one pair of opposite edges, slots 2 and 3 the other. Face 0 has edges 0
  // (0-1) and 3 (2-3), then 1 (0-2) and 2 (1-3).
  int edges[4];
};

// Every face: its corners in order and its edges by slot.
// clang-format off
constexpr FaceRow kFaces[24] = {
    {{0, 1, 3, 2}, {0, 3, 1, 2}},        {{0, 1, 5, 4}, {0, 8, 4, 5}},
    {{0, 2, 6, 4}, {1, 9, 4, 6}},        {{1, 3, 7, 5}, {2, 10, 5, 7}},
    {{2, 3, 7, 6}, {3, 11, 6, 7}},       {{4, 5, 7, 6}, {8, 11, 9, 10}},
    {{0, 1, 9, 8}, {0, 20, 12, 13}},     {{0, 2, 10, 8}, {1, 21, 12, 14}},
    {{1, 3, 11, 9}, {2, 22, 13, 15}},    {{2, 3, 11, 10}, {3, 23, 14, 15}},
    {{0, 4, 12, 8}, {4, 24, 12, 16}},    {{1, 5, 13, 9}, {5, 25, 13, 17}},
    {{2, 6, 14, 10}, {6, 26, 14, 18}},   {{3, 7, 15, 11}, {7, 27, 15, 19}},
    {{4, 5, 13, 12}, {8, 28, 16, 17}},   {{4, 6, 14, 12}, {9, 29, 16, 18}},
    {{5, 7, 15, 13}, {10, 30, 17, 19}},  {{6, 7, 15, 14}, {11, 31, 18, 19}},
    {{8, 9, 11, 10}, {20, 23, 21, 22}},  {{8, 9, 13, 12}, {20, 28, 24, 25}},
    {{8, 10, 14, 12}, {21, 29, 24, 26}}, {{9, 11, 15, 13}, {22, 30, 25, 27}},
    {{10, 11, 15, 14}, {23, 31, 26, 27}}, {{12, 13, 15, 14}, {28, 31, 29, 30}}};
// clang-format on

TEST(BuildHypercube, CountsAndVerticesFollowTheBitRule) {
  static Polytope polytope{};
  BuildHypercube(polytope);
  // The counts stop the test when they are wrong, since the loops below use fixed sizes.
  ASSERT_EQ(polytope.vertexCount, 16);
  ASSERT_EQ(polytope.edgeCount, 32);
  ASSERT_EQ(polytope.faceCount, 24);
  for (int i = 0; i < 16; ++i) {
    for (int axis = 0; axis < 4; ++axis) {
      // Bit number axis of the vertex number chooses the end: vertex 5 is binary 0101, so axes 0
      // and 2 are at 200 and axes 1 and 3 at -200.
      const double expected = (i >> axis) & 1 ? 200.0 : -200.0;
      EXPECT_EQ(polytope.vertices[i][axis], expected) << "vertex " << i << " axis " << axis;
    }
  }
}

// The order matters as well as the content, because faces name their edges by number.
TEST(BuildHypercube, EdgeTableRowForRow) {
  static Polytope polytope{};
  BuildHypercube(polytope);
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(polytope.edges[k].start, kEdges[k].start) << "edge " << k;
    EXPECT_EQ(polytope.edges[k].end, kEdges[k].end) << "edge " << k;
  }
}

TEST(BuildHypercube, FaceTablesRowForRowSlotForSlot) {
  static Polytope polytope{};
  BuildHypercube(polytope);
  for (int f = 0; f < 24; ++f) {
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(polytope.faceVertices[f][slot], kFaces[f].corners[slot]) << "face " << f;
      EXPECT_EQ(polytope.faceEdges[f][slot], kFaces[f].edges[slot]) << "face " << f;
    }
  }
}

// Independent of the tables above: each edge joins two vertices that differ
// in one axis, from the -200 end; each face slot holds the edge that joins its
// named corner pair in the named orientation.
TEST(BuildHypercube, EdgesAndFaceSlotsAreConsistentWithTheVertices) {
  static Polytope polytope{};
  BuildHypercube(polytope);
  for (int k = 0; k < polytope.edgeCount; ++k) {
    const Edge edge = polytope.edges[k];
    EXPECT_LT(edge.start, edge.end);
    const int difference = edge.end - edge.start;
    EXPECT_TRUE(difference == 1 || difference == 2 || difference == 4 || difference == 8);
    // The vertex numbers differ in a single bit, and its place is the axis the edge runs along:
    // edge 4 joins 0 and 4, a difference of 4, so axis 2.
    int axis = 0;
    while ((1 << axis) != difference) ++axis;
    EXPECT_EQ(polytope.vertices[edge.start][axis], -200.0);
    EXPECT_EQ(polytope.vertices[edge.end][axis], 200.0);
  }
  // Slot 1 reads its corners as 3 and 2 because the corners go round the face, which puts the
  // lower end of the far edge last. For face 1, corners 0, 1, 5, 4, it is the edge from 4 to 5.
  const int slotCorners[4][2] = {{0, 1}, {3, 2}, {0, 3}, {1, 2}};
  for (int f = 0; f < polytope.faceCount; ++f) {
    for (int slot = 0; slot < 4; ++slot) {
      const Edge edge = polytope.edges[polytope.faceEdges[f][slot]];
      EXPECT_EQ(edge.start, polytope.faceVertices[f][slotCorners[slot][0]]) << "face " << f;
      EXPECT_EQ(edge.end, polytope.faceVertices[f][slotCorners[slot][1]]) << "face " << f;
    }
  }
}

TEST(BuildHypercube, NoSlotDependsOnWhatTheTablesHeldBefore) {
  static Polytope clean{};
  static Polytope dirty;
  // Fills the counts with junk too, so the build must set them itself before it extends any table.
  std::memset(&dirty, 0x5A, sizeof dirty);
  BuildHypercube(clean);
  BuildHypercube(dirty);
  // Only the 24 faces in use are compared, and below only the 32 edges.
  EXPECT_EQ(std::memcmp(clean.faceEdges, dirty.faceEdges, sizeof(int32_t) * 4 * 24), 0);
  EXPECT_EQ(std::memcmp(clean.edges, dirty.edges, sizeof(Edge) * 32), 0);
}

TEST(BuildHypercube, RebuildAfterRotationGivesTheSameTablesBitForBit) {
  static Polytope first{};
  static Polytope again{};
  BuildHypercube(first);
  BuildHypercube(again);
  static RotationState rotations{};
  // Pi / 180, for angles given in degrees. The zero-filled record has no factor of its own.
  rotations.degreeFactor = 0.017453292519943295;
  InitPlaneRotations(rotations);
  SetPlaneAngle(rotations, RotationPlane::XT, 37);
  RotatePolytope(rotations, RotationPlane::XT, again);
  SetPlaneAngle(rotations, RotationPlane::YZ, 11);
  RotatePolytope(rotations, RotationPlane::YZ, again);
  // Makes sure that the turns changed the figure; otherwise the last comparison would prove
  // nothing about rebuilding.
  ASSERT_NE(std::memcmp(&first, &again, sizeof first), 0);
  BuildHypercube(again);
  // Equal to the last bit because the build writes the coordinates afresh. Turning back would
  // leave rounding errors.
  EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
}

TEST(Extrude, FirstStepsFromASingleVertex) {
  static Polytope polytope{};
  polytope.vertices[0] = Point4{{-200, -200, -200, -200}};
  // The edge and face counts start at 0 from the zero fill, so this is a figure of one point.
  polytope.vertexCount = 1;

  // Each step doubles the vertices, doubles the edges and adds one per old vertex, and doubles the
  // faces and adds one per old edge. From one point that gives 2 vertices, 0 + 1 = 1 edge and 0 +
  // 0 = 0 faces.
  Extrude(polytope, 400, 0, 0, 0);
  EXPECT_EQ(polytope.vertexCount, 2);
  EXPECT_EQ(polytope.edgeCount, 1);
  EXPECT_EQ(polytope.faceCount, 0);  // no faces on entry: side faces only
  EXPECT_EQ(polytope.edges[0].start, 0);
  EXPECT_EQ(polytope.edges[0].end, 1);
  EXPECT_EQ(polytope.vertices[1][kT], 200.0);

  Extrude(polytope, 0, 400, 0, 0);
  EXPECT_EQ(polytope.vertexCount, 4);
  EXPECT_EQ(polytope.edgeCount, 4);
  EXPECT_EQ(polytope.faceCount, 1);
  // The old edge 0-1 and its copy 2-3 are opposite sides, so going round the face passes the copy
  // backwards.
  const int firstFace[4] = {0, 1, 3, 2};
  for (int corner = 0; corner < 4; ++corner) {
    EXPECT_EQ(polytope.faceVertices[0][corner], firstFace[corner]);
  }

  // The square becomes a cube: 2 * 4 = 8 vertices, 2 * 4 + 4 = 12 edges and 2 * 1 + 4 = 6 faces.
  // One more step would give the hypercube's 16, 32 and 24.
  Extrude(polytope, 0, 0, 400, 0);
  EXPECT_EQ(polytope.vertexCount, 8);
  EXPECT_EQ(polytope.edgeCount, 12);
  EXPECT_EQ(polytope.faceCount, 6);
}

}  // namespace
