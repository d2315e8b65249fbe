// The main window's seven scroll bars, one row each: what every part of the
// program knows of a bar (its id, the plane it turns, where it starts, its
// range, its label) is read from this table, so a new bar is a new row.
#pragma once

#include <cstdint>
#include <optional>

#include "geometry/rotation.h"
#include "viewer/control_ids.h"
#include "viewer/view_state.h"

struct BarRow {
  int id;
  std::optional<RotationPlane> plane;  // empty for TRS, the bar that moves the cut
  int32_t initialPosition;
  int32_t minimum;  // the inclusive range of its positions
  int32_t maximum;
  const char* label;  // as the window writes it above the bar
};

inline constexpr int kBarCount = 7;

// TRS first, then the rotation bars in the order of the planes, so that the
// rotation rows and ViewState::rotationPos run side by side.
// clang-format off
inline constexpr BarRow kBars[kBarCount] = {
    {IDC_TRS, std::nullopt, 0, -kCutLimit, kCutLimit, "TRS"},
    {IDC_ROT_YZ, RotationPlane::YZ, 346, 0, kRotationMax, "YZ"},
    {IDC_ROT_XZ, RotationPlane::XZ, 68, 0, kRotationMax, "XZ"},
    {IDC_ROT_XY, RotationPlane::XY, 32, 0, kRotationMax, "XY"},
    {IDC_ROT_ZT, RotationPlane::ZT, 0, 0, kRotationMax, "ZT"},
    {IDC_ROT_YT, RotationPlane::YT, 0, 0, kRotationMax, "YT"},
    {IDC_ROT_XT, RotationPlane::XT, 0, 0, kRotationMax, "XT"},
};
// clang-format on

// The row of a control id, or -1 when the id names no bar.
constexpr int RowOfBar(int controlId) {
  for (int row = 0; row < kBarCount; ++row) {
    if (kBars[row].id == controlId) return row;
  }
  return -1;
}

// The one bar without a plane.
constexpr const BarRow& CutBar() {
  int found = 0;
  for (int row = 0; row < kBarCount; ++row) {
    if (!kBars[row].plane) found = row;
  }
  return kBars[found];
}

// The plane a bar turns; empty for TRS and for ids that name no bar.
constexpr std::optional<RotationPlane> PlaneOfBar(int controlId) {
  const int row = RowOfBar(controlId);
  if (row < 0) return std::nullopt;
  return kBars[row].plane;
}

// Where the view state says the bar stands.
constexpr int32_t PositionInView(const ViewState& view, const BarRow& bar) {
  return bar.plane ? view.rotationPos[IndexOf(*bar.plane)] : view.cutOffset;
}

namespace bars_detail {

constexpr bool EachPlaneOnceInPlaneOrder() {
  int next = 0;
  for (const BarRow& bar : kBars) {
    if (!bar.plane) continue;
    if (*bar.plane != kAllPlanes[next]) return false;
    ++next;
  }
  return next == kPlaneCount;
}

constexpr bool OneCutBar() {
  int cut = 0;
  for (const BarRow& bar : kBars) cut += bar.plane ? 0 : 1;
  return cut == 1;
}

constexpr bool IdsDistinctAndStartsInRange() {
  for (int row = 0; row < kBarCount; ++row) {
    if (RowOfBar(kBars[row].id) != row) return false;
    const BarRow& bar = kBars[row];
    if (bar.initialPosition < bar.minimum || bar.initialPosition > bar.maximum) return false;
  }
  return true;
}

}  // namespace bars_detail

static_assert(bars_detail::EachPlaneOnceInPlaneOrder(),
              "one rotation bar per plane, in the order of RotationPlane");
static_assert(bars_detail::OneCutBar(), "exactly one bar moves the cut");
static_assert(bars_detail::IdsDistinctAndStartsInRange(),
              "bar ids are distinct and each bar starts within its range");
