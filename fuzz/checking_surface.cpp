// The checks of the checking surface. Every call is passed on unchanged, so
// the inner surface sees exactly what the frame asked for.
#include "fuzz/checking_surface.h"

#include <cmath>

#include "viewer/frame.h"
#include "viewer/software_canvas.h"

namespace {

// Distance from the centre to the nearest point of the unit pixel cell whose
// column (or row) is `pixel`: the cell spans [pixel - 200, pixel - 199).
double NearestInCell(int pixel) {
  // With an offset of 200, pixel 250 spans [50, 51) and gives 50, while pixel 150 spans [-50, -49)
  // and gives 49, its upper edge being the nearer one.
  const double low = pixel - kPixelOffset;
  const double high = low + 1.0;
  if (low >= 0.0) return low;
  if (high <= 0.0) return -high;
  return 0.0;
}

}  // namespace

SurfaceReport CheckingSurface::TakeReport() {
  // These checks run before the report is copied, so that pens or surfaces left over are told in
  // this report and not in the next.
  if (livePens_ != 0) Fault(std::to_string(livePens_) + " pen(s) not deleted after the frame");
  if (windowOpen_ || canvasOpen_) Fault("the frame left the canvas or window surface open");
  SurfaceReport report = report_;
  // Only the report starts afresh. The live pens and open flags stay, so a pen still live is
  // reported again next time.
  report_ = SurfaceReport{};
  return report;
}

// FNV-1a, one 64-bit value at a time.
void CheckingSurface::Mix(uint64_t value) {
  // Bytes go in lowest first by shifting, so the hash does not depend on the machine's byte order.
  for (int i = 0; i < 8; ++i) {
    drawing_ ^= (value >> (8 * i)) & 0xFF;
    drawing_ *= 1099511628211u;
  }
}

void CheckingSurface::Fault(const std::string& what) {
  // Calls go on after a fault, so a later one must not overwrite the first.
  if (report_.fault.empty()) report_.fault = what;
}

void CheckingSurface::Expect(bool condition, const char* what) {
  if (!condition) Fault(what);
}

DrawingSurface::Pen CheckingSurface::CreatePen(Rgb colour) {
  const Pen pen = inner_.CreatePen(colour);
  // Tested before the count rises: the first pen restarts the hash and further pens add to it.
  // This relies on each frame deleting all its pens; one left live lets the hash run on into the
  // next frame.
  if (livePens_ == 0) drawing_ = 14695981039346656037u;  // a new frame begins
  Mix(1);
  Mix(PackRgb(colour));
  // The range is tested first because it guards the array index. A pen refused here is not counted
  // as live.
  if (pen < 0 || pen >= kMaxPens || livePen_[pen]) {
    Fault("pen creation gave " + std::to_string(pen) + " (pens exhausted or reused)");
  } else {
    livePen_[pen] = true;
    penColour_[pen] = colour;
    ++livePens_;
  }
  return pen;
}

void CheckingSurface::DeletePen(Pen pen) {
  // A bad delete leaves the count alone, so it cannot hide another pen that is still live.
  if (pen < 0 || pen >= kMaxPens || !livePen_[pen]) {
    Fault("deleted pen " + std::to_string(pen) + " that is not live");
  } else {
    livePen_[pen] = false;
    --livePens_;
  }
  inner_.DeletePen(pen);
}

void CheckingSurface::OpenWindowSurface() {
  Expect(!windowOpen_, "window surface opened twice");
  windowOpen_ = true;
  inner_.OpenWindowSurface();
}

void CheckingSurface::CreateCanvas(int width, int height) {
  Expect(windowOpen_ && !canvasOpen_, "canvas made outside an open window surface");
  Expect(width == kCanvasSize && height == kCanvasSize, "canvas is not 402 x 402");
  Mix(2);
  // Each value passes through uint32_t so that a negative one cannot spread its sign bits over the
  // other half.
  Mix(uint64_t(uint32_t(width)) << 32 | uint32_t(height));
  canvasOpen_ = true;
  inner_.CreateCanvas(width, height);
}

void CheckingSurface::SelectPen(Pen pen) {
  Expect(canvasOpen_, "pen selected with no canvas");
  const bool live = pen >= 0 && pen < kMaxPens && livePen_[pen];
  Expect(live, "selected a pen that is not live");
  Mix(3);
  // The colour is hashed, not the handle, so frames that differ only in pen numbers hash alike.
  Mix(live ? PackRgb(penColour_[pen]) : 0);
  inner_.SelectPen(pen);
}

void CheckingSurface::SelectBackgroundBrush() {
  Expect(canvasOpen_, "brush selected with no canvas");
  Mix(4);
  inner_.SelectBackgroundBrush();
}

void CheckingSurface::DrawRectangle(int left, int top, int right, int bottom) {
  Expect(canvasOpen_, "rectangle drawn with no canvas");
  Expect(left == 0 && top == 0 && right == kFrameSize && bottom == kFrameSize,
         "background rectangle is not (0, 0)-(400, 400)");
  Mix(5);
  Mix(uint64_t(uint32_t(left)) << 32 | uint32_t(top));
  Mix(uint64_t(uint32_t(right)) << 32 | uint32_t(bottom));
  inner_.DrawRectangle(left, top, right, bottom);
}

void CheckingSurface::CheckLineEnd(int x, int y) {
  if (x < 0 || y < 0 || x >= kFrameSize || y >= kFrameSize) {
    Fault("line end (" + std::to_string(x) + ", " + std::to_string(y) +
          ") outside the 400 x 400 square");
  }
  // Line end (230, 159) lies 30 across and 40 up from the centre, which gives 50. Ends outside the
  // square are measured too.
  const double distance = std::hypot(NearestInCell(x), NearestInCell(y));
  if (distance > report_.farthestLineEnd) report_.farthestLineEnd = distance;
}

// A line's pixels lie in the box spanned by its ends, so two ends inside the
// square keep the whole line inside it.
void CheckingSurface::DrawLine(int x0, int y0, int x1, int y1) {
  Expect(canvasOpen_, "line drawn with no canvas");
  CheckLineEnd(x0, y0);
  CheckLineEnd(x1, y1);
  ++report_.lines;
  Mix(6);
  // The ends are hashed in drawing order, so the same line drawn backwards changes the hash.
  Mix(uint64_t(uint32_t(x0)) << 32 | uint32_t(y0));
  Mix(uint64_t(uint32_t(x1)) << 32 | uint32_t(y1));
  inner_.DrawLine(x0, y0, x1, y1);
}

void CheckingSurface::CopyToWindow(int width, int height, int left, int top) {
  Expect(canvasOpen_, "copy with no canvas");
  Expect(width == kFrameSize && height == kFrameSize && left == kFrameLeft && top == kFrameTop,
         "copy is not the 400 x 400 square to (150, 70)");
  Mix(7);
  Mix(uint64_t(uint32_t(width)) << 32 | uint32_t(height));
  Mix(uint64_t(uint32_t(left)) << 32 | uint32_t(top));
  inner_.CopyToWindow(width, height, left, top);
}

void CheckingSurface::ReleaseCanvas() {
  Expect(canvasOpen_, "canvas released twice");
  canvasOpen_ = false;
  inner_.ReleaseCanvas();
}

void CheckingSurface::ReleaseWindowSurface() {
  Expect(windowOpen_ && !canvasOpen_, "window surface released before the canvas");
  windowOpen_ = false;
  ++report_.frames;
  // The hash is complete here: pens may be deleted afterwards, but DeletePen mixes nothing in.
  report_.drawing = drawing_;
  inner_.ReleaseWindowSurface();
}
