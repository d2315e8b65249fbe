// The view reset: bars, switches and degree factor, then the hypercube rebuilt
// and turned into its initial pose.
#include "viewer/view_state.h"

#include <cmath>

#include "viewer/control_ids.h"

namespace {

constexpr int32_t kInitialPos[kPlaneCount] = {346, 68, 32, 0, 0, 0};  // YZ .. XT

void Turn(Viewer& viewer, RotationPlane plane) {
  SetPlaneAngle(viewer.rotations, plane, viewer.view.rotationPos[IndexOf(plane)]);
  RotatePolytope(viewer.rotations, plane, viewer.polytope);
}

}  // namespace

int BarOf(RotationPlane plane) {
  switch (plane) {
    case RotationPlane::YZ: return IDC_ROT_YZ;
    case RotationPlane::XZ: return IDC_ROT_XZ;
    case RotationPlane::XY: return IDC_ROT_XY;
    case RotationPlane::ZT: return IDC_ROT_ZT;
    case RotationPlane::YT: return IDC_ROT_YT;
    case RotationPlane::XT: return IDC_ROT_XT;
  }
  return 0;
}

void ResetView(Viewer& viewer, ScrollBars& bars) {
  ViewState& view = viewer.view;
  for (int i = 0; i < kPlaneCount; ++i) view.rotationPos[i] = kInitialPos[i];

  for (RotationPlane plane : kAllPlanes) bars.SetScrollRange(BarOf(plane), 0, kRotationMax);
  for (RotationPlane plane : kAllPlanes) {
    bars.SetScrollPos(BarOf(plane), view.rotationPos[IndexOf(plane)]);
  }
  bars.SetScrollRange(IDC_TRS, -kCutLimit, kCutLimit);
  bars.SetScrollPos(IDC_TRS, 0);

  viewer.rotations.degreeFactor = std::acos(-1.0) * (1.0 / 180.0);
  view.showSection = 0;
  view.showProjection = 1;

  BuildHypercube(viewer.polytope);
  view.cutOffset = 0;
  InitPlaneRotations(viewer.rotations);

  // The order binds: turns in different planes do not commute.
  Turn(viewer, RotationPlane::XZ);
  Turn(viewer, RotationPlane::XY);
  Turn(viewer, RotationPlane::YZ);
}
