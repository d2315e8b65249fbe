// The software canvas's pixel rules: half-open rectangles with a one-pixel
// outline, lines with the start pixel drawn and the end pixel left out.
#include "viewer/software_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "fakes.h"

namespace {

// The colour of a canvas pixel that no call has touched since CreateCanvas. It differs from white
// and dark grey, so a test can tell bare canvas from drawn pixels.
constexpr uint32_t kBlack = 0xFF000000u;

// Each test gets a fresh canvas with a white pen selected, over a window of 794 by 548 pixels
// prefilled with a marker value. A window pixel that still holds the marker was not written.
class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : window(794 * 548, 0x12345678u), canvas({window.data(), 794, 548, 794}) {
    canvas.CreateCanvas(kCanvasSize, kCanvasSize);
    pen = canvas.CreatePen(kWhite);
    canvas.SelectPen(pen);
  }

  // The canvas is stored row by row, kCanvasSize pixels to a row. There is no range check, so
  // callers keep both coordinates in 0 to kCanvasSize - 1.
  uint32_t At(int x, int y) const { return canvas.canvas()[y * kCanvasSize + x]; }

  // Scans the whole canvas and returns positions as a set, so comparisons ignore the order in
  // which pixels were drawn and whether one was drawn twice.
  std::set<std::pair<int, int>> PixelsOf(uint32_t colour) const {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < kCanvasSize; ++y) {
      for (int x = 0; x < kCanvasSize; ++x) {
        if (At(x, y) == colour) pixels.insert({x, y});
      }
    }
    return pixels;
  }

  // Must stay declared before the canvas: members are built in declaration order, and the canvas
  // is constructed with this buffer's data pointer.
  std::vector<uint32_t> window;
  SoftwareCanvas canvas;
  DrawingSurface::Pen pen;
};

TEST_F(CanvasTest, RectangleIsHalfOpenWithAOnePixelOutline) {
  canvas.SelectBackgroundBrush();
  canvas.DrawRectangle(0, 0, 400, 400);
  const uint32_t white = PackRgb(kWhite);
  const uint32_t grey = PackRgb(kDarkGrey);
  EXPECT_EQ(At(0, 0), white);
  EXPECT_EQ(At(399, 0), white);
  EXPECT_EQ(At(0, 399), white);
  EXPECT_EQ(At(399, 399), white);
  EXPECT_EQ(At(200, 399), white);
  EXPECT_EQ(At(1, 1), grey);
  EXPECT_EQ(At(398, 398), grey);
  EXPECT_EQ(At(400, 200), kBlack);  // right and bottom edges excluded
  EXPECT_EQ(At(200, 400), kBlack);
  EXPECT_EQ(At(401, 401), kBlack);
  // A 400 by 400 outline has 4 * 400 pixels less the four corners counted twice, which is 1596.
  EXPECT_EQ(PixelsOf(white).size(), 4u * 399);
}

// One line and the complete set of pixels it must leave. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  std::set<std::pair<int, int>> pixels;
};

class CanvasLineTest : public CanvasTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CanvasLineTest, DrawsExactlyThesePixels) {
  const LineCase& c = GetParam();
  canvas.DrawLine(c.x0, c.y0, c.x1, c.y1);
  // Comparing whole sets catches a stray pixel as well as a missing one.
  EXPECT_EQ(PixelsOf(PackRgb(kWhite)), c.pixels);
}

// In ThirdsRoundToNearest the exact y is 1/3 at x = 1 and 2/3 at x = 2, giving rows 0 and 1; the
// end (3, 1) is left out.
INSTANTIATE_TEST_SUITE_P(
    GdiCosmeticPen, CanvasLineTest,
    ::testing::Values(
        LineCase{"ZeroLengthDrawsNothing", 10, 10, 10, 10, {}},
        LineCase{"OnePixelLong", 10, 10, 11, 10, {{10, 10}}},
        LineCase{"HorizontalLeavesTheEndOut", 10, 5, 14, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}}},
        LineCase{"HorizontalLeftwards", 14, 5, 10, 5, {{14, 5}, {13, 5}, {12, 5}, {11, 5}}},
        LineCase{"VerticalUpwards", 3, 9, 3, 6, {{3, 9}, {3, 8}, {3, 7}}},
        LineCase{"Diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"DiagonalUpLeft", 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}},
        // Slope 1/2: at x = 1 the exact y is 0.5, and halves go to the smaller y.
        LineCase{"HalfGoesToTheSmallerY", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        // Reversed, the half at x = 3 is 1.5 and goes to 1.
        LineCase{"HalfGoesToTheSmallerYReversed", 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        LineCase{"HalfGoesToTheSmallerX", 0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        LineCase{
            "ShallowNegativeSlope", 0, 3, 6, 1, {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 1}}},
        LineCase{"ThirdsRoundToNearest", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CanvasTest, LinesOutsideTheCanvasAreClipped) {
  canvas.DrawLine(-50, -50, 500, 500);
  // Only columns 400 and 401 of this line are on the canvas, however far away its end is.
  canvas.DrawLine(400, 0, 500000000, 0);
  canvas.DrawLine(10, -400000000, 10, 400000000);
  for (int y = 0; y < kCanvasSize; ++y) EXPECT_EQ(At(y, y), PackRgb(kWhite)) << y;
  // The diagonal gives 402 pixels, row 0 adds 2, and column 10 adds 401 because (10, 10) is
  // already on the diagonal.
  EXPECT_EQ(PixelsOf(PackRgb(kWhite)).size(), 402u + 2 + 401);
}

// Such a line is dropped whole rather than clipped: the second one would cross columns 0 to 4 of
// row 5, yet leaves no pixel there.
TEST_F(CanvasTest, LinesFarBeyondAnyFrameAreNotDrawn) {
  canvas.DrawLine(0, 0, 2000000000, 0);
  canvas.DrawLine(-2000000000, 5, 5, 5);
  EXPECT_TRUE(PixelsOf(PackRgb(kWhite)).empty());
}

// Lines of every slope and direction, most of them leaving the canvas, against
// the rule written out: step i along the major axis puts its pixel at the
// nearest integer to the exact minor coordinate, halves to the smaller one.
TEST_F(CanvasTest, EveryStepLandsOnTheNearestPixel) {
  // ceil(n / d) for d > 0.
  auto ceilDiv = [](int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); };
  // The fixed seed repeats the same lines on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20270105);
  // The canvas coordinates 0 to 401 with a margin of 40 on either side, so many lines start or end
  // just outside.
  std::uniform_int_distribution<int> near(-40, 441);
  std::uniform_int_distribution<int> far(-3000, 3000);
  for (int line = 0; line < 400; ++line) {
    const bool wide = line % 4 == 0;
    const int x0 = wide ? far(random) : near(random);
    const int y0 = wide ? far(random) : near(random);
    const int x1 = line % 3 == 0 ? far(random) : near(random);
    const int y1 = line % 5 == 0 ? far(random) : near(random);
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    // Zero when both ends coincide; the loop then adds nothing and the expected set stays empty.
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    std::set<std::pair<int, int>> expected;
    for (int64_t i = 0; i < steps; ++i) {
      // minor = ceil(a + n i / d - 1/2) = a + ceil((2 n i - d) / 2d)
      const int64_t major = (alongX ? x0 : y0) + (alongX ? (dx > 0 ? i : -i) : (dy > 0 ? i : -i));
      // For (0, 0) to (4, 2), step 1 gives ceil(0 / 8) = 0 and step 3 gives ceil(8 / 8) = 1: the
      // exact values 0.5 and 1.5 both go to the smaller row.
      const int64_t minor = alongX ? y0 + ceilDiv(2 * dy * i - steps, 2 * steps)
                                   : x0 + ceilDiv(2 * dx * i - steps, 2 * steps);
      const int64_t x = alongX ? major : minor;
      const int64_t y = alongX ? minor : major;
      if (x >= 0 && x < kCanvasSize && y >= 0 && y < kCanvasSize)
        expected.insert({static_cast<int>(x), static_cast<int>(y)});
    }
    // Painting the whole canvas with a black outline and grey inside wipes the previous line,
    // leaving no white pixel to be counted with the next one.
    canvas.SelectBackgroundBrush();
    const DrawingSurface::Pen black = canvas.CreatePen({0, 0, 0});
    canvas.SelectPen(black);
    canvas.DrawRectangle(0, 0, kCanvasSize, kCanvasSize);
    canvas.DeletePen(black);
    canvas.SelectPen(pen);
    canvas.DrawLine(x0, y0, x1, y1);
    ASSERT_EQ(PixelsOf(PackRgb(kWhite)), expected)
        << "from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
  }
}

TEST_F(CanvasTest, CopyLandsAtTheFramePositionAndTouchesNothingElse) {
  canvas.SelectBackgroundBrush();
  canvas.DrawRectangle(0, 0, 400, 400);
  canvas.CopyToWindow(kFrameSize, kFrameSize, kFrameLeft, kFrameTop);
  for (int y = 0; y < 548; ++y) {
    for (int x = 0; x < 794; ++x) {
      // The frame's place is written out in numbers instead of the constants passed to the copy,
      // so a changed constant makes the test fail.
      const bool inside = x >= 150 && x <= 549 && y >= 70 && y <= 469;
      const uint32_t pixel = window[y * 794 + x];
      if (!inside) {
        ASSERT_EQ(pixel, 0x12345678u) << x << "," << y;
      } else {
        ASSERT_EQ(pixel, At(x - 150, y - 70)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(window[70 * 794 + 150], PackRgb(kWhite));   // top-left border pixel
  EXPECT_EQ(window[469 * 794 + 549], PackRgb(kWhite));  // bottom-right border pixel
}

// The second frame goes to one canvas and the third to the other, so any change that rendering
// makes to the state shows up as a difference between the buffers.
TEST(SoftwareCanvasFrame, TheSameStateGivesTheSamePixels) {
  static Viewer viewer{};
  RecordingBars bars;
  viewer::ResetView(viewer, bars);
  viewer.view.showSection = 1;
  std::vector<uint32_t> first(794 * 548);
  std::vector<uint32_t> second(794 * 548);
  SoftwareCanvas a({first.data(), 794, 548, 794});
  SoftwareCanvas b({second.data(), 794, 548, 794});
  viewer::RenderFrame(viewer, b);  // b's section points are projected once more: no drift
  viewer::RenderFrame(viewer, a);
  viewer::RenderFrame(viewer, b);
  EXPECT_EQ(first, second);
}

}  // namespace

// The pixel rules on a pixel area of their own, shifted and clipped: inside
// the clip the canvas's pixels, outside it nothing touched.
TEST_F(CanvasTest, PixelAreaGetsTheCanvasPixelsInsideItsClip) {
  const uint32_t red = PackRgb(kRed);
  const uint32_t grey = PackRgb(kDarkGrey);
  // For a line the four numbers are its start and end; for a rectangle they are left, top, right
  // and bottom.
  struct Call {
    bool line;
    int a, b, c, d;
  };
  const std::vector<Call> calls = {{false, 0, 0, 400, 400},    {false, -20, 30, 90, 500},
                                   {true, 3, 5, 390, 200},     {true, 399, 0, 0, 399},
                                   {true, 200, -50, 210, 450}, {true, -100, 120, 500, 121},
                                   {true, 60, 60, 60, 60},     {true, 401, 401, 0, 0}};
  struct Clip {
    int left, top, right, bottom;
  };
  // The clips are the whole canvas, an inner part, a strip reaching past the 400-pixel square, and
  // a single column.
  for (const Clip clip : {Clip{0, 0, kCanvasSize, kCanvasSize}, Clip{17, 33, 250, 398},
                          Clip{395, 0, 402, 402}, Clip{100, 100, 101, 300}}) {
    constexpr int kWidth = 500;
    constexpr int kHeight = 480;
    // The shifted canvas ends at column 463 and row 449, inside the 500 by 480 target, so a margin
    // remains on every side to reveal stray writes.
    constexpr int kShiftX = 61;
    constexpr int kShiftY = 47;
    std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight, 0x12345678u);
    const PixelArea area{target.data(), kWidth,   kShiftX,    kShiftY,
                         clip.left,     clip.top, clip.right, clip.bottom};
    // The canvas is not cleared between clips. Each pass repeats the same calls, so it ends with
    // the same pixels.
    canvas.SelectBackgroundBrush();
    for (const Call& call : calls) {
      if (call.line) {
        canvas.DrawLine(call.a, call.b, call.c, call.d);
        StrokeLine(area, call.a, call.b, call.c, call.d, red);
      } else {
        canvas.DrawRectangle(call.a, call.b, call.c, call.d);
        FillRectangle(area, call.a, call.b, call.c, call.d, red, grey);
      }
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int cx = x - kShiftX;
        const int cy = y - kShiftY;
        const bool inside =
            cx >= clip.left && cx < clip.right && cy >= clip.top && cy < clip.bottom;
        const uint32_t pixel = target[static_cast<size_t>(y) * kWidth + x];
        // This test has to come first: outside the clip, cx and cy can be negative or beyond the
        // canvas, where At must not be called.
        if (!inside) {
          ASSERT_EQ(pixel, 0x12345678u) << x << "," << y;
        } else if (At(cx, cy) == kBlack) {
          ASSERT_EQ(pixel, 0x12345678u) << x << "," << y;  // nothing drew there
        } else {
          // The canvas draws in white, the area in red: the same pixels.
          ASSERT_EQ(pixel, At(cx, cy) == PackRgb(kWhite) ? red : grey) << x << "," << y;
        }
      }
    }
  }
}
