// The checking surface must let a correct frame through and name each way a
// frame can break the drawing rules.
#include "fuzz/checking_surface.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "viewer/frame.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace {

// Stands in for the scroll bars that ResetView needs. Both calls are dropped, since these tests
// look only at what reaches the drawing surface.
class NoBars final : public ScrollBars {
 public:
  void SetScrollRange(int, int32_t, int32_t) override {}
  void SetScrollPos(int, int32_t) override {}
};

// The frame protocol with every part adjustable, so that one test breaks
// exactly one rule.
struct Script {
  int canvas = kCanvasSize;
  int copyLeft = kFrameLeft;
  bool deletePens = true;
  bool drawBeforeCanvas = false;
  // Each entry is x0, y0, x1, y1 in canvas coordinates, passed to DrawLine in that order.
  std::vector<std::array<int, 4>> lines = {{120, 200, 280, 200}};
};

// Replaces the default line instead of adding to it, so the given ends are the only ones in the
// report.
Script WithLine(int x0, int y0, int x1, int y1) {
  Script script;
  script.lines = {{x0, y0, x1, y1}};
  return script;
}

class CheckingSurfaceTest : public testing::Test {
 protected:
  // The window is 600 x 500 with 600 pixels to a row. The 400-pixel square copied to (150, 70)
  // ends at (550, 470), so it fits inside.
  CheckingSurfaceTest()
      : pixels_(size_t{600} * 500),
        canvas_(WindowImage{pixels_.data(), 600, 500, 600}),
        surface_(canvas_) {}

  // Plays one whole frame and returns its report. Taking the report also clears it, so a test can
  // call this several times on the same surface.
  SurfaceReport Draw(const Script& script) {
    const auto red = surface_.CreatePen(kRed);
    const auto white = surface_.CreatePen(kWhite);
    surface_.OpenWindowSurface();
    // Runs with the window surface open but no canvas yet, which is the order the "no canvas" case
    // needs.
    if (script.drawBeforeCanvas) surface_.DrawLine(100, 100, 200, 200);
    surface_.CreateCanvas(script.canvas, script.canvas);
    surface_.SelectPen(white);
    surface_.SelectBackgroundBrush();
    surface_.DrawRectangle(0, 0, kFrameSize, kFrameSize);
    for (const auto& line : script.lines) surface_.DrawLine(line[0], line[1], line[2], line[3]);
    surface_.CopyToWindow(kFrameSize, kFrameSize, script.copyLeft, kFrameTop);
    surface_.ReleaseCanvas();
    surface_.ReleaseWindowSurface();
    // Pens go last, once nothing can still be drawing with them. The red pen is never selected
    // here, yet it must be deleted too.
    if (script.deletePens) {
      surface_.DeletePen(white);
      surface_.DeletePen(red);
    }
    return surface_.TakeReport();
  }

  // Declaration order matters: the canvas is built on the buffer's data and the surface on the
  // canvas. Resizing the buffer later could leave the canvas with a stale pointer.
  std::vector<uint32_t> pixels_;
  SoftwareCanvas canvas_;
  CheckingSurface surface_;
};

TEST_F(CheckingSurfaceTest, RealFramePassesWithItsThirtyTwoEdges) {
  Viewer viewer{};
  NoBars bars;
  viewer::ResetView(viewer, bars);
  viewer::RenderFrame(viewer, surface_);
  const SurfaceReport report = surface_.TakeReport();
  EXPECT_EQ(report.fault, "");
  EXPECT_EQ(report.frames, 1);
  EXPECT_EQ(report.lines, 32);
  // The lower bound keeps the test from passing when no distance was measured at all.
  EXPECT_GT(report.farthestLineEnd, 50.0);
  EXPECT_LE(report.farthestLineEnd, 121.0);
}

TEST_F(CheckingSurfaceTest, CallsAreForwarded) {
  Draw(Script{});
  // The line's start pixel, in the window at (150 + 120, 70 + 200).
  EXPECT_EQ(pixels_[size_t(270) * 600 + 270], PackRgb(kWhite));
  EXPECT_EQ(pixels_[size_t(70) * 600 + 150], PackRgb(kWhite));
  EXPECT_EQ(pixels_[size_t(71) * 600 + 151], PackRgb(kDarkGrey));
}

TEST_F(CheckingSurfaceTest, ReportStartsAfreshEachTime) {
  Draw(Script{});
  // Draw has already taken the frame's report, so this second take must find nothing.
  const SurfaceReport empty = surface_.TakeReport();
  EXPECT_EQ(empty.frames, 0);
  EXPECT_EQ(empty.lines, 0);
}

TEST_F(CheckingSurfaceTest, SameCallsGiveTheSameDrawing) {
  EXPECT_EQ(Draw(Script{}).drawing, Draw(Script{}).drawing);
}

TEST_F(CheckingSurfaceTest, AMovedLineEndChangesTheDrawing) {
  const uint64_t first = Draw(Script{}).drawing;
  EXPECT_NE(Draw(WithLine(120, 200, 281, 200)).drawing, first);
  // The same segment with its ends swapped must also count as a different drawing.
  EXPECT_NE(Draw(WithLine(280, 200, 120, 200)).drawing, first);
}

struct FaultCase {
  const char* name;
  Script script;
  // Must not be empty, because an empty string is found in any text, even in the report of a
  // faultless frame.
  const char* expected;  // a piece of the fault's text
};

class CheckingSurfaceFaultTest : public CheckingSurfaceTest,
                                 public testing::WithParamInterface<FaultCase> {};

TEST_P(CheckingSurfaceFaultTest, NamesTheFault) {
  const SurfaceReport report = Draw(GetParam().script);
  EXPECT_NE(report.fault.find(GetParam().expected), std::string::npos) << report.fault;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture. Each one alters a
// single field of a default script.
Script Changed(void (*change)(Script&)) {
  Script script;
  change(script);
  return script;
}

// Valid line ends run from 0 to 399, so -1, 400 and 401 all fail, although column 401 still lies
// on the 402-wide canvas. Case names become part of the test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, CheckingSurfaceFaultTest,
    testing::Values(
        FaultCase{"LineEndLeftOfTheSquare", WithLine(-1, 200, 100, 200), "outside the 400 x 400"},
        FaultCase{"LineEndBelowTheSquare", WithLine(100, 200, 100, 400), "outside the 400 x 400"},
        FaultCase{"LineEndOnTheSpareColumn", WithLine(401, 10, 10, 10), "outside the 400 x 400"},
        FaultCase{"PensKept", Changed([](Script& s) { s.deletePens = false; }), "not deleted"},
        FaultCase{"SmallCanvas", Changed([](Script& s) { s.canvas = 400; }), "402 x 402"},
        FaultCase{"CopyToTheWrongPlace", Changed([](Script& s) { s.copyLeft = 149; }),
                  "copy is not"},
        FaultCase{"LineBeforeTheCanvas", Changed([](Script& s) { s.drawBeforeCanvas = true; }),
                  "no canvas"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The distance reported is that of the nearest point of the end's pixel cell,
// which the projected point itself lies in.
struct DistanceCase {
  const char* name;
  int x;
  int y;
  double distance;
};

class LineEndDistanceTest : public CheckingSurfaceTest,
                            public testing::WithParamInterface<DistanceCase> {};

TEST_P(LineEndDistanceTest, MeasuresFromTheNearestPointOfTheCell) {
  const DistanceCase& c = GetParam();
  // The line starts at the centre (200, 200), which adds a distance of 0, so the case's own end
  // decides the result.
  const SurfaceReport report = Draw(WithLine(200, 200, c.x, c.y));
  EXPECT_EQ(report.fault, "");
  EXPECT_DOUBLE_EQ(report.farthestLineEnd, c.distance);
}

// A pixel cell spans x to x + 1, and distances run from (200, 200). Column 79 reaches up to 80,
// giving 120, while column 320 begins at 320, also giving 120. Likewise 110 gives 200 - 111 = 89
// on each axis, but 290 gives 90. The corner case shows that a large distance is reported without
// being a fault.
INSTANTIATE_TEST_SUITE_P(
    Ends, LineEndDistanceTest,
    testing::Values(DistanceCase{"Centre", 200, 200, 0.0},
                    DistanceCase{"CellJustUpLeftOfTheCentre", 199, 199, 0.0},
                    DistanceCase{"LowestColumnTheBoundAllows", 79, 200, 120.0},
                    DistanceCase{"HighestColumnTheBoundAllows", 320, 200, 120.0},
                    DistanceCase{"DiagonalUpLeft", 110, 110, 89.0 * 1.4142135623730951},
                    DistanceCase{"DiagonalDownRight", 290, 290, 90.0 * 1.4142135623730951},
                    DistanceCase{"Corner", 0, 0, 199.0 * 1.4142135623730951}),
    [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

}  // namespace
