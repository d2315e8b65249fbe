// Scroll-bar and button handlers of the main window.
#include "viewer/controls.h"

#include "viewer/bars.h"
#include "viewer/frame.h"

namespace {

// The 32-bit difference with two's-complement wrap-around; the thumb of a real
// bar never makes it wrap, but a hostile message must not be undefined.
int32_t WrappingDifference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void Turn(Viewer& viewer, RotationPlane plane, int32_t degrees) {
  SetPlaneAngle(viewer.rotations, plane, degrees);
  RotatePolytope(viewer.rotations, plane, viewer.polytope);
}

// The TRS bar: any message switches the section on. Returns the bar's new
// position, or nothing when the code leaves the bar alone.
std::optional<int32_t> ScrollCut(ViewState& view, const BarRow& bar, uint32_t code, int32_t pos) {
  view.showSection = 1;
  switch (code) {
    case kScrollLineUp: {
      const int64_t next = int64_t{view.cutOffset} - kCutStep;
      view.cutOffset = next < bar.minimum ? bar.minimum : static_cast<int32_t>(next);
      return view.cutOffset;
    }
    case kScrollLineDown: {
      const int64_t next = int64_t{view.cutOffset} + kCutStep;
      view.cutOffset = next > bar.maximum ? bar.maximum : static_cast<int32_t>(next);
      return view.cutOffset;
    }
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      view.cutOffset = pos;
      return view.cutOffset;
    default:
      return std::nullopt;
  }
}

// A rotation bar. At the ends of its range the position is clamped and the
// hypercube is not turned at all, not even by the remainder. The tests are
// made in 64 bits, since a thumb message may have left any 32-bit position.
std::optional<int32_t> ScrollRotation(Viewer& viewer, const BarRow& bar, uint32_t code,
                                      int32_t pos) {
  const RotationPlane plane = *bar.plane;
  int32_t& position = viewer.view.rotationPos[IndexOf(plane)];
  switch (code) {
    case kScrollLineUp:
      if (int64_t{position} - kRotationStep < bar.minimum) {
        position = bar.minimum;
      } else {
        Turn(viewer, plane, -kRotationStep);
        position -= kRotationStep;
      }
      return position;
    case kScrollLineDown:
      if (int64_t{position} + kRotationStep > bar.maximum) {
        position = bar.maximum;
      } else {
        Turn(viewer, plane, kRotationStep);
        position += kRotationStep;
      }
      return position;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      Turn(viewer, plane, WrappingDifference(pos, position));
      position = pos;
      return position;
    default:
      return std::nullopt;
  }
}

}  // namespace

void viewer::OnVScroll(Viewer& viewer, ScrollBars& bars, DrawingSurface& surface, uint32_t code,
                       int32_t pos, std::optional<int> barId) {
  std::optional<int32_t> barPosition;
  const int row = barId ? RowOfBar(*barId) : -1;
  if (row >= 0) {
    const BarRow& bar = kBars[row];
    barPosition =
        bar.plane ? ScrollRotation(viewer, bar, code, pos) : ScrollCut(viewer.view, bar, code, pos);
  }
  if (barPosition) bars.SetScrollPos(*barId, *barPosition);
  RenderFrame(viewer, surface);
}

void viewer::OnProyeccion(Viewer& viewer, DrawingSurface& surface) {
  viewer.view.showProjection = viewer.view.showProjection == 0 ? 1 : 0;
  RenderFrame(viewer, surface);
}

void viewer::OnSeccion(Viewer& viewer, DrawingSurface& surface) {
  viewer.view.showSection = viewer.view.showSection == 0 ? 1 : 0;
  RenderFrame(viewer, surface);
}

void viewer::OnAmbos(Viewer& viewer, DrawingSurface& surface) {
  viewer.view.showProjection = 1;
  viewer.view.showSection = 1;
  RenderFrame(viewer, surface);
}

void viewer::OnInicializar(Viewer& viewer, ScrollBars& bars, DrawingSurface& surface) {
  ResetView(viewer, bars);
  RenderFrame(viewer, surface);
}
