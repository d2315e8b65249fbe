// Software canvas: a 402 x 402 image, half-open rectangles with a one-pixel
// outline, and lines stepped along their major axis as GDI steps a cosmetic pen.
#include "viewer/software_canvas.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The nearest integer to a + n / d (d > 0), exact halves going to the smaller:
// ceil(a + n/d - 1/2) = a - floor((d - 2n) / 2d).
int64_t RoundHalfDown(int64_t a, int64_t n, int64_t d) { return a - FloorDiv(d - 2 * n, 2 * d); }

}  // namespace

SoftwareCanvas::SoftwareCanvas(WindowImage window)
    : window_(window), canvas_(new uint32_t[kCanvasSize * kCanvasSize]) {
  std::fill(canvas_.get(), canvas_.get() + kCanvasSize * kCanvasSize, PackRgb({0, 0, 0}));
}

DrawingSurface::Pen SoftwareCanvas::CreatePen(Rgb colour) {
  for (int i = 0; i < kPenCapacity; ++i) {
    if (!penInUse_[i]) {
      penInUse_[i] = true;
      pens_[i] = PackRgb(colour);
      return i;
    }
  }
  return -1;
}

void SoftwareCanvas::DeletePen(Pen pen) {
  if (pen >= 0 && pen < kPenCapacity) penInUse_[pen] = false;
}

void SoftwareCanvas::SelectPen(Pen pen) {
  if (pen >= 0 && pen < kPenCapacity && penInUse_[pen]) pen_ = pens_[pen];
}

void SoftwareCanvas::SelectBackgroundBrush() { brush_ = PackRgb(kDarkGrey); }

void SoftwareCanvas::CreateCanvas(int width, int height) {
  width_ = std::clamp(width, 0, kCanvasSize);
  height_ = std::clamp(height, 0, kCanvasSize);
  // A new compatible bitmap's content is undefined. This one keeps what the
  // last frame left, which is repeatable: every frame starts with the
  // background rectangle over the whole square it copies, and nothing draws
  // on the two spare rows and columns, which stay black from construction.
}

void SoftwareCanvas::Plot(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  canvas_[static_cast<size_t>(y) * kCanvasSize + x] = pen_;
}

void SoftwareCanvas::DrawRectangle(int left, int top, int right, int bottom) {
  // Clipped once, then filled row by row: the top and bottom rows and the two
  // side columns take the pen, the rest the brush.
  const int x0 = std::max(left, 0);
  const int x1 = std::min(right, width_);
  const int y0 = std::max(top, 0);
  const int y1 = std::min(bottom, height_);
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t* const pixels = canvas_.get();
  const uint32_t pen = pen_;
  const uint32_t brush = brush_;
  // Every row between the top and bottom ones is alike: the first is drawn,
  // the rest are block copies of it, which run faster than a fill loop.
  const uint32_t* inner = nullptr;
  for (int y = y0; y < y1; ++y) {
    uint32_t* const row = pixels + static_cast<size_t>(y) * kCanvasSize;
    const bool edgeRow = y == top || y == bottom - 1;
    if (!edgeRow && inner != nullptr) {
      std::copy(inner + x0, inner + x1, row + x0);
      continue;
    }
    std::fill(row + x0, row + x1, edgeRow ? pen : brush);
    if (left >= x0) row[left] = pen;
    if (right - 1 < x1 && right - 1 >= x0) row[right - 1] = pen;
    if (!edgeRow) inner = row;
  }
}

void SoftwareCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  // Beyond this the exact stepping below would overflow 64 bits; no frame
  // comes near it (every line end lies within 121 pixels of the centre).
  constexpr int kReach = 1 << 29;
  for (int coordinate : {x0, y0, x1, y1}) {
    if (coordinate < -kReach || coordinate > kReach) return;
  }
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const int64_t start = alongX ? x0 : y0;
  const int64_t delta = alongX ? dx : dy;
  const int64_t extent = alongX ? width_ : height_;

  // Only the steps whose major coordinate falls on the canvas are walked.
  int64_t first = 0;
  int64_t last = steps;  // one past the last step
  if (delta > 0) {
    first = std::max<int64_t>(first, -start);
    last = std::min<int64_t>(last, extent - start);
  } else {
    first = std::max<int64_t>(first, start - extent + 1);
    last = std::min<int64_t>(last, start + 1);
  }
  for (int64_t i = first; i < last; ++i) {
    const int64_t major = start + (delta > 0 ? i : -i);
    if (alongX) {
      Plot(static_cast<int>(major), static_cast<int>(RoundHalfDown(y0, dy * i, steps)));
    } else {
      Plot(static_cast<int>(RoundHalfDown(x0, dx * i, steps)), static_cast<int>(major));
    }
  }
}

void SoftwareCanvas::CopyToWindow(int width, int height, int left, int top) {
  // The block is clipped to the canvas and to the window once, then copied row
  // by row.
  const int64_t x0 = std::max<int64_t>(0, -int64_t{left});
  const int64_t y0 = std::max<int64_t>(0, -int64_t{top});
  const int64_t x1 = std::min<int64_t>({width, width_, int64_t{window_.width} - left});
  const int64_t y1 = std::min<int64_t>({height, height_, int64_t{window_.height} - top});
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t* const source = canvas_.get();
  uint32_t* const target = window_.pixels;
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* from = source + y * kCanvasSize + x0;
    std::copy(from, from + (x1 - x0), target + (top + y) * int64_t{window_.stride} + (left + x0));
  }
}
