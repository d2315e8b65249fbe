// The view reset: bars, switches and degree factor, then the hypercube rebuilt
// and turned into its initial pose.
#include "viewer/view_state.h"

#include <cmath>

#include "viewer/bars.h"

namespace {

void Turn(Viewer& viewer, RotationPlane plane) {
  SetPlaneAngle(viewer.rotations, plane, viewer.view.rotationPos[IndexOf(plane)]);
  RotatePolytope(viewer.rotations, plane, viewer.polytope);
}

}  // namespace

void viewer::ResetView(Viewer& viewer, ScrollBars& bars) {
  ViewState& view = viewer.view;
  for (const BarRow& bar : kBars) {
    if (bar.plane) view.rotationPos[IndexOf(*bar.plane)] = bar.initialPosition;
  }

  // The window sees the rotation bars' ranges, then their positions, then
  // TRS's range and position: the order is part of what a reset does.
  for (const BarRow& bar : kBars) {
    if (bar.plane) bars.SetScrollRange(bar.id, bar.minimum, bar.maximum);
  }
  for (const BarRow& bar : kBars) {
    if (bar.plane) bars.SetScrollPos(bar.id, PositionInView(view, bar));
  }
  const BarRow& cut = CutBar();
  bars.SetScrollRange(cut.id, cut.minimum, cut.maximum);
  bars.SetScrollPos(cut.id, cut.initialPosition);

  viewer.rotations.degreeFactor = std::acos(-1.0) * (1.0 / 180.0);
  view.showSection = 0;
  view.showProjection = 1;

  BuildHypercube(viewer.polytope);
  view.cutOffset = cut.initialPosition;
  InitPlaneRotations(viewer.rotations);

  // The order binds: turns in different planes do not commute.
  Turn(viewer, RotationPlane::XZ);
  Turn(viewer, RotationPlane::XY);
  Turn(viewer, RotationPlane::YZ);
}
