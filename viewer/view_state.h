// What a frame shows and where the seven scroll bars stand, the model records
// the viewer works on, and the reset that brings them to the initial condition.
#pragma once

#include <cstdint>

#include "geometry/polytope.h"
#include "geometry/rotation.h"
#include "geometry/section.h"

inline constexpr int32_t kRotationStep = 4;   // degrees per arrow step
inline constexpr int32_t kRotationMax = 720;  // a rotation bar's range is 0..720
inline constexpr int32_t kCutStep = 5;        // model units per arrow step of TRS
inline constexpr int32_t kCutLimit = 470;     // the TRS bar's range is -470..470

struct ViewState {
  uint8_t showSection;               // 0 or 1
  uint8_t showProjection;            // 0 or 1
  int32_t rotationPos[kPlaneCount];  // by RotationPlane: YZ, XZ, XY, ZT, YT, XT
  int32_t cutOffset;                 // the c of the cutting space T = c
};

// Every record the viewer works on. The program keeps one in static storage
// (zero-filled); tests make their own.
struct Viewer {
  Polytope polytope;
  RotationState rotations;
  SectionResult section;
  ViewState view;
};

// The scroll bars as the viewer needs them: by control id, with redraw.
class ScrollBars {
 public:
  virtual ~ScrollBars() = default;
  virtual void SetScrollRange(int controlId, int32_t minimum, int32_t maximum) = 0;
  virtual void SetScrollPos(int controlId, int32_t position) = 0;
};

namespace viewer {

// Initial positions, ranges, switches and pose; draws nothing.
void ResetView(Viewer& viewer, ScrollBars& bars);

}  // namespace viewer
