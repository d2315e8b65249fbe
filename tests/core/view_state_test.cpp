// The view reset: its calls to the scroll bars, switches and the initial pose.
#include "viewer/view_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fakes.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"

namespace {

// A bar clamps a position to the range in force, so every range goes out before the first
// position: 346 sent to a bar with a narrower range would be cut short.
TEST(ResetView, SetsTheBarsInOrder) {
  static Viewer viewer{};
  RecordingBars bars;
  viewer::ResetView(viewer, bars);
  const std::vector<BarCall> expected = {
      {"range", IDC_ROT_YZ, 0, 720}, {"range", IDC_ROT_XZ, 0, 720}, {"range", IDC_ROT_XY, 0, 720},
      {"range", IDC_ROT_ZT, 0, 720}, {"range", IDC_ROT_YT, 0, 720}, {"range", IDC_ROT_XT, 0, 720},
      {"pos", IDC_ROT_YZ, 346, 0},   {"pos", IDC_ROT_XZ, 68, 0},    {"pos", IDC_ROT_XY, 32, 0},
      {"pos", IDC_ROT_ZT, 0, 0},     {"pos", IDC_ROT_YT, 0, 0},     {"pos", IDC_ROT_XT, 0, 0},
      {"range", IDC_TRS, -470, 470}, {"pos", IDC_TRS, 0, 0}};
  EXPECT_EQ(bars.calls, expected);
}

TEST(ResetView, SwitchesPositionsAndDegreeFactor) {
  static Viewer viewer{};
  // Two fields start dirty, so the zeros expected below must come from the reset and not from the
  // empty Viewer.
  viewer.view.showSection = 1;
  viewer.view.cutOffset = 55;
  RecordingBars bars;
  viewer::ResetView(viewer, bars);
  EXPECT_EQ(viewer.view.showSection, 0);
  EXPECT_EQ(viewer.view.showProjection, 1);
  EXPECT_EQ(viewer.view.cutOffset, 0);
  const int32_t expected[6] = {346, 68, 32, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(viewer.view.rotationPos[i], expected[i]);
  // Exact on purpose: this is pi / 180 as a double, and a factor that is off in its last bit
  // fails.
  EXPECT_EQ(viewer.rotations.degreeFactor, 0.017453292519943295);
}

TEST(ResetView, TheInitialPose) {
  static Viewer viewer{};
  RecordingBars bars;
  viewer::ResetView(viewer, bars);
  // The three planes with T stand at 0, so T keeps its -200 and the other three squares still add
  // up to 3 * 200 * 200 = 120000. Vertex 15 is the opposite corner, with all signs reversed.
  const double vertex0[4] = {-200, -326.780035, -57.437091, 99.578056};
  const double vertex15[4] = {200, 326.780035, 57.437091, -99.578056};
  for (int axis = 0; axis < 4; ++axis) {
    // Half a unit of the sixth decimal, the precision of the numbers above.
    EXPECT_NEAR(viewer.polytope.vertices[0][axis], vertex0[axis], 5e-7);
    EXPECT_NEAR(viewer.polytope.vertices[15][axis], vertex15[axis], 5e-7);
  }
}

// The model is rebuilt, not turned back: after any gestures the vertices are
// the bits of the first reset.
TEST(ResetView, AfterAnyGesturesGivesTheFirstResetBitForBit) {
  static Viewer first{};
  static Viewer again{};
  RecordingBars firstBars;
  RecordingBars bars;
  RecordingSurface surface;
  viewer::ResetView(first, firstBars);
  viewer::ResetView(again, bars);
  EXPECT_EQ(
      std::memcmp(first.polytope.vertices, again.polytope.vertices, sizeof first.polytope.vertices),
      0);

  viewer::OnVScroll(again, bars, surface, kScrollThumbTrack, 100, IDC_ROT_XT);
  viewer::OnVScroll(again, bars, surface, kScrollLineDown, 0, IDC_ROT_ZT);
  viewer::OnVScroll(again, bars, surface, kScrollThumbTrack, -235, IDC_TRS);
  viewer::OnAmbos(again, surface);
  // Without a real change here, the comparison after the second reset would prove nothing.
  ASSERT_NE(
      std::memcmp(first.polytope.vertices, again.polytope.vertices, sizeof first.polytope.vertices),
      0);

  // Drops the calls of the first reset and the gestures, leaving those of the second reset to
  // compare.
  bars.calls.clear();
  viewer::ResetView(again, bars);
  EXPECT_EQ(
      std::memcmp(first.polytope.vertices, again.polytope.vertices, sizeof first.polytope.vertices),
      0);
  EXPECT_EQ(std::memcmp(&first.view, &again.view, sizeof first.view), 0);
  EXPECT_EQ(bars.calls, firstBars.calls);
}

}  // namespace
