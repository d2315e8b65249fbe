// The section by the cutting space T = c: points, entries and their limits.
#include "geometry/section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "fakes.h"
#include "geometry/projection.h"
#include "viewer/view_state.h"

namespace {

std::vector<std::pair<int, int>> EntriesOf(const SectionResult& section) {
  std::vector<std::pair<int, int>> entries;
  for (int m = 0; m <= section.lastEntry; ++m) {
    entries.emplace_back(section.faceOfEntry[m], section.pointOfEntry[m]);
  }
  return entries;
}

// clang-format off
const std::vector<std::pair<int, int>> kCubeEntries = {
    {0, 0},  {0, 1},  {1, 0},  {1, 2},  {4, 1},  {4, 3},  {5, 2},  {5, 3},
    {6, 0},  {6, 4},  {9, 1},  {9, 5},  {14, 2}, {14, 6}, {17, 3}, {17, 7},
    {18, 4}, {18, 5}, {19, 4}, {19, 6}, {22, 5}, {22, 7}, {23, 6}, {23, 7}};

class SectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingBars bars;
    viewer::ResetView(viewer, bars);
  }

  Viewer viewer{};
};
// clang-format on

TEST_F(SectionTest, MidCutInTheResetPoseIsACubeOnTheEdgesAlongT) {
  ComputeSection(viewer.polytope, 0, viewer.section);
  ASSERT_EQ(viewer.section.pointCount, 8);
  EXPECT_EQ(viewer.section.lastEntry, 23);
  EXPECT_EQ(EntriesOf(viewer.section), kCubeEntries);

  // Each point is the midpoint of its edge (beta = 0.5), projected along T.
  const int edgesAlongT[8] = {0, 3, 8, 11, 20, 23, 28, 31};
  for (int k = 0; k < 8; ++k) {
    const Edge edge = viewer.polytope.edges[edgesAlongT[k]];
    Point4 expected;
    for (int axis = 0; axis < 4; ++axis) {
      const double s = viewer.polytope.vertices[edge.start][axis];
      const double e = viewer.polytope.vertices[edge.end][axis];
      expected[axis] = 0.5 * (e - s) + s;
    }
    ProjectAlongT(expected, expected);
    EXPECT_EQ(std::memcmp(&expected, &viewer.section.points[k], sizeof expected), 0) << k;
  }
}

TEST_F(SectionTest, CutThroughACellGivesItsVertices) {
  struct Case {
    int cut;
    int firstVertex;  // the cell's vertices are firstVertex, +2, +4, ...
  } cases[] = {{200, 1}, {-200, 0}};
  for (const Case& c : cases) {
    ComputeSection(viewer.polytope, c.cut, viewer.section);
    ASSERT_EQ(viewer.section.pointCount, 8) << c.cut;
    EXPECT_EQ(EntriesOf(viewer.section), kCubeEntries) << c.cut;
    for (int k = 0; k < 8; ++k) {
      Point4 vertex = viewer.polytope.vertices[c.firstVertex + 2 * k];
      ProjectAlongT(vertex, vertex);
      EXPECT_EQ(std::memcmp(&vertex, &viewer.section.points[k], sizeof vertex), 0) << c.cut;
    }
  }
}

TEST_F(SectionTest, CutsBeyondTheHypercubeFindNothing) {
  for (int cut : {205, -205, 401, -401, 470, -470}) {
    ComputeSection(viewer.polytope, cut, viewer.section);
    EXPECT_EQ(viewer.section.pointCount, 0) << cut;
    EXPECT_EQ(viewer.section.lastEntry, -1) << cut;
  }
}

TEST_F(SectionTest, RepeatedCallsGiveTheSameBitsWhateverTheRecordHeld) {
  SetPlaneAngle(viewer.rotations, RotationPlane::XT, 29);
  RotatePolytope(viewer.rotations, RotationPlane::XT, viewer.polytope);
  static SectionResult first{};
  static SectionResult second;
  std::memset(&second, 0x33, sizeof second);
  ComputeSection(viewer.polytope, 37, first);
  ComputeSection(viewer.polytope, 37, second);
  ASSERT_GT(first.pointCount, 0);
  EXPECT_EQ(first.pointCount, second.pointCount);
  EXPECT_EQ(first.lastEntry, second.lastEntry);
  EXPECT_EQ(std::memcmp(first.points, second.points, sizeof(Point4) * first.pointCount), 0);
  EXPECT_EQ(EntriesOf(first), EntriesOf(second));
}

// The hypercube turned so that T = (t + x + y + z) / 2: six vertices lie in the
// space T = 0, and none of their edges is parallel to it, so each is found once
// per edge: 24 points and 72 entries, more than a list of 40 could hold.
TEST(SectionThroughVertices, MakesMoreEntriesThanTheTableCapacity) {
  static Polytope polytope{};
  BuildHypercube(polytope);
  const double rows[4][4] = {{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}};
  for (int i = 0; i < polytope.vertexCount; ++i) {
    const Point4 v = polytope.vertices[i];
    for (int r = 0; r < 4; ++r) {
      polytope.vertices[i][r] =
          (rows[r][0] * v[0] + rows[r][1] * v[1] + rows[r][2] * v[2] + rows[r][3] * v[3]) / 2;
    }
  }
  static SectionResult section{};
  ComputeSection(polytope, 0, section);
  EXPECT_EQ(section.pointCount, 24);
  EXPECT_EQ(section.lastEntry, 71);
  ASSERT_LT(section.lastEntry, kEntryCapacity);
  for (int m = 1; m <= section.lastEntry; ++m) {  // grouped by face, then by point
    const bool ordered = section.faceOfEntry[m - 1] < section.faceOfEntry[m] ||
                         (section.faceOfEntry[m - 1] == section.faceOfEntry[m] &&
                          section.pointOfEntry[m - 1] < section.pointOfEntry[m]);
    EXPECT_TRUE(ordered) << m;
  }
}

TEST(SectionEdges, ParallelEdgesNeverGiveAPoint) {
  static Polytope polytope{};
  BuildHypercube(polytope);  // unturned: the cell T = 200 lies in the cut
  static SectionResult section{};
  ComputeSection(polytope, 200, section);
  EXPECT_EQ(section.pointCount, 8);  // only the eight edges along T
}

TEST(PointDifference, OutputMayBeEitherInput) {
  Point4 a{{5, 6, 7, 8}};
  const Point4 b{{1, 2, 3, 4}};
  PointDifference(a, b, a);
  EXPECT_EQ(a[kT], 4.0);
  Point4 c{{1, 1, 1, 1}};
  Point4 d{{3, 5, 7, 9}};
  PointDifference(c, d, d);
  EXPECT_EQ(d[kZ], -8.0);
}

}  // namespace
