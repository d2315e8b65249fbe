// The framework layer in the browser: the dialog core's dialogs shown by the
// page through the functions of dom.js, the modal loops that empty the
// message queue, and the dialog manager's default handling.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/resources/embedded.h"
#include "platform/web/web_backend.h"
#include "res/settings.h"

extern "C" {
// dom.js
void hc_dialog_create(std::uintptr_t handle, std::uintptr_t below, const char* caption, int width,
                      int height);
void hc_dialog_show(std::uintptr_t handle);
void hc_dialog_destroy(std::uintptr_t handle);
void hc_dialog_set_caption(std::uintptr_t handle, const char* caption);
void hc_control_create(std::uintptr_t dialog, std::uintptr_t handle, int kind, int id, int x, int y,
                       int width, int height, const char* text, int flags);
void hc_control_set_text(std::uintptr_t handle, const char* text);
void hc_control_set_name(std::uintptr_t handle, const char* name);
void hc_image_put(std::uintptr_t handle, const std::uint8_t* rgba, int width, int height);
void hc_bar_draw(std::uintptr_t handle, int minimum, int maximum, int position, int arrow,
                 int thumbTop, int thumbLength, int pressed, int inverted);
void hc_focus(std::uintptr_t handle, int isBar);
void hc_frame_put(std::uintptr_t dialog, const std::uint32_t* pixels, int pixelsWidth,
                  int pixelsHeight, int x, int y, int left, int top, int width, int height);
void hc_menu_show(std::uintptr_t dialog, int x, int y, const char* items);
void hc_set_icon(const std::uint8_t* rgba, int width, int height);
void hc_program_ended();
// The absolute form of an address relative to the page's own (UTF-8, at most
// `size` bytes with the terminating zero).
void hc_page_address(const char* relative, char* out, int size);
double hc_now();
// Suspends the program (Asyncify) until the page posts an event or `timeout`
// milliseconds pass (never, when negative).
void hc_wait(double timeout, int handled);
}

namespace webfw {
namespace {

using dlgcore::Control;
using dlgcore::ControlOf;
using dlgcore::Kind;

// Flags of hc_control_create.
constexpr int kFlagVisible = 1;
constexpr int kFlagEnabled = 2;
constexpr int kFlagDefault = 4;
constexpr int kFlagTabStop = 8;

// The face colour the client image keeps (bytes R, G, B, A; a grey).
constexpr std::uint32_t kFace = 0xFFEFEFEFu;

// The topmost running dialog: the one that takes input.
Window* g_top = nullptr;
int g_handled = 0;  // events taken from the queue, for the page to see the program idle

const resources::ResourceFile& Resources() { return resources::EmbeddedResources(); }

std::uintptr_t Id(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }
HWND HandleOf(double value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void ToRgba(const resources::Pixels& pixels, std::vector<std::uint8_t>& rgba) {
  rgba.resize(pixels.argb.size() * 4);
  for (std::size_t i = 0; i < pixels.argb.size(); ++i) {
    const std::uint32_t p = pixels.argb[i];
    rgba[4 * i] = static_cast<std::uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
    rgba[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
  }
}

// Bars whose look changed in the message being handled; drawn once it is
// done, so that a frame the handler makes reaches the page first.
std::vector<HWND>& BarsToDraw() {
  static std::vector<HWND> bars;
  return bars;
}

void DrawBar(const Control& control) {
  auto& bars = BarsToDraw();
  if (std::find(bars.begin(), bars.end(), control.handle) == bars.end())
    bars.push_back(control.handle);
}

void DrawPendingBars() {
  for (const HWND handle : BarsToDraw()) {
    const Control* control = ControlOf(handle);
    if (control == nullptr) continue;
    const dlgcore::ScrollBar& bar = control->bar;
    hc_bar_draw(Id(handle), bar.minimum(), bar.maximum(), bar.pos(), bar.ArrowLength(),
                bar.ThumbStart(), bar.ThumbLength(), static_cast<int>(bar.pressed()),
                bar.thumbInverted() ? 1 : 0);
  }
  BarsToDraw().clear();
}

void SendCommand(Window& window, int id, UINT notifyCode, HWND from) {
  const std::uintptr_t wParam = (static_cast<std::uintptr_t>(id) & 0xFFFFu) |
                                (static_cast<std::uintptr_t>(notifyCode & 0xFFFFu) << 16);
  window.core.owner().WindowProc(WM_COMMAND, wParam, static_cast<std::intptr_t>(Id(from)));
}

// Shows where the core put the focus; a bar that got or lost it blinks anew.
void ShowFocus(Window& window, Control* before) {
  Control* focus = window.core.focus();
  if (before != nullptr && before != focus && before->kind == Kind::kScrollBar) DrawBar(*before);
  if (focus == nullptr) return;
  if (focus->kind == Kind::kScrollBar) DrawBar(*focus);
  hc_focus(Id(focus->handle), focus->kind == Kind::kScrollBar ? 1 : 0);
}

void SetFocus(Window& window, Control* control) {
  Control* before = window.core.focus();
  window.core.SetFocus(control, hc_now());
  ShowFocus(window, before);
}

// Something else takes the input: every gesture of the window's bars ends.
void CancelMode(Window& window) {
  window.core.CancelMode();
  for (const auto& control : window.core.controls()) {
    if (control->kind == Kind::kScrollBar && ControlOf(control->handle) != nullptr)
      DrawBar(*control);
  }
}

void BuildControls(Window& window) {
  for (const auto& item : window.core.controls()) {
    Control& c = *item;
    const int flags = (c.visible ? kFlagVisible : 0) | (c.enabled ? kFlagEnabled : 0) |
                      (c.defaultButton ? kFlagDefault : 0) | (c.tabStop ? kFlagTabStop : 0);
    hc_control_create(Id(window.core.handle()), Id(c.handle), static_cast<int>(c.kind), c.id,
                      c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.Shown().c_str(), flags);
    if (c.kind == Kind::kImage && c.picture.width > 0) {
      std::vector<std::uint8_t> rgba;
      ToRgba(c.picture, rgba);
      hc_image_put(Id(c.handle), rgba.data(), c.picture.width, c.picture.height);
    }
    if (c.kind == Kind::kScrollBar) {
      if (!c.name.empty()) hc_control_set_name(Id(c.handle), c.name.c_str());
      Control* self = &c;
      Window* owner = &window;
      c.bar.SetSink([self, owner](UINT code, int position) {
        const std::uintptr_t wParam =
            (code & 0xFFFFu) |
            (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
        owner->core.owner().WindowProc(WM_VSCROLL, wParam,
                                       static_cast<std::intptr_t>(Id(self->handle)));
      });
      DrawBar(c);
    }
  }
}

void ShowSystemMenu(Window& window, int x, int y);

void OnKey(Window& window, bool down, int key, int modifiers) {
  Control* before = window.core.focus();
  const HWND self = window.core.handle();
  const dlgcore::KeyOutcome outcome = window.core.Key(key, modifiers, down, hc_now());
  if (before != nullptr && before->kind == Kind::kScrollBar) DrawBar(*before);
  if (window.core.focus() != before) ShowFocus(window, before);
  switch (outcome.action) {
    case dlgcore::KeyOutcome::kNone:
    case dlgcore::KeyOutcome::kTaken:
      return;
    case dlgcore::KeyOutcome::kCommand:
      SendCommand(window, outcome.id, BN_CLICKED, outcome.from);
      return;
    case dlgcore::KeyOutcome::kSystemMenu:
      ShowSystemMenu(window, 0, 0);
      return;
    case dlgcore::KeyOutcome::kClose:
      if (WindowOf(self) == &window) window.core.owner().WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
  }
}

// Takes the next event, waiting while there is none; false when `deadline`
// (milliseconds, negative for none) passes first.
bool NextEvent(Event& event, double deadline) {
  for (;;) {
    if (!Queue().empty()) {
      event = Queue().front();
      Queue().pop_front();
      ++g_handled;
      return true;
    }
    DrawPendingBars();
    double timeout = -1;
    if (deadline >= 0) {
      timeout = deadline - hc_now();
      if (timeout <= 0) return false;
    }
    hc_wait(timeout, g_handled);
  }
}

void Dispatch(const Event& event);

// The bars' repeats and blinks that fell due.
void RunTimers() {
  if (g_top == nullptr) return;
  for (Control* changed : g_top->core.Tick(hc_now())) DrawBar(*changed);
  // A repeat's scroll code may have ended the dialog; its bars are drawn
  // only while they live.
}

// One turn of a modal loop: one event handled, or the timers that fell due.
void PumpOne() {
  Event event{};
  if (NextEvent(event, g_top != nullptr ? g_top->core.NextDue() : -1)) {
    Dispatch(event);
  } else {
    RunTimers();
  }
}

void ShowSystemMenu(Window& window, int x, int y) {
  // The menu takes the input: what the dialog's bars held ends.
  CancelMode(window);
  std::string items = "[";
  for (const dlgcore::MenuItem& item : window.core.menu()) {
    if (items.size() > 1) items += ",";
    items += item.separator ? std::string("null")
                            : "[" + std::to_string(item.id) + "," + JsonString(item.text) + "]";
  }
  items += "]";
  DrawPendingBars();
  hc_menu_show(Id(window.core.handle()), x, y, items.c_str());
  // The menu runs a loop of its own, as TrackPopupMenu does: until a choice or
  // its dismissal, nothing else reaches the dialogs.
  for (;;) {
    Event event{};
    if (!NextEvent(event, -1)) continue;
    if (event.kind == EventKind::kMenuChoice) {
      // The keys go back to the control that had the focus, as after
      // TrackPopupMenu.
      const HWND self = window.core.handle();
      ShowFocus(window, nullptr);
      const auto command = static_cast<std::uintptr_t>(event.b);
      if (command != 0 && WindowOf(self) == &window) {
        window.core.owner().WindowProc(WM_SYSCOMMAND, command, 0);
      }
      return;
    }
    if (event.kind == EventKind::kMessage) Dispatch(event);
  }
}

// A bar of the top window that takes input, or null.
Control* LiveBar(const Window& top, double handle) {
  Control* bar = ControlOf(HandleOf(handle));
  if (bar == nullptr || bar->dialog != &top.core || bar->kind != Kind::kScrollBar || !bar->enabled)
    return nullptr;
  return bar;
}

void Dispatch(const Event& event) {
  if (event.kind == EventKind::kMessage) {
    // A message posted to the topmost dialog, as a test or a tool posts one.
    if (g_top == nullptr) return;
    std::intptr_t lParam = 0;
    if (event.d != 0) {
      Control* from = g_top->core.Find(static_cast<int>(event.c));
      lParam = from != nullptr ? static_cast<std::intptr_t>(Id(from->handle)) : 0;
    }
    g_top->core.owner().WindowProc(static_cast<UINT>(event.a),
                                   static_cast<std::uintptr_t>(event.b), lParam);
    return;
  }
  if (g_top == nullptr) return;
  Window& top = *g_top;
  switch (event.kind) {
    case EventKind::kClick: {
      Control* button = ControlOf(HandleOf(event.a));
      if (button == nullptr || button->dialog != &top.core || button->kind != Kind::kPushButton ||
          !button->enabled)
        return;
      SetFocus(top, button);
      SendCommand(top, button->id, BN_CLICKED, button->handle);
      return;
    }
    case EventKind::kFocus: {
      Control* control = ControlOf(HandleOf(event.a));
      if (control != nullptr && control->dialog == &top.core &&
          dlgcore::Dialog::TakesFocus(*control))
        top.core.SetFocus(control, hc_now());
      return;
    }
    case EventKind::kBarDown:
    case EventKind::kBarMove:
    case EventKind::kBarUp: {
      Control* bar = ControlOf(HandleOf(event.a));
      // The release reaches the bar that holds the pointer, whichever window is on top now.
      if (event.kind == EventKind::kBarUp) {
        if (bar == nullptr || bar->kind != Kind::kScrollBar) return;
      } else if ((bar = LiveBar(top, event.a)) == nullptr) {
        return;
      }
      const HWND handle = bar->handle;
      const int x = static_cast<int>(event.b);
      const int y = static_cast<int>(event.c);
      if (event.kind == EventKind::kBarDown) {
        bar->bar.PointerDown(x, y, hc_now());
      } else if (event.kind == EventKind::kBarMove) {
        bar->bar.PointerMove(x, y);
      } else {
        bar->bar.PointerUp();
      }
      if (ControlOf(handle) != nullptr) DrawBar(*bar);
      return;
    }
    case EventKind::kWheel: {
      Control* bar = LiveBar(top, event.a);
      if (bar == nullptr) return;
      bar->bar.Wheel(dlgcore::WheelUnitsOfPage(event.b, static_cast<int>(event.c)));
      return;
    }
    case EventKind::kCancel:
      CancelMode(top);
      return;
    case EventKind::kKeyDown:
    case EventKind::kKeyUp:
      OnKey(top, event.kind == EventKind::kKeyDown, static_cast<int>(event.a),
            static_cast<int>(event.b));
      return;
    case EventKind::kContextMenu:
      if (WindowOf(HandleOf(event.a)) == &top)
        ShowSystemMenu(top, static_cast<int>(event.b), static_cast<int>(event.c));
      return;
    case EventKind::kClose:
      if (WindowOf(HandleOf(event.a)) == &top)
        top.core.owner().WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case EventKind::kMenuChoice:
    case EventKind::kMessage:
      return;
  }
}

void ShowPageIcon(UINT id) {
  try {
    const auto group = Resources().iconGroup(static_cast<std::uint16_t>(id));
    if (const resources::IconImage* image = resources::IconImageFor(group)) {
      std::vector<std::uint8_t> rgba;
      ToRgba(image->pixels, rgba);
      hc_set_icon(rgba.data(), image->pixels.width, image->pixels.height);
    }
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
  }
}

// A home address without a scheme names a file of the site ("laboratorio/
// index.html"); a text that names it shows it as the browser resolves it
// against the page, an absolute address that a reader can copy and open
// anywhere.
std::string WithPageAddress(std::string text) {
  static const std::string relative = HYPERCUBE_HOME_URL;
  const std::size_t colon = relative.find(':');
  if (relative.empty() || (colon != std::string::npos && colon < relative.find('/'))) return text;
  const std::size_t at = text.find(relative);
  if (at == std::string::npos) return text;
  char absolute[2048] = {};
  hc_page_address(relative.c_str(), absolute, sizeof absolute);
  if (absolute[0] == '\0') return text;
  return text.replace(at, relative.size(), absolute);
}

}  // namespace

Window::Window(CDialog& dialog, UINT templateId)
    : core(dialog, Resources(), templateId), canvas(*this) {
  std::fill(core.client().begin(), core.client().end(), kFace);
  core.SetView(this);
}

void Window::TextChanged(Control* control) {
  if (control != nullptr) {
    hc_control_set_text(Id(control->handle), WithPageAddress(control->Shown()).c_str());
  } else {
    hc_dialog_set_caption(Id(core.handle()), core.caption().c_str());
  }
}

void Window::BarChanged(Control& bar) { DrawBar(bar); }

Window* WindowOf(HWND handle) {
  dlgcore::Dialog* dialog = dlgcore::DialogOf(handle);
  return dialog != nullptr ? static_cast<Window*>(dialog->view()) : nullptr;
}

std::deque<Event>& Queue() {
  static std::deque<Event> queue;
  return queue;
}

void DropQueuedEvents() {
  g_handled += static_cast<int>(Queue().size());
  Queue().clear();
}

}  // namespace webfw

using webfw::Window;
using webfw::WindowOf;

// The page's way in: one event for the queue; 0 when the queue is full and
// the event is refused.
extern "C" EMSCRIPTEN_KEEPALIVE int hc_post(int kind, double a, double b, double c, double d,
                                            double time) {
#ifndef HYPERCUBE_TEST_HOOK
  // Only a test build takes messages no real input makes.
  if (kind == static_cast<int>(webfw::EventKind::kMessage)) return 0;
#endif
  if (webfw::Queue().size() >= dlgcore::kPostedMessageLimit) return 0;
  webfw::Queue().push_back(webfw::Event{static_cast<webfw::EventKind>(kind), a, b, c, d, time});
  return 1;
}

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  Window* window = WindowOf(m_hWnd);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_PAINT:
    case WM_ICONERASEBKGND:
      // The dialog's background shows through everywhere but the frames; the
      // client image keeps its colour so a frame drawn over it starts the same.
      std::fill(window->core.client().begin(), window->core.client().end(), webfw::kFace);
      return message == WM_ICONERASEBKGND ? 1 : 0;
    case WM_SETICON:
      // The big icon becomes the page's icon; the handle is the icon's resource id.
      if (wParam == ICON_BIG && lParam != 0) webfw::ShowPageIcon(static_cast<UINT>(lParam));
      return 0;
    case WM_CANCELMODE:
      webfw::CancelMode(*window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0u) == SC_CLOSE) return window->core.owner().WindowProc(WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE: {
      dlgcore::Control* cancel = window->core.Find(IDCANCEL);
      webfw::SendCommand(*window, IDCANCEL, BN_CLICKED, cancel != nullptr ? cancel->handle : nullptr);
      return 0;
    }
    default:
      return 0;
  }
}

BOOL CWnd::IsIconic() const { return FALSE; }

// ---------------------------------------------------------------------------
// CDialog

std::intptr_t CDialog::DoModal() {
  std::unique_ptr<Window> window;
  try {
    window = std::make_unique<Window>(*this, m_nIDTemplate);
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return -1;
  }
  Window& w = *window;
  w.below = webfw::g_top;
  // The box takes the input: what the window under it held ends.
  if (w.below != nullptr) webfw::CancelMode(*w.below);
  const std::uintptr_t handle = webfw::Id(w.core.handle());
  hc_dialog_create(handle, w.below != nullptr ? webfw::Id(w.below->core.handle()) : 0,
                   w.core.caption().c_str(), w.core.width(), w.core.height());
  webfw::BuildControls(w);
  webfw::g_top = &w;

  if (OnInitDialog()) webfw::SetFocus(w, w.core.FirstTabStop());
  if (!w.ended) {
    hc_dialog_show(handle);
    // The first paint, as the window appears.
    WindowProc(WM_PAINT, 0, 0);
    if (w.core.focus() != nullptr) webfw::ShowFocus(w, nullptr);
  }
  while (!w.ended) webfw::PumpOne();

  const int result = w.result;
  webfw::g_top = w.below;
  hc_dialog_destroy(handle);
  window.reset();
  if (webfw::g_top != nullptr) webfw::ShowFocus(*webfw::g_top, nullptr);
  return result;
}

void CDialog::EndDialog(int result) {
  if (Window* window = WindowOf(m_hWnd)) {
    window->ended = true;
    window->result = result;
  }
}

// ---------------------------------------------------------------------------
// CPaintDC: a paint of the client image; there is no iconic state in a page.

struct CPaintDC::Impl {
  Window* window = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = WindowOf(window != nullptr ? window->m_hWnd : nullptr);
  if (impl_->window != nullptr) m_hDC = reinterpret_cast<HDC>(impl_->window->core.client().data());
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int /*x*/, int /*y*/, HICON icon) {
  return impl_->window != nullptr && icon != nullptr;
}

// ---------------------------------------------------------------------------
// The window surface: the dialog's software canvas, whose copied square goes
// from the canvas straight into the page's <canvas>; nothing else reads the
// frame in the client image, so it is not copied there first.

void webfw::WindowCanvas::OpenWindowSurface() {
  dlgcore::Dialog& core = window_.core;
  SetWindow(WindowImage{core.client().data(), core.width(), core.height(), core.width()});
  SoftwareCanvas::OpenWindowSurface();
}

void webfw::WindowCanvas::CreateCanvas(int width, int height) {
  SoftwareCanvas::CreateCanvas(width, height);
  width_ = std::clamp(width, 0, kCanvasSize);
  height_ = std::clamp(height, 0, kCanvasSize);
}

// The page's pixels are the bytes R, G, B, A; the canvas holds them so, with
// every pen's red and blue swapped as it is made, and goes to the page as it
// is. The background brush is a grey, the same either way.
static_assert(kDarkGrey.r == kDarkGrey.b,
              "the background brush must read the same in either byte order");

DrawingSurface::Pen webfw::WindowCanvas::CreatePen(Rgb colour) {
  return SoftwareCanvas::CreatePen(Rgb{colour.b, colour.g, colour.r});
}

void webfw::WindowCanvas::CopyToWindow(int width, int height, int left, int top) {
  dlgcore::Dialog& core = window_.core;
  // The block, clipped to the canvas and to the client area as a copy into
  // the client image would be, in the canvas's coordinates.
  const int x0 = std::max(0, -left);
  const int y0 = std::max(0, -top);
  const int x1 = std::min({width, width_, core.width() - left});
  const int y1 = std::min({height, height_, core.height() - top});
  if (x0 >= x1 || y0 >= y1) return;
  hc_frame_put(webfw::Id(core.handle()), canvas(), kCanvasSize, kCanvasSize, x0, y0, left + x0,
               top + y0, x1 - x0, y1 - y0);
}

DrawingSurface& CWnd::GetWindowSurface() {
  if (Window* window = WindowOf(m_hWnd)) return window->canvas;
  static SoftwareCanvas nowhere(WindowImage{nullptr, 0, 0, 0});
  return nowhere;
}

// ---------------------------------------------------------------------------
// CWinApp

HICON CWinApp::LoadIcon(UINT id) const {
  // The handle is the icon's resource id.
  try {
    if (webfw::Resources().iconGroup(static_cast<std::uint16_t>(id)).images.empty()) return nullptr;
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return nullptr;
  }
  return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(id));
}
