// The main window's four viewer buttons, one row each: the control id, the
// caption the dialog writes on it and the handler a click runs. The dialog's
// message map, the replay, the fuzz harness and the events parser read this
// table, so a button is known in one place.
#pragma once

#include "viewer/control_ids.h"
#include "viewer/controls.h"
#include "viewer/drawing_surface.h"
#include "viewer/view_state.h"

// Every button handler in one shape; a handler that needs no bars ignores them.
using ButtonHandler = void (*)(Viewer& viewer, ScrollBars& bars, DrawingSurface& surface);

struct ButtonRow {
  int id;
  const char* caption;  // UTF-8, as the dialog writes it
  ButtonHandler handler;
};

namespace buttons_detail {

inline void Proyeccion(Viewer& viewer, ScrollBars&, DrawingSurface& surface) {
  OnProyeccion(viewer, surface);
}
inline void Seccion(Viewer& viewer, ScrollBars&, DrawingSurface& surface) {
  OnSeccion(viewer, surface);
}
inline void Ambos(Viewer& viewer, ScrollBars&, DrawingSurface& surface) {
  OnAmbos(viewer, surface);
}
inline void Inicializar(Viewer& viewer, ScrollBars& bars, DrawingSurface& surface) {
  OnInicializar(viewer, bars, surface);
}

}  // namespace buttons_detail

inline constexpr int kButtonCount = 4;

// In the order of the dialog's tab stops.
// clang-format off
inline constexpr ButtonRow kButtons[kButtonCount] = {
    {IDC_PROYECCION, "Proyección", &buttons_detail::Proyeccion},
    {IDC_SECCION, "Sección", &buttons_detail::Seccion},
    {IDC_AMBOS, "Ambos", &buttons_detail::Ambos},
    {IDC_INICIALIZAR, "Inicializar", &buttons_detail::Inicializar},
};
// clang-format on

// The row of a control id, or -1 when the id names no viewer button.
constexpr int RowOfButton(int controlId) {
  for (int row = 0; row < kButtonCount; ++row) {
    if (kButtons[row].id == controlId) return row;
  }
  return -1;
}

namespace buttons_detail {

constexpr bool IdsDistinct() {
  for (int row = 0; row < kButtonCount; ++row) {
    if (RowOfButton(kButtons[row].id) != row) return false;
  }
  return true;
}

}  // namespace buttons_detail

static_assert(buttons_detail::IdsDistinct(), "button ids are distinct");
