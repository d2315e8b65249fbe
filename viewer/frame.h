// Drawing one frame: the dark grey square, the white projection of all edges
// and the red section, off screen, then copied into the window in one block.
#pragma once

#include "viewer/drawing_surface.h"
#include "viewer/view_state.h"

inline constexpr int kCanvasSize = 402;
inline constexpr int kFrameSize = 400;
inline constexpr int kFrameLeft = 150;
inline constexpr int kFrameTop = 70;
inline constexpr double kPixelOffset = 200.0;
inline constexpr int kProjectedCapacity = 20;  // vertices a frame can project

// The colours of a frame by what they draw. The projection's pen draws the
// square's border too; the fill is the platform's stock dark grey brush.
inline constexpr Rgb kProjectionColour = kWhite;
inline constexpr Rgb kSectionColour = kRed;
inline constexpr Rgb kBackgroundColour = kDarkGrey;

// Column or row of a projected Y or Z: the sum rounded to a double, then
// truncated towards zero.
int PixelOf(double coordinate);

namespace viewer {

// Keeps nothing between frames; projects the section points along X in place.
// Precondition, checked: the polytope has at most kProjectedCapacity vertices
// and its edges name them.
void RenderFrame(Viewer& viewer, DrawingSurface& surface);

}  // namespace viewer
