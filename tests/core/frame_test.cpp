// One frame: the order of the drawing operations, the lines of each picture
// and the pixel mapping.
#include "viewer/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "fakes.h"
#include "geometry/projection.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { viewer::ResetView(viewer, bars); }

  Viewer viewer{};
  RecordingBars bars;
  RecordingSurface surface;
};

// The canvas must be copied before it is released, and the pens are deleted in the reverse order
// of their creation. The projection's pen is selected twice: once for the square and again for the
// picture's own lines.
TEST_F(FrameTest, OperationsInOrderWithBothPictures) {
  viewer.view.showSection = 1;
  viewer::RenderFrame(viewer, surface);
  const std::vector<std::string> expected = {"pen section",
                                             "pen projection",
                                             "open window",
                                             "canvas 402x402",
                                             "select projection",
                                             "select brush",
                                             "rectangle 0,0,400,400",
                                             "select projection",
                                             "lines",
                                             "select section",
                                             "lines",
                                             "copy 400x400 to 150,70",
                                             "release canvas",
                                             "release window",
                                             "delete projection",
                                             "delete section"};
  EXPECT_EQ(surface.log, expected);
}

TEST_F(FrameTest, BothSwitchesOffDrawsTheSquareAlone) {
  viewer.view.showProjection = 0;
  viewer::RenderFrame(viewer, surface);
  EXPECT_TRUE(surface.lines.empty());
  // Entries 0 to 5 are the two pens, the window, the canvas, a pen and the brush. The copy right
  // after the rectangle shows that neither picture selected its pen.
  EXPECT_EQ(surface.log[6], "rectangle 0,0,400,400");
  EXPECT_EQ(surface.log[7], "copy 400x400 to 150,70");
}

TEST_F(FrameTest, TheFirstFrameIsTheProjectionAlone) {
  viewer::RenderFrame(viewer, surface);
  std::vector<Line> projection;
  std::vector<Line> section;
  EXPECT_TRUE(surface.LinesOf(kProjectionColour, projection));
  EXPECT_FALSE(surface.LinesOf(kSectionColour, section));
  // One line for each of the hypercube's 32 edges.
  EXPECT_EQ(projection.size(), 32u);
}

TEST_F(FrameTest, MidSectionIsTheTwelveEdgesOfACube) {
  viewer.view.showProjection = 0;
  viewer.view.showSection = 1;
  viewer::RenderFrame(viewer, surface);
  std::vector<Line> section;
  ASSERT_TRUE(surface.LinesOf(kSectionColour, section));
  ASSERT_EQ(section.size(), 12u);

  // The joined point pairs, as pixels of the midpoints of the edges along T.
  const int edgesAlongT[8] = {0, 3, 8, 11, 20, 23, 28, 31};
  // Edge k of the list joins vertices 2k and 2k + 1: for k = 4, edge 20 joins 8 and 9. The index k
  // therefore numbers the cube's corners by bits, and two corners are joined when their numbers
  // differ in one bit.
  std::pair<int, int> pixel[8];
  for (int k = 0; k < 8; ++k) {
    const Edge edge = viewer.polytope.edges[edgesAlongT[k]];
    Point4 mid;
    for (int axis = 0; axis < 4; ++axis) {
      const double s = viewer.polytope.vertices[edge.start][axis];
      // Pixels are compared exactly. Another form of the same midpoint could round differently,
      // and the truncation in PixelOf could then give the neighbouring pixel.
      mid[axis] = 0.5 * (viewer.polytope.vertices[edge.end][axis] - s) + s;
    }
    // Both projections work in place, T first and then X, which leaves Y and Z as the picture's
    // coordinates.
    ProjectAlongT(mid, mid);
    ProjectAlongX(mid, mid);
    pixel[k] = {PixelOf(mid[kY]), PixelOf(mid[kZ])};
  }
  const int pairs[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 5},
                            {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
  // The order of the lines is free, but each must appear as often as expected and run from the
  // same end, since the start comes first in the key.
  std::multiset<std::vector<int>> expected;
  for (const auto& p : pairs) {
    expected.insert({pixel[p[0]].first, pixel[p[0]].second, pixel[p[1]].first, pixel[p[1]].second});
  }
  std::multiset<std::vector<int>> drawn;
  for (const Line& line : section) drawn.insert({line.x0, line.y0, line.x1, line.y1});
  EXPECT_EQ(drawn, expected);
}

TEST_F(FrameTest, CutBeyondTheHypercubeDrawsNoSectionButStillComputes) {
  viewer.view.showSection = 1;
  // A corner lies sqrt(4 * 200 * 200) = 400 from the centre, so a cut at 470 misses the hypercube
  // in any pose.
  viewer.view.cutOffset = 470;
  viewer.section.lastEntry = 99;  // stale, to see that the frame recomputes it
  viewer::RenderFrame(viewer, surface);
  std::vector<Line> section;
  EXPECT_FALSE(surface.LinesOf(kSectionColour, section));
  EXPECT_EQ(viewer.section.lastEntry, -1);
}

TEST_F(FrameTest, TwoFramesWithoutChangeDrawTheSameLines) {
  viewer.view.showSection = 1;
  // This frame goes to the fixture's surface. The two compared frames get surfaces of their own,
  // so each holds one frame and numbers its pens from 0.
  viewer::OnVScroll(viewer, bars, surface, kScrollThumbTrack, 123, IDC_ROT_ZT);
  RecordingSurface first;
  RecordingSurface second;
  viewer::RenderFrame(viewer, first);
  viewer::RenderFrame(viewer, second);
  EXPECT_EQ(first.lines, second.lines);
}

// If projecting wrote back into the model, each frame would start from the flattened result of the
// one before.
TEST_F(FrameTest, RenderingLeavesTheModelVerticesAlone) {
  const Polytope before = viewer.polytope;
  viewer.view.showSection = 1;
  viewer::RenderFrame(viewer, surface);
  EXPECT_EQ(std::memcmp(before.vertices, viewer.polytope.vertices, sizeof before.vertices), 0);
}

// The pixel is the coordinate plus 200 with the fraction dropped: -36.36 + 200 = 163.64 gives 163,
// and -0.5 + 200 = 199.5 gives 199.
TEST(PixelOf, TruncatesTheSumRoundedToADouble) {
  EXPECT_EQ(PixelOf(79.99999999999999), 280);  // the sum rounds to 280.0 exactly
  EXPECT_EQ(PixelOf(-36.36363636363637), 163);
  EXPECT_EQ(PixelOf(-0.5), 199);
  EXPECT_EQ(PixelOf(0.0), 200);
  EXPECT_EQ(PixelOf(120.6), 320);
}

TEST(UnturnedHypercube, CornersLandOnTheirPixels) {
  static Viewer viewer{};
  // Builds the figure without ResetView, so no starting turn is applied. The record is
  // zero-filled, so the projection must be switched on by hand.
  BuildHypercube(viewer.polytope);
  viewer.view.showProjection = 1;
  RecordingSurface surface;
  viewer::RenderFrame(viewer, surface);
  // Edge 0 runs from vertex 0; edge 31 ends in vertex 15.
  EXPECT_EQ(surface.lines[0].x0, 163);
  EXPECT_EQ(surface.lines[0].y0, 163);
  // Opposite corners are not equally far from the centre pixel 200: one falls about 36 before it
  // and the other 80 after it, because the perspective depends on their depth.
  EXPECT_EQ(surface.lines[31].x1, 280);
  EXPECT_EQ(surface.lines[31].y1, 280);
}

}  // namespace
