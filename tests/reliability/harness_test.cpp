// The event harness: real runs pass, and each kind of broken state is caught
// by the next event's checks.
#include "fuzz/viewer_harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>

#include "viewer/control_ids.h"
#include "viewer/controls.h"
#include "viewer/frame.h"

namespace {

// Drives a ViewerHarness through Apply, which handles one event, checks the rules and returns an
// empty string or the text of a fault. Runs that must pass assert the empty string after each
// event. Tests of a broken state write a wrong value straight into the viewer or the window image,
// and a PaintEvent then brings on the checks that find it. Counts and maxima are read from
// stats(), while CompareWithReset and Restart are tried against the reset pose.
TEST(ViewerHarness, GesturesAndResetPass) {
  ViewerHarness harness;
  const Event run[] = {ClickEvent{IDC_AMBOS},
                       MakeScroll(IDC_ROT_ZT, kScrollThumbTrack, 37),
                       MakeScroll(IDC_ROT_ZT, kScrollThumbPosition, 37),
                       MakeScroll(IDC_ROT_ZT, kScrollEnd),
                       MakeScroll(IDC_TRS, kScrollLineDown),
                       MakeScroll(IDC_TRS, kScrollThumbTrack, -150),
                       MakeScroll(IDC_ROT_XT, kScrollLineDown),
                       PaintEvent{},
                       ClickEvent{IDC_INICIALIZAR}};
  for (const Event& event : run) ASSERT_EQ(harness.Apply(event), "") << replay::FormatEvent(event);
  EXPECT_EQ(harness.stats().events, 9);
  // Each event's frame and the check's second drawing of it.
  EXPECT_EQ(harness.stats().frames, 18);
  // A reset counts as three turns itself, so the count goes back to 3 and not to 0; a new harness
  // starts from 3 as well.
  EXPECT_EQ(harness.stats().turnsSinceReset, 3);
  EXPECT_GE(harness.stats().largestEntryCount, 24);
}

TEST(ViewerHarness, CountsTurnsUntilTheReset) {
  ViewerHarness harness;
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_ROT_YZ, kScrollLineUp)), "");
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_ROT_YZ, kScrollThumbTrack, 10)), "");
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_ROT_YZ, kScrollPageDown)), "");
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_TRS, kScrollLineDown)), "");
  // Four messages add only two to the 3 of a new harness: not every message is a turn.
  EXPECT_EQ(harness.stats().turnsSinceReset, 5);
  ASSERT_EQ(harness.Apply(ClickEvent{IDC_INICIALIZAR}), "");
  EXPECT_EQ(harness.stats().turnsSinceReset, 3);
}

// A turn by any angle is still a turn, so even hostile thumb positions keep
// every line end near the centre.
TEST(ViewerHarness, HostilePositionsKeepEveryRule) {
  ViewerHarness harness;
  // An arrow follows each extreme position of the TRS bar, so its step starts from whatever state
  // INT32_MAX or INT32_MIN left. The two messages before the reset name no control at all and then
  // the id -1 with a code of all one bits.
  const Event run[] = {ClickEvent{IDC_AMBOS},
                       MakeScroll(IDC_ROT_XT, kScrollThumbTrack, INT32_MIN),
                       MakeScroll(IDC_ROT_XT, kScrollThumbTrack, INT32_MAX),
                       MakeScroll(IDC_ROT_XT, kScrollLineDown),
                       MakeScroll(IDC_ROT_ZT, kScrollThumbTrack, 123456789),
                       MakeScroll(IDC_TRS, kScrollThumbTrack, INT32_MAX),
                       MakeScroll(IDC_TRS, kScrollLineDown),
                       MakeScroll(IDC_TRS, kScrollThumbTrack, INT32_MIN),
                       MakeScroll(IDC_TRS, kScrollLineUp),
                       MakeScroll(std::nullopt, kScrollThumbTrack, 5),
                       MakeScroll(-1, 0xFFFFFFFFu, 5),
                       ClickEvent{IDC_INICIALIZAR}};
  for (const Event& event : run) ASSERT_EQ(harness.Apply(event), "") << replay::FormatEvent(event);
}

TEST(ViewerHarness, VertexOffItsSphereIsCaught) {
  ViewerHarness harness;
  Point4& vertex = harness.mutable_viewer().polytope.vertices[5];
  // Scaling all four coordinates moves the vertex straight outward: at distance 400 by about 400 *
  // 1e-9 = 4e-7, which is above the 3e-7 asked of largestDrift below.
  for (int i = 0; i < 4; ++i) vertex[i] *= 1.0 + 1e-9;
  const std::string fault = harness.Apply(PaintEvent{});
  EXPECT_NE(fault.find("from the origin"), std::string::npos) << fault;
  EXPECT_GT(harness.stats().largestDrift, 3e-7);
}

TEST(ViewerHarness, SwitchThatIsNeitherZeroNorOneIsCaught) {
  ViewerHarness harness;
  harness.mutable_viewer().view.showProjection = 2;
  EXPECT_NE(harness.Apply(PaintEvent{}).find("switch"), std::string::npos);
}

TEST(ViewerHarness, BarThatNoLongerShowsTheStateIsCaught) {
  ViewerHarness harness;
  // Only the state is changed, not the bar, which still stands at its starting 32; 1003 in the
  // message is IDC_ROT_XY.
  harness.mutable_viewer().view.rotationPos[IndexOf(RotationPlane::XY)] = 40;
  const std::string fault = harness.Apply(PaintEvent{});
  EXPECT_NE(fault.find("bar 1003 shows 32"), std::string::npos) << fault;
}

TEST(ViewerHarness, ChangedTableCountIsCaught) {
  ViewerHarness harness;
  // A four-dimensional hypercube has 32 edges, so this drops one.
  harness.mutable_viewer().polytope.edgeCount = 31;
  EXPECT_NE(harness.Apply(PaintEvent{}).find("counts"), std::string::npos);
}

TEST(ViewerHarness, LineEndFarFromTheCentreIsCaught) {
  ViewerHarness harness;
  // Off the sphere, where no turn can take a vertex: drawn about 150 px out,
  // still inside the square.
  harness.mutable_viewer().polytope.vertices[0] = Point4{{200.0, 100.0, 412.0, 0.0}};
  const std::string fault = harness.Apply(PaintEvent{});
  // The pattern ends at the decimal point, which leaves the digits after it free.
  EXPECT_NE(fault.find("a line end lies 149."), std::string::npos) << fault;
}

TEST(ViewerHarness, LineEndOutsideTheSquareIsCaught) {
  ViewerHarness harness;
  // The point is about 583 from the origin, the root of 300 * 300 + 300 * 300 + 400 * 400, instead
  // of 400, and its line ends 28 px beyond the square's width.
  harness.mutable_viewer().polytope.vertices[0] = Point4{{300.0, 300.0, 400.0, 0.0}};
  const std::string fault = harness.Apply(PaintEvent{});
  EXPECT_NE(fault.find("line end (428, 200) outside the 400 x 400 square"), std::string::npos)
      << fault;
}

TEST(ViewerHarness, WriteOutsideTheSquareIsCaughtByThePixelChecks) {
  ViewerHarness harness;
  const WindowImage window = harness.window();
  // The pixel lies one to the left of the square's top left corner, which is at (150, 70) in the
  // window. Flipping a bit changes it whatever its value was.
  window.pixels[size_t(kFrameTop) * window.stride + kFrameLeft - 1] ^= 1;
  EXPECT_EQ(harness.Apply(PaintEvent{}, false), "");
  const std::string fault = harness.Apply(PaintEvent{}, true);
  EXPECT_NE(fault.find("window pixel (149, 70) outside the square"), std::string::npos) << fault;
}

TEST(ViewerHarness, WriteIntoTheGuardBandIsCaught) {
  ViewerHarness harness;
  const WindowImage window = harness.window();
  window.pixels[-1] ^= 1;  // the last guard pixel before the client area
  const std::string fault = harness.Apply(PaintEvent{});
  EXPECT_NE(fault.find("(-1, 0)"), std::string::npos) << fault;
}

TEST(ViewerHarness, ResetThatLeavesAnOldPoseIsCaught) {
  ViewerHarness harness;
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_ROT_XY, kScrollLineDown)), "");
  EXPECT_EQ(harness.CompareWithReset(false), "reset: a rotation position differs");
  // With the position put back by hand, the comparison gets as far as the vertices, which the
  // arrow's turn has moved. It names the first difference only, positions ahead of vertices.
  harness.mutable_viewer().view.rotationPos[IndexOf(RotationPlane::XY)] = 32;
  EXPECT_EQ(harness.CompareWithReset(false), "reset: vertex 0 differs from a fresh reset");
  ASSERT_EQ(harness.Apply(ClickEvent{IDC_INICIALIZAR}), "");
  EXPECT_EQ(harness.CompareWithReset(true), "");
}

TEST(ViewerHarness, RestartForgetsTheRunBefore) {
  ViewerHarness harness;
  ASSERT_EQ(harness.Apply(ClickEvent{IDC_AMBOS}), "");
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_ROT_YT, kScrollThumbTrack, 300)), "");
  ASSERT_EQ(harness.Restart(), "");
  EXPECT_EQ(harness.stats().events, 0);
  EXPECT_EQ(harness.stats().largestEntryCount, 0);
  EXPECT_EQ(harness.CompareWithReset(true), "");
  ASSERT_EQ(harness.Apply(MakeScroll(IDC_ROT_YT, kScrollLineDown)), "");
}

// The allowed drift of a vertex from the sphere grows with the turns made
// since the reset: the same small offset is caught just after it and passes
// after two thousand turns, and a larger one is caught even then.
struct DriftCase {
  const char* name;
  int turns;
  double offset;  // added to the distance of one vertex from the origin
  bool caught;
};

void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.name; }

class DriftBoundTest : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftBoundTest, OffsetOfAVertexAfterTurns) {
  const DriftCase& c = GetParam();
  ViewerHarness harness;
  constexpr int kBarsTurned[] = {IDC_ROT_ZT, IDC_ROT_XT, IDC_ROT_YZ, IDC_ROT_XY};
  for (int i = 0; i < c.turns; ++i) {
    // The positions climb in steps of 37 and wrap inside 0 to 720: i = 19 gives 703, i = 20 gives
    // 740 - 721 = 19.
    const Event turn = MakeScroll(kBarsTurned[i % 4], kScrollThumbTrack, (i * 37) % 721);
    ASSERT_EQ(harness.Apply(turn, false), "") << "turn " << i;
  }
  ASSERT_EQ(harness.stats().turnsSinceReset, c.turns + 3);

  Point4& vertex = harness.mutable_viewer().polytope.vertices[5];
  // The distance is measured, not taken as 400, because rounding in the turns may have moved it
  // already. The factor (radius + offset) / radius then adds the row's offset to the distance and
  // keeps the direction.
  double radius = 0.0;
  for (int i = 0; i < 4; ++i) radius += vertex[i] * vertex[i];
  radius = std::sqrt(radius);
  for (int i = 0; i < 4; ++i) vertex[i] *= (radius + c.offset) / radius;

  const std::string fault = harness.Apply(PaintEvent{}, false);
  EXPECT_EQ(fault.find("from the origin") != std::string::npos, c.caught) << fault;
}

// Together the rows place the allowed drift below 1e-10 at 3 turns and between 1e-10 and 1e-8 at
// 2003, leaving aside the drift the turns made themselves.
INSTANTIATE_TEST_SUITE_P(
    Offsets, DriftBoundTest,
    ::testing::Values(DriftCase{"TenToTheMinusTenIsCaughtAfterTheReset", 0, 1e-10, true},
                      DriftCase{"TenToTheMinusTenPassesAfter2000Turns", 2000, 1e-10, false},
                      DriftCase{"TenToTheMinusEightIsCaughtAfter2000Turns", 2000, 1e-8, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
