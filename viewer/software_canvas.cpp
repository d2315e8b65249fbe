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

// The minor coordinate of a line's step i: the nearest integer to
// a + slope * i, slope = n / d (d > 0, |n| <= d), exact halves going to the
// smaller, that is a - floor((d - 2 n i) / 2d). One division at the first
// step; each later step moves the quotient by at most one, and the remainder
// says when, so the walk is exact without a division per pixel.
class MinorStepper {
 public:
  MinorStepper(int64_t a, int64_t n, int64_t d, int64_t first)
      : a_(a), step_(2 * n), divisor_(2 * d) {
    const int64_t numerator = d - 2 * n * first;
    quotient_ = FloorDiv(numerator, divisor_);
    remainder_ = numerator - quotient_ * divisor_;
  }
  int64_t Value() const { return a_ - quotient_; }
  void Next() {
    remainder_ -= step_;
    if (remainder_ < 0) {
      remainder_ += divisor_;
      --quotient_;
    } else if (remainder_ >= divisor_) {
      remainder_ -= divisor_;
      ++quotient_;
    }
  }

 private:
  int64_t a_;
  int64_t step_;
  int64_t divisor_;
  int64_t quotient_ = 0;
  int64_t remainder_ = 0;  // of the numerator by the divisor, in [0, divisor)
};

}  // namespace

SoftwareCanvas::SoftwareCanvas(WindowImage window)
    : window_(window), canvas_(new uint32_t[kCanvasSize * kCanvasSize]) {
  std::fill(canvas_.get(), canvas_.get() + kCanvasSize * kCanvasSize, PackRgb({0, 0, 0}));
}

DrawingSurface::Pen PenTable::Create(Rgb colour) {
  for (int i = 0; i < kCapacity; ++i) {
    if (!inUse_[i]) {
      inUse_[i] = true;
      colours_[i] = PackRgb(colour);
      return i;
    }
  }
  return -1;
}

void PenTable::Delete(DrawingSurface::Pen pen) {
  if (pen >= 0 && pen < kCapacity) inUse_[pen] = false;
}

bool PenTable::ColourOf(DrawingSurface::Pen pen, uint32_t& colour) const {
  if (pen < 0 || pen >= kCapacity || !inUse_[pen]) return false;
  colour = colours_[pen];
  return true;
}

void FillRectangle(const PixelArea& area, int left, int top, int right, int bottom, uint32_t pen,
                   uint32_t brush) {
  // Clipped once, then filled row by row: the top and bottom rows and the two
  // side columns take the pen, the rest the brush.
  const int x0 = std::max(left, area.clipLeft);
  const int x1 = std::min(right, area.clipRight);
  const int y0 = std::max(top, area.clipTop);
  const int y1 = std::min(bottom, area.clipBottom);
  if (x0 >= x1 || y0 >= y1) return;
  const int width = x1 - x0;
  // Every row between the top and bottom ones is alike: the first is drawn,
  // the rest are block copies of it, which run faster than a fill loop.
  const uint32_t* inner = nullptr;
  for (int y = y0; y < y1; ++y) {
    // The row's pixels from x0 on.
    uint32_t* const row =
        area.pixels + (int64_t{y} + area.offsetY) * area.stride + (int64_t{x0} + area.offsetX);
    const bool edgeRow = y == top || y == bottom - 1;
    if (!edgeRow && inner != nullptr) {
      std::copy(inner, inner + width, row);
      continue;
    }
    std::fill(row, row + width, edgeRow ? pen : brush);
    if (left >= x0) row[left - x0] = pen;
    if (right - 1 < x1 && right - 1 >= x0) row[right - 1 - x0] = pen;
    if (!edgeRow) inner = row;
  }
}

void StrokeLine(const PixelArea& area, int x0, int y0, int x1, int y1, uint32_t pen) {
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
  const int64_t low = alongX ? area.clipLeft : area.clipTop;
  const int64_t high = alongX ? area.clipRight : area.clipBottom;
  const int64_t minorLow = alongX ? area.clipTop : area.clipLeft;
  const int64_t minorHigh = alongX ? area.clipBottom : area.clipRight;

  // Only the steps whose major coordinate falls inside the clip are walked.
  int64_t first = 0;
  int64_t last = steps;  // one past the last step
  if (delta > 0) {
    first = std::max<int64_t>(first, low - start);
    last = std::min<int64_t>(last, high - start);
  } else {
    first = std::max<int64_t>(first, start - high + 1);
    last = std::min<int64_t>(last, start - low + 1);
  }
  const int64_t sign = delta > 0 ? 1 : -1;
  uint32_t* const pixels = area.pixels;
  const int64_t stride = area.stride;
  const int64_t offsetX = area.offsetX;
  const int64_t offsetY = area.offsetY;
  if (first >= last) return;  // nothing inside the clip
  if (alongX) {
    MinorStepper y(y0, dy, steps, first);
    for (int64_t i = first; i < last; ++i, y.Next()) {
      if (y.Value() < minorLow || y.Value() >= minorHigh) continue;
      pixels[(y.Value() + offsetY) * stride + start + sign * i + offsetX] = pen;
    }
  } else {
    MinorStepper x(x0, dx, steps, first);
    for (int64_t i = first; i < last; ++i, x.Next()) {
      if (x.Value() < minorLow || x.Value() >= minorHigh) continue;
      pixels[(start + sign * i + offsetY) * stride + x.Value() + offsetX] = pen;
    }
  }
}

DrawingSurface::Pen SoftwareCanvas::CreatePen(Rgb colour) { return pens_.Create(colour); }

void SoftwareCanvas::DeletePen(Pen pen) { pens_.Delete(pen); }

void SoftwareCanvas::SelectPen(Pen pen) { pens_.ColourOf(pen, pen_); }

void SoftwareCanvas::SelectBackgroundBrush() { brush_ = PackRgb(kDarkGrey); }

void SoftwareCanvas::CreateCanvas(int width, int height) {
  width_ = std::clamp(width, 0, kCanvasSize);
  height_ = std::clamp(height, 0, kCanvasSize);
  // A new compatible bitmap's content is undefined. This one keeps what the
  // last frame left, which is repeatable: every frame starts with the
  // background rectangle over the whole square it copies, and nothing draws
  // on the two spare rows and columns, which stay black from construction.
}

void SoftwareCanvas::DrawRectangle(int left, int top, int right, int bottom) {
  FillRectangle(Area(), left, top, right, bottom, pen_, brush_);
}

void SoftwareCanvas::DrawLine(int x0, int y0, int x1, int y1) {
  StrokeLine(Area(), x0, y0, x1, y1, pen_);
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
