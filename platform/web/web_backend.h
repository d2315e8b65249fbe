// The browser backend: a view of the dialog core. Its records are the core's
// (controls, handles, focus, bars); this adds the page that shows them (DOM
// elements made by dom.js) and the message queue that the page fills and the
// modal loops empty.
//
// Where it differs from Win32, and why:
//  - A dialog is a <div> in the page, modal over its owner (made inert), not
//    a window of the system's; there is no minimised state.
//  - The system menu is the page's own menu element; a right click or long
//    press in the dialog's free area opens it, as on Linux desktops.
//  - The page's wheel comes in pixels, lines or pages; it is turned into
//    wheel units (100 pixels, 3 lines or a third of a page a notch) and the
//    core takes whole notches of it, as a Win32 wheel message would give.
//  - A hidden page or a window that loses the focus ends the bars' gestures,
//    as Win32 ends a capture when another window takes the input.
//  - The queue holds at most dlgcore::kPostedMessageLimit events; the page's
//    events beyond are refused, as Win32 refuses posts to a full queue.
//  - A text that names a home address without a scheme (the web build's
//    default, the site's own Laboratorio page) shows it resolved against the
//    page's address, so that it can be copied and opened anywhere.
//  - When the program ends, the page can start it again in place
//    (hc_restart); only a test build (HYPERCUBE_TEST_HOOK) takes messages
//    that no real input makes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/core/dialog.h"
#include "platform/framework.h"
#include "viewer/software_canvas.h"

namespace webfw {

struct Window;

// The frame's drawing surface of one dialog: the software canvas, clipped to
// the client area when a frame opens the window surface; a copied frame goes
// from the canvas to the page, in the page's byte order (R, G, B, A).
class WindowCanvas final : public SoftwareCanvas {
 public:
  explicit WindowCanvas(Window& window)
      : SoftwareCanvas(WindowImage{nullptr, 0, 0, 0}), window_(window) {}

  Pen CreatePen(Rgb colour) override;
  void OpenWindowSurface() override;
  void CreateCanvas(int width, int height) override;
  void CopyToWindow(int width, int height, int left, int top) override;

 private:
  Window& window_;
  int width_ = 0;
  int height_ = 0;
};

// A running dialog: the core's record, and what the page shows of it.
struct Window final : dlgcore::View {
  Window(CDialog& dialog, UINT templateId);

  void TextChanged(dlgcore::Control* control) override;
  void BarChanged(dlgcore::Control& bar) override;

  dlgcore::Dialog core;
  Window* below = nullptr;  // the window under this one, which takes no input meanwhile
  WindowCanvas canvas;
  bool ended = false;
  int result = 0;
};

Window* WindowOf(HWND handle);

// What the page posts; the numbers are shared with page.js.
enum class EventKind : int {
  kClick = 1,    // a: button handle
  kBarDown = 2,  // a: bar handle, b, c: x, y in the bar
  kBarMove = 3,
  kBarUp = 4,
  kKeyDown = 5,  // a: virtual key, b: modifiers (1 Shift, 2 Ctrl, 4 Alt), c: repeat
  kKeyUp = 6,
  kContextMenu = 7,  // a: window handle, b, c: client x, y
  kMenuChoice = 8,   // a: window handle, b: command, 0 when dismissed
  kClose = 9,        // a: window handle (the caption's close box)
  kFocus = 10,       // a: control handle (a press gave it the focus)
  kMessage = 11,     // a: message, b: wParam, c: control id for lParam, d: 1 when c names one;
                     // test builds only (HYPERCUBE_TEST_HOOK), dropped by any other
  kWheel = 12,       // a: bar handle, b: the page's deltaY, c: its deltaMode
  kCancel = 13,      // the page was hidden or lost the focus
};

struct Event {
  EventKind kind;
  double a, b, c, d;
  double time;
};

std::deque<Event>& Queue();
// Empties the queue, as events taken, for the page to see the program idle.
void DropQueuedEvents();

}  // namespace webfw
