// The scroll-bar and button handlers, case by case.
#include "viewer/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "fakes.h"
#include "viewer/control_ids.h"

namespace {

// One row of the table: the state before a scroll message, the message, and what must hold after
// it. The row for a line down on the XT bar reads: position 100 becomes 104, the figure turns by 4
// degrees, the bar is set to 104.
struct ScrollCase {
  // Becomes the test's name through the lambda at the end of the table, so it must be unique and
  // hold only letters, digits and underscores.
  const char* name;
  std::optional<int> bar;
  int32_t before;  // the plane's position, or the cut offset for TRS
  uint32_t code;
  // The thumb codes take this as the new position. Other codes ignore it: the unknown code sends 9
  // and the bar stays at 32.
  int32_t pos;
  // Checked only for a plane's bar or TRS; with another id, or with no bar, there is no position
  // to compare.
  int32_t after;
  // Empty and 0 differ: with 0 the expected model still goes through a turn of zero degrees, with
  // an empty value its vertices are left alone.
  std::optional<int32_t> turn;      // degrees turned, or no turn at all
  std::optional<int32_t> barSetTo;  // the position the bar is set to, if any
};

// Which plane each bar turns, written out here rather than read from the
// viewer's bar table, so that a wrong row there shows.
std::optional<RotationPlane> PlaneOf(std::optional<int> bar) {
  // A message without a bar is looked up as 0, which matches no case and so ends in the default,
  // like a button's id.
  switch (bar.value_or(0)) {
    case IDC_ROT_YZ:
      return RotationPlane::YZ;
    case IDC_ROT_XZ:
      return RotationPlane::XZ;
    case IDC_ROT_XY:
      return RotationPlane::XY;
    case IDC_ROT_ZT:
      return RotationPlane::ZT;
    case IDC_ROT_YT:
      return RotationPlane::YT;
    case IDC_ROT_XT:
      return RotationPlane::XT;
    default:
      return std::nullopt;
  }
}

// Counts entries equal to the whole text, not entries that contain it. A frame logs its copy to
// the window once, so counting that entry counts frames.
int CountOf(const std::vector<std::string>& log, const std::string& what) {
  return static_cast<int>(std::count(log.begin(), log.end(), what));
}

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {
 protected:
  void SetUp() override {
    viewer::ResetView(viewer, bars);
    // The reset has just set the bars through the same recorder. Without this the test would find
    // those calls beside the handler's own.
    bars.calls.clear();
  }

  // The member shares its name with the namespace. Before a :: only namespaces and types are
  // looked up, so viewer::ResetView still means the namespace.
  Viewer viewer{};
  RecordingBars bars;
  RecordingSurface surface;
};

TEST_P(ScrollTest, MovesTurnsSetsAndDraws) {
  const ScrollCase& c = GetParam();
  const std::optional<RotationPlane> plane = PlaneOf(c.bar);
  // Written straight into the record, so the vertices keep the pose of the reset. Only the change
  // made by the message can turn them.
  if (plane) viewer.view.rotationPos[IndexOf(*plane)] = c.before;
  if (c.bar == IDC_TRS) viewer.view.cutOffset = c.before;
  // Copied after the starting position is in place and before the handler runs. The expected turn
  // is then applied to this copy through the rotation functions alone.
  Viewer expected = viewer;

  viewer::OnVScroll(viewer, bars, surface, c.code, c.pos, c.bar);

  if (plane) {
    EXPECT_EQ(viewer.view.rotationPos[IndexOf(*plane)], c.after);
    if (c.turn) {
      // The angle goes into the rotation record first, because RotatePolytope takes no angle of
      // its own and turns by what the record holds for the plane.
      SetPlaneAngle(expected.rotations, *plane, *c.turn);
      RotatePolytope(expected.rotations, *plane, expected.polytope);
    }
  }
  if (c.bar == IDC_TRS) {
    EXPECT_EQ(viewer.view.cutOffset, c.after);
    EXPECT_EQ(viewer.view.showSection, 1) << "any message from TRS switches the section on";
    expected.view.showSection = 1;
  } else {
    EXPECT_EQ(viewer.view.showSection, 0);
  }
  // Both models start from the same bits and take the same turn, so they must agree bit for bit,
  // with no tolerance. When no turn is expected, this also proves that no vertex moved.
  EXPECT_EQ(std::memcmp(expected.polytope.vertices, viewer.polytope.vertices,
                        sizeof viewer.polytope.vertices),
            0);
  if (c.barSetTo) {
    // Compares the whole log: exactly one position call and no range call. A step that is stopped
    // at the end of the range still sets the bar, as at 0 with a line up.
    EXPECT_EQ(bars.calls, (std::vector<BarCall>{{"pos", *c.bar, *c.barSetTo, 0}}));
  } else {
    EXPECT_TRUE(bars.calls.empty());
  }
  // The text must match what RecordingSurface::CopyToWindow writes, character for character.
  EXPECT_EQ(CountOf(surface.log, "copy 400x400 to 150,70"), 1) << "every message draws a frame";
}

// The extremes of the position type. From 32 a thumb at kMin turns by kMin - 32, which wraps
// modulo 2^32 to kMax - 31.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A rotation bar steps by 4 within 0 to 720, and a step that would pass an end moves the bar
// without turning: 4 - 4 = 0 turns by -4, but 2 - 4 = -2 stops at 0 with no turn. TRS steps by 5
// within -470 to 470, so 468 + 5 = 473 gives 470. Its thumb is not limited, so 9999 stays.
INSTANTIATE_TEST_SUITE_P(
    Handlers, ScrollTest,
    ::testing::Values(
        ScrollCase{"RotationAtZeroLineUpStays", IDC_ROT_XY, 0, kScrollLineUp, 0, 0, {}, 0},
        ScrollCase{
            "RotationAtTwoLineUpClampsWithoutTurn", IDC_ROT_YZ, 2, kScrollLineUp, 0, 0, {}, 0},
        ScrollCase{"RotationAtFourLineUpTurns", IDC_ROT_XY, 4, kScrollLineUp, 0, 0, -4, 0},
        ScrollCase{"RotationLineDownTurns", IDC_ROT_XT, 100, kScrollLineDown, 0, 104, 4, 104},
        ScrollCase{"RotationAt716LineDownTurns", IDC_ROT_ZT, 716, kScrollLineDown, 0, 720, 4, 720},
        ScrollCase{
            "RotationAt718LineDownClamps", IDC_ROT_ZT, 718, kScrollLineDown, 0, 720, {}, 720},
        ScrollCase{"RotationAt720LineDownStays", IDC_ROT_YT, 720, kScrollLineDown, 0, 720, {}, 720},
        ScrollCase{"ThumbTrackAtTheSamePlaceTurnsByZero", IDC_ROT_XZ, 68, kScrollThumbTrack, 68, 68,
                   0, 68},
        ScrollCase{"ThumbTrackTurnsByTheDifference", IDC_ROT_XZ, 68, kScrollThumbTrack, 20, 20, -48,
                   20},
        ScrollCase{"ThumbPositionTurnsByTheDifference", IDC_ROT_YZ, 346, kScrollThumbPosition, 500,
                   500, 154, 500},
        ScrollCase{"ThumbDifferenceWrapsInTwosComplement", IDC_ROT_XY, 32, kScrollThumbTrack, kMin,
                   kMin, kMax - 31, kMin},
        ScrollCase{"RotationPageUpDoesNothing", IDC_ROT_XY, 32, kScrollPageUp, 0, 32, {}, {}},
        ScrollCase{"RotationPageDownDoesNothing", IDC_ROT_XY, 32, kScrollPageDown, 0, 32, {}, {}},
        ScrollCase{"RotationTopDoesNothing", IDC_ROT_XY, 32, kScrollTop, 0, 32, {}, {}},
        ScrollCase{"RotationBottomDoesNothing", IDC_ROT_XY, 32, kScrollBottom, 0, 32, {}, {}},
        ScrollCase{"RotationEndScrollDoesNothing", IDC_ROT_XY, 32, kScrollEnd, 0, 32, {}, {}},
        ScrollCase{"RotationUnknownCodeDoesNothing", IDC_ROT_XY, 32, 0xFFFF, 9, 32, {}, {}},
        ScrollCase{"TrsAtLowerEndStays", IDC_TRS, -470, kScrollLineUp, 0, -470, {}, -470},
        ScrollCase{"TrsLineUpSteps", IDC_TRS, 0, kScrollLineUp, 0, -5, {}, -5},
        ScrollCase{"TrsNearUpperEndClamps", IDC_TRS, 468, kScrollLineDown, 0, 470, {}, 470},
        ScrollCase{"TrsThumbSetsTheOffset", IDC_TRS, 0, kScrollThumbTrack, -235, -235, {}, -235},
        ScrollCase{"TrsThumbHasNoClamp", IDC_TRS, 0, kScrollThumbPosition, 9999, 9999, {}, 9999},
        ScrollCase{"TrsLineUpFromTheLowestIntegerDoesNotOverflow",
                   IDC_TRS,
                   kMin,
                   kScrollLineUp,
                   0,
                   -470,
                   {},
                   -470},
        ScrollCase{"TrsEndScrollOnlySwitchesTheSectionOn", IDC_TRS, 15, kScrollEnd, 0, 15, {}, {}},
        ScrollCase{
            "TrsTroughClickOnlySwitchesTheSectionOn", IDC_TRS, 15, kScrollPageDown, 0, 15, {}, {}},
        ScrollCase{"ButtonIdIsNotABar", IDC_PROYECCION, 0, kScrollLineDown, 0, 0, {}, {}},
        ScrollCase{"SectionButtonIdIsNotABar", IDC_SECCION, 0, kScrollThumbTrack, 50, 0, {}, {}},
        ScrollCase{"UnknownControl", 4242, 0, kScrollLineDown, 0, 0, {}, {}},
        ScrollCase{"NoSendingControl", std::nullopt, 0, kScrollThumbTrack, 77, 0, {}, {}}),
    [](const auto& info) { return info.param.name; });

class ButtonTest : public ::testing::Test {
 protected:
  // The bar calls of the reset stay in the log here; a test that looks at them clears them first.
  void SetUp() override { viewer::ResetView(viewer, bars); }
  // The reset gets no surface, so only frames drawn by the handlers are counted.
  int Frames() const { return CountOf(surface.log, "copy 400x400 to 150,70"); }

  Viewer viewer{};
  RecordingBars bars;
  RecordingSurface surface;
};

// The reset leaves the projection on and the section off, so the first click switches the
// projection off and the second brings it back.
TEST_F(ButtonTest, ProyeccionTogglesOnlyTheProjection) {
  viewer::OnProyeccion(viewer, surface);
  EXPECT_EQ(viewer.view.showProjection, 0);
  viewer::OnProyeccion(viewer, surface);
  EXPECT_EQ(viewer.view.showProjection, 1);
  EXPECT_EQ(viewer.view.showSection, 0);
  EXPECT_EQ(Frames(), 2);
}

TEST_F(ButtonTest, SeccionTogglesOnlyTheSection) {
  viewer::OnSeccion(viewer, surface);
  EXPECT_EQ(viewer.view.showSection, 1);
  EXPECT_EQ(viewer.view.showProjection, 1);
  viewer::OnSeccion(viewer, surface);
  EXPECT_EQ(viewer.view.showSection, 0);
  EXPECT_EQ(Frames(), 2);
}

TEST_F(ButtonTest, AmbosSwitchesBothOnAndChangesNothingWhenBothAreOn) {
  // Switches the projection off, so that both pictures are off and OnAmbos has two switches to
  // turn on.
  viewer::OnProyeccion(viewer, surface);
  viewer::OnAmbos(viewer, surface);
  EXPECT_EQ(viewer.view.showProjection, 1);
  EXPECT_EQ(viewer.view.showSection, 1);
  const ViewState before = viewer.view;
  viewer::OnAmbos(viewer, surface);
  // Compares the whole record, so a changed bar position or cut offset would show as well as a
  // changed switch.
  EXPECT_EQ(std::memcmp(&before, &viewer.view, sizeof before), 0);
  EXPECT_EQ(Frames(), 3);
}

TEST_F(ButtonTest, ButtonsTouchNoScrollBar) {
  bars.calls.clear();
  viewer::OnProyeccion(viewer, surface);
  viewer::OnSeccion(viewer, surface);
  viewer::OnAmbos(viewer, surface);
  EXPECT_TRUE(bars.calls.empty());
}

TEST_F(ButtonTest, InicializarResetsAndDraws) {
  // The reference is a second model that has only been reset. OnInicializar must match it in bar
  // calls, view and vertices, whatever happened before.
  static Viewer fresh{};
  RecordingBars freshBars;
  viewer::ResetView(fresh, freshBars);
  viewer::OnVScroll(viewer, bars, surface, kScrollLineDown, 0, IDC_ROT_YT);
  viewer::OnVScroll(viewer, bars, surface, kScrollLineDown, 0, IDC_TRS);
  // Drops the calls of the first reset and of the two scroll messages, leaving only those of
  // OnInicializar to compare.
  bars.calls.clear();
  viewer::OnInicializar(viewer, bars, surface);
  EXPECT_EQ(bars.calls, freshBars.calls);
  EXPECT_EQ(std::memcmp(&fresh.view, &viewer.view, sizeof fresh.view), 0);
  EXPECT_EQ(std::memcmp(fresh.polytope.vertices, viewer.polytope.vertices,
                        sizeof fresh.polytope.vertices),
            0);
  // Two frames come from the scroll messages and one from OnInicializar.
  EXPECT_EQ(Frames(), 3);
}

// The pose depends on the order of the gestures, not only on the positions.
TEST(Gestures, OrderOfTurnsMatters) {
  static Viewer a{};
  static Viewer b{};
  RecordingBars bars;
  RecordingSurface surface;
  viewer::ResetView(a, bars);
  viewer::ResetView(b, bars);
  viewer::OnVScroll(a, bars, surface, kScrollLineDown, 0, IDC_ROT_XY);
  viewer::OnVScroll(a, bars, surface, kScrollLineDown, 0, IDC_ROT_XZ);
  viewer::OnVScroll(b, bars, surface, kScrollLineDown, 0, IDC_ROT_XZ);
  viewer::OnVScroll(b, bars, surface, kScrollLineDown, 0, IDC_ROT_XY);
  // Each model has stepped the same two bars once, so the positions agree. The vertices differ
  // because turns in planes that share an axis do not commute, so positions alone cannot rebuild a
  // pose.
  EXPECT_EQ(std::memcmp(a.view.rotationPos, b.view.rotationPos, sizeof a.view.rotationPos), 0);
  EXPECT_NE(std::memcmp(a.polytope.vertices, b.polytope.vertices, sizeof a.polytope.vertices), 0);
}

}  // namespace
