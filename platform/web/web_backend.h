// The browser backend's own records: the dialogs that run, their controls,
// the handles that name them, and the message queue that the page fills and
// the modal loops empty. The page (dom.js) only shows what these hold.
//
// Beside Win32: a text that names a home address without a scheme (the web
// build's default, the site's own Laboratorio page) shows it resolved against
// the page's address, so that it can be copied and opened anywhere; when the
// program ends, the page can start it again in place (hc_restart); and only a
// test build (HYPERCUBE_TEST_HOOK) takes messages that no real input makes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/resources/resource_file.h"
#include "platform/web/scroll_bar.h"
#include "viewer/software_canvas.h"

namespace webfw {

enum class Kind : int {
  kPushButton = 1,
  kGroupBox = 2,
  kStatic = 3,
  kImage = 4,
  kScrollBar = 5,
  kOther = 6
};

struct Window;

struct Control {
  std::uintptr_t handle = 0;
  Window* window = nullptr;
  int id = 0;
  Kind kind = Kind::kOther;
  std::uint32_t style = 0;
  std::string text;  // UTF-8, as the program set it
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = true;
  bool enabled = true;
  bool tabStop = false;
  bool groupStart = false;
  bool defaultButton = false;
  ScrollBarModel bar;
  int wheel = 0;  // wheel delta not yet turned into lines
  CWnd* bound = nullptr;
  std::unique_ptr<CWnd> temporary;
};

struct MenuItem {
  bool separator = false;
  std::uintptr_t id = 0;
  std::string text;
};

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

struct Window {
  explicit Window(CDialog& dialog) : owner(dialog), canvas(*this) {}

  std::uintptr_t handle = 0;
  CDialog& owner;
  Window* below = nullptr;  // the window under this one, which takes no input meanwhile
  std::string caption;
  int width = 0, height = 0;
  std::vector<std::unique_ptr<Control>> controls;
  std::vector<std::uint32_t>
      client;  // the client area's background as last painted, bytes R, G, B, A
  WindowCanvas canvas;
  std::vector<MenuItem> menu;
  CMenu menuObject;
  Control* focus = nullptr;
  Control* spacePressed = nullptr;
  Control* keyBar = nullptr;
  bool ended = false;
  int result = 0;
};

// Live handles. A handle is never used twice, so a stale one names nothing.
Window* WindowOf(HWND handle);
Control* ControlOf(HWND handle);
HWND HandleOf(std::uintptr_t value);

// What the page posts; the numbers are shared with dom.js.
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
  kWheel = 12,       // a: bar handle, b: delta, 120 a notch, positive towards the user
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
