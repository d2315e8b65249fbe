// The viewer's state as it leaves the program and comes back: in the
// renderer's state file, in a start state, in the web page's address. One
// record, one set of checks and one restore, so that a state file, a link and
// a replay agree bit for bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/polytope.h"
#include "geometry/rotation.h"
#include "viewer/view_state.h"

inline constexpr int kSavedVertexCount = kHypercubeCounts.vertices;

// What a frame shows and what the next events work on. The rest of the
// viewer's records follow from these (the edges and faces) or are rewritten
// before they are read (the rotation matrices, the section).
struct SavedState {
  uint8_t showProjection = 0;
  uint8_t showSection = 0;
  int32_t rotationPos[kPlaneCount] = {};  // by RotationPlane
  int32_t cutOffset = 0;
  Point4 vertices[kSavedVertexCount] = {};
};

// A field that is not a state the program can be in: its name as the state
// file writes it ("cutOffset", "rotationPos.XY", "vertices[3]"), never
// translated, and why: an English message marked with N_ (viewer/messages.h),
// which a program translates where it prints it, and the values that fill
// its {1}, {2} ...
struct StateFault {
  StateFault(std::string field, const char* message, std::vector<std::string> values = {})
      : field(std::move(field)), message(message), values(std::move(values)) {}

  std::string field;
  const char* message;
  std::vector<std::string> values;

  // The message in English, its values filled in.
  std::string Message() const;
  // "FIELD: MESSAGE", in English.
  std::string ToString() const { return field + ": " + Message(); }
};

SavedState CaptureState(const Viewer& viewer);

// Empty when the record is a state the program can be in: switches 0 or 1,
// any 32-bit positions and cut (a thumb message may leave any), and sixteen
// finite vertices that are the hypercube turned, not mirrored, up to the
// rounding that any number of turns leaves (far below a pixel).
std::optional<StateFault> CheckState(const SavedState& state);

// Brings a viewer that has just been reset into the state: switches, bar
// positions (also on the bars), cut and vertices. Precondition: CheckState
// finds no fault.
void RestoreState(Viewer& viewer, ScrollBars& bars, const SavedState& state);

// The state as an address fragment (without the '#'): "hc1." and the
// unpadded base64url of the switches, the seven bar positions in the order of
// kBars, the vertices' 64 doubles (their bits, little-endian) and a CRC-32 of
// them all. Exact, and of one length for every state.
std::string EncodeStateLink(const SavedState& state);

// Reads a fragment that EncodeStateLink wrote, with the checks of
// CheckState. Empty on success; else what is wrong (field "link" for a
// fragment that is foreign or damaged).
std::optional<StateFault> DecodeStateLink(std::string_view fragment, SavedState& state);
