// What the main window's scroll bars and viewer buttons do to the view state
// and the pose. Every handler ends with a frame; passing a scroll message on to
// the platform's default handling is the caller's last step.
#pragma once

#include <cstdint>
#include <optional>

#include "viewer/drawing_surface.h"
#include "viewer/view_state.h"

// Scroll codes, with the values of the Win32 notification codes (the
// framework's SB_ codes; the shell holds the two sets equal).
inline constexpr uint32_t kScrollLineUp = 0;
inline constexpr uint32_t kScrollLineDown = 1;
inline constexpr uint32_t kScrollPageUp = 2;
inline constexpr uint32_t kScrollPageDown = 3;
inline constexpr uint32_t kScrollThumbPosition = 4;
inline constexpr uint32_t kScrollThumbTrack = 5;
inline constexpr uint32_t kScrollTop = 6;
inline constexpr uint32_t kScrollBottom = 7;
inline constexpr uint32_t kScrollEnd = 8;

namespace viewer {

// A vertical scroll message. `barId` is the sending control's id, or empty
// when the message names no control; `pos` is the signed thumb position.
void OnVScroll(Viewer& viewer, ScrollBars& bars, DrawingSurface& surface, uint32_t code,
               int32_t pos, std::optional<int> barId);

void OnProyeccion(Viewer& viewer, DrawingSurface& surface);
void OnSeccion(Viewer& viewer, DrawingSurface& surface);
void OnAmbos(Viewer& viewer, DrawingSurface& surface);
void OnInicializar(Viewer& viewer, ScrollBars& bars, DrawingSurface& surface);

}  // namespace viewer
