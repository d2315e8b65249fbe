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
int64_t RoundHalfDown(int64_t a, int64_t n, int64_t d) {
  return a - FloorDiv(d - 2 * n, 2 * d);
}

}  // namespace

SoftwareCanvas::SoftwareCanvas(WindowImage window)
    : window_(window), canvas_(new uint32_t[kCanvasSize * kCanvasSize]()) {}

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
  // A new compatible bitmap's content is undefined; black keeps frames repeatable.
  std::fill(canvas_.get(), canvas_.get() + kCanvasSize * kCanvasSize, PackRgb({0, 0, 0}));
}

void SoftwareCanvas::Plot(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  canvas_[static_cast<size_t>(y) * kCanvasSize + x] = pen_;
}

void SoftwareCanvas::DrawRectangle(int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool outline = x == left || x == right - 1 || y == top || y == bottom - 1;
      if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
      canvas_[static_cast<size_t>(y) * kCanvasSize + x] = outline ? pen_ : brush_;
    }
  }
}

void SoftwareCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  for (int64_t i = 0; i < steps; ++i) {
    if (alongX) {
      const int64_t x = x0 + (dx > 0 ? i : -i);
      Plot(static_cast<int>(x), static_cast<int>(RoundHalfDown(y0, dy * i, steps)));
    } else {
      const int64_t y = y0 + (dy > 0 ? i : -i);
      Plot(static_cast<int>(RoundHalfDown(x0, dx * i, steps)), static_cast<int>(y));
    }
  }
}

void SoftwareCanvas::CopyToWindow(int width, int height, int left, int top) {
  for (int y = 0; y < std::min(height, height_); ++y) {
    const int wy = top + y;
    if (wy < 0 || wy >= window_.height) continue;
    for (int x = 0; x < std::min(width, width_); ++x) {
      const int wx = left + x;
      if (wx < 0 || wx >= window_.width) continue;
      window_.pixels[static_cast<size_t>(wy) * window_.stride + wx] =
          canvas_[static_cast<size_t>(y) * kCanvasSize + x];
    }
  }
}
