// The framework layer in the browser: the members of the framework's classes
// over the dialogs of web_backend.h, the modal loops that empty the message
// queue, and the dialog manager's default handling. The page is told what to
// show through the functions of dom.js.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/resources/dialog_layout.h"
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
                 int thumbTop, int thumbLength, int pressed);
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

using resources::kAtomButton;
using resources::kAtomScrollBar;
using resources::kAtomStatic;
using resources::kBsDefPushButton;
using resources::kBsGroupBox;
using resources::kBsTypeMask;
using resources::kSsBitmap;
using resources::kSsIcon;
using resources::kSsNoPrefix;
using resources::kSsTypeMask;
using resources::kWsDisabled;
using resources::kWsGroup;
using resources::kWsTabStop;
using resources::kWsVisible;

constexpr int kVkTab = 0x09;
constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkApps = 0x5D;
constexpr int kVkF4 = 0x73;
constexpr int kVkF10 = 0x79;
constexpr int kShift = 1;
constexpr int kAlt = 4;

// Flags of hc_control_create.
constexpr int kFlagVisible = 1;
constexpr int kFlagEnabled = 2;
constexpr int kFlagDefault = 4;
constexpr int kFlagTabStop = 8;

std::uintptr_t g_nextHandle = 0x1000;
std::map<std::uintptr_t, Window*>& Windows() {
  static std::map<std::uintptr_t, Window*> windows;
  return windows;
}
std::map<std::uintptr_t, Control*>& Controls() {
  static std::map<std::uintptr_t, Control*> controls;
  return controls;
}
std::map<HWND, std::unique_ptr<CScrollBar>>& TemporaryScrollBars() {
  static std::map<HWND, std::unique_ptr<CScrollBar>> table;
  return table;
}
std::map<HMENU, std::unique_ptr<CMenu>>& MenuObjects() {
  static std::map<HMENU, std::unique_ptr<CMenu>> table;
  return table;
}
// The topmost running dialog: the one that takes input.
Window* g_top = nullptr;
int g_handled = 0;  // events taken from the queue, for the page to see the program idle

std::uintptr_t NewHandle() { return g_nextHandle++; }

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

const resources::ResourceFile& Resources() { return resources::EmbeddedResources(); }

std::string StripPrefix(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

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

// The picture a 32 x 32 icon shows: the one with the most colours among the
// 32 x 32 images, else the first.
const resources::Pixels* IconPixels(const resources::IconGroup& group) {
  const resources::IconImage* best = nullptr;
  for (const auto& image : group.images) {
    if (image.pixels.width == 32 && image.pixels.height == 32 &&
        (best == nullptr || image.bitCount > best->bitCount)) {
      best = &image;
    }
  }
  if (best == nullptr && !group.images.empty()) best = &group.images.front();
  return best != nullptr ? &best->pixels : nullptr;
}

// Bars whose look changed in the message being handled; drawn once it is
// done, so that a frame the handler makes reaches the page first.
std::vector<std::uintptr_t>& BarsToDraw() {
  static std::vector<std::uintptr_t> bars;
  return bars;
}

void DrawBarNow(const Control& control) {
  const ScrollBarModel& bar = control.bar;
  hc_bar_draw(control.handle, bar.minimum(), bar.maximum(), bar.pos(), bar.ArrowLength(),
              bar.ThumbTop(), bar.ThumbLength(), static_cast<int>(bar.pressed()));
}

void DrawBar(const Control& control) {
  auto& bars = BarsToDraw();
  if (std::find(bars.begin(), bars.end(), control.handle) == bars.end())
    bars.push_back(control.handle);
}

void DrawPendingBars() {
  auto& bars = BarsToDraw();
  for (const std::uintptr_t handle : bars) {
    if (Control* control = ControlOf(HandleOf(handle))) DrawBarNow(*control);
  }
  bars.clear();
}

void SendCommand(Window& window, int id, UINT notifyCode, std::uintptr_t from) {
  const std::uintptr_t wParam = (static_cast<std::uintptr_t>(id) & 0xFFFFu) |
                                (static_cast<std::uintptr_t>(notifyCode & 0xFFFFu) << 16);
  window.owner.WindowProc(WM_COMMAND, wParam, static_cast<std::intptr_t>(from));
}

void SetFocus(Window& window, Control* control) {
  window.focus = control;
  if (control != nullptr) hc_focus(control->handle, control->kind == Kind::kScrollBar ? 1 : 0);
}

// Any visible, enabled control takes the focus, statics and group boxes too,
// as under Win32's dialog manager.
bool TakesFocus(const Control& control) { return control.visible && control.enabled; }

// The scroll bars' accessible names: the words of the static text over a row
// of bars, one word per bar from left to right ("TRS", "YZ", ...).
void NameBars(Window& window) {
  for (const auto& label : window.controls) {
    if (label->kind != Kind::kStatic) continue;
    std::vector<Control*> bars;
    for (const auto& bar : window.controls) {
      if (bar->kind != Kind::kScrollBar) continue;
      const bool below =
          bar->y >= label->y + label->height && bar->y - (label->y + label->height) < 16;
      const bool within = bar->x + bar->width > label->x && bar->x < label->x + label->width;
      if (below && within) bars.push_back(bar.get());
    }
    std::vector<std::string> words;
    std::string word;
    for (const char c : label->text + " ") {
      if (c == ' ') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (bars.empty() || words.size() != bars.size()) continue;
    std::sort(bars.begin(), bars.end(),
              [](const Control* a, const Control* b) { return a->x < b->x; });
    for (std::size_t i = 0; i < bars.size(); ++i)
      hc_control_set_name(bars[i]->handle, words[i].c_str());
  }
}

void BuildControl(Window& window, const resources::DialogControl& item) {
  auto control = std::make_unique<Control>();
  Control& c = *control;
  c.handle = NewHandle();
  c.window = &window;
  c.id = item.id;
  c.style = item.style;
  const resources::PixelRect rect = resources::MapDialogRect(item.x, item.y, item.cx, item.cy);
  c.x = rect.x;
  c.y = rect.y;
  c.width = rect.width;
  c.height = rect.height;
  c.visible = (item.style & kWsVisible) != 0;
  c.enabled = (item.style & kWsDisabled) == 0;
  c.tabStop = (item.style & kWsTabStop) != 0;
  c.groupStart = (item.style & kWsGroup) != 0 || window.controls.empty();
  const std::string text =
      item.title.isOrdinal ? std::string() : resources::ToUtf8(item.title.text);
  std::u16string className;
  for (const char16_t ch : item.className) className += (ch >= u'a' && ch <= u'z') ? ch - 32 : ch;
  std::vector<std::uint8_t> image;
  int imageWidth = 0;
  int imageHeight = 0;
  if (item.classAtom == kAtomButton || className == u"BUTTON") {
    c.kind = (item.style & kBsTypeMask) == kBsGroupBox ? Kind::kGroupBox : Kind::kPushButton;
    c.defaultButton = (item.style & kBsTypeMask) == kBsDefPushButton;
    c.text = text;
  } else if (item.classAtom == kAtomStatic || className == u"STATIC") {
    const std::uint32_t type = item.style & kSsTypeMask;
    if (type == kSsIcon || type == kSsBitmap) {
      c.kind = Kind::kImage;
      if (item.title.isOrdinal) {
        try {
          const resources::Pixels* pixels = nullptr;
          resources::IconGroup group;
          resources::Bitmap bitmap;
          if (type == kSsIcon) {
            group = Resources().iconGroup(item.title.ordinal);
            pixels = IconPixels(group);
          } else {
            bitmap = Resources().bitmap(item.title.ordinal);
            pixels = &bitmap.pixels;
          }
          if (pixels != nullptr) {
            ToRgba(*pixels, image);
            imageWidth = pixels->width;
            imageHeight = pixels->height;
            // An image control takes the size of its image.
            c.width = imageWidth;
            c.height = imageHeight;
          }
        } catch (const resources::ResourceError& error) {
          std::fprintf(stderr, "hypercube: %s\n", error.what());
        }
      }
    } else {
      c.kind = Kind::kStatic;
      c.text = (item.style & kSsNoPrefix) != 0 ? text : StripPrefix(text);
    }
  } else if (item.classAtom == kAtomScrollBar || className == u"SCROLLBAR") {
    c.kind = Kind::kScrollBar;
    c.bar.SetSize(c.width, c.height);
    Control* self = &c;
    c.bar.SetSink([self](UINT code, int position) {
      const std::uintptr_t wParam =
          (code & 0xFFFFu) |
          (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
      self->window->owner.WindowProc(WM_VSCROLL, wParam, static_cast<std::intptr_t>(self->handle));
    });
  }
  const int flags = (c.visible ? kFlagVisible : 0) | (c.enabled ? kFlagEnabled : 0) |
                    (c.defaultButton ? kFlagDefault : 0) | (c.tabStop ? kFlagTabStop : 0);
  hc_control_create(window.handle, c.handle, static_cast<int>(c.kind), c.id, c.x, c.y, c.width,
                    c.height, c.text.c_str(), flags);
  if (!image.empty()) hc_image_put(c.handle, image.data(), imageWidth, imageHeight);
  if (c.kind == Kind::kScrollBar) DrawBar(c);
  Controls()[c.handle] = &c;
  window.controls.push_back(std::move(control));
}

Control* ControlById(const Window& window, int id) {
  for (const auto& control : window.controls) {
    if (control->id == id) return control.get();
  }
  return nullptr;
}

// Tab order: the next (or previous) control with WS_TABSTOP that can take the focus.
Control* NextTabStop(const Window& window, const Control* from, bool backwards) {
  const auto& list = window.controls;
  const int count = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < count; ++i) {
    if (list[i].get() == from) start = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int i = start < 0 ? (backwards ? count - step : step - 1)
                            : ((start + (backwards ? -step : step)) % count + count) % count;
    if (list[i]->tabStop && TakesFocus(*list[i])) return list[i].get();
  }
  return nullptr;
}

// The arrow keys off a scroll bar: the next (or previous) control that can take
// the focus, round the whole dialog in template order, as Win32's dialog
// manager moves in these dialogs (their WS_GROUP static does not stop it).
Control* NextEligible(const Window& window, const Control* from, bool backwards) {
  const auto& list = window.controls;
  const int count = static_cast<int>(list.size());
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (list[i].get() == from) at = i;
  }
  if (at < 0) return nullptr;
  for (int step = 1; step < count; ++step) {
    Control* candidate = list[((at + (backwards ? -step : step)) % count + count) % count].get();
    if (TakesFocus(*candidate)) return candidate;
  }
  return nullptr;
}

void ShowSystemMenu(Window& window, int x, int y);

void OnKey(Window& window, bool down, int key, int modifiers) {
  Control* focus = window.focus;
  if (!down) {
    if (window.keyBar != nullptr && window.keyBar->bar.KeyUp(key)) {
      Control* bar = window.keyBar;
      window.keyBar = nullptr;
      if (Controls().count(bar->handle) != 0) DrawBar(*bar);
      return;
    }
    if (key == kVkSpace && window.spacePressed != nullptr) {
      Control* button = window.spacePressed;
      window.spacePressed = nullptr;
      if (button == focus) SendCommand(window, button->id, BN_CLICKED, button->handle);
    }
    return;
  }
  if ((key == kVkF10 && (modifiers & kShift) != 0) || key == kVkApps ||
      (key == kVkSpace && (modifiers & kAlt) != 0)) {
    ShowSystemMenu(window, 0, 0);
    return;
  }
  if (key == kVkF4 && (modifiers & kAlt) != 0) {
    window.owner.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  if (key == kVkTab) {
    if (Control* next = NextTabStop(window, focus, (modifiers & kShift) != 0))
      SetFocus(window, next);
    return;
  }
  if (focus != nullptr && focus->kind == Kind::kScrollBar) {
    if (focus->bar.KeyDown(key)) {
      window.keyBar = focus;
      if (Controls().count(focus->handle) != 0) DrawBar(*focus);
      return;
    }
  }
  if (key == kVkLeft || key == kVkUp || key == kVkRight || key == kVkDown) {
    const Control* from = focus != nullptr ? focus : NextTabStop(window, nullptr, false);
    if (Control* next = NextEligible(window, from, key == kVkLeft || key == kVkUp))
      SetFocus(window, next);
    return;
  }
  if (key == kVkSpace) {
    if (focus != nullptr && focus->kind == Kind::kPushButton) window.spacePressed = focus;
    return;
  }
  if (key == kVkReturn) {
    if (focus != nullptr && focus->kind == Kind::kPushButton) {
      SendCommand(window, focus->id, BN_CLICKED, focus->handle);
      return;
    }
    Control* ok = ControlById(window, IDOK);
    SendCommand(window, IDOK, BN_CLICKED, ok != nullptr ? ok->handle : 0);
    return;
  }
  if (key == kVkEscape) {
    Control* cancel = ControlById(window, IDCANCEL);
    SendCommand(window, IDCANCEL, BN_CLICKED, cancel != nullptr ? cancel->handle : 0);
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

// The bars' auto-repeat: the earliest due time among the top window's bars.
double RepeatDeadline() {
  if (g_top == nullptr) return -1;
  double earliest = -1;
  for (const auto& control : g_top->controls) {
    const double at = control->kind == Kind::kScrollBar ? control->bar.NextRepeat() : -1;
    if (at >= 0 && (earliest < 0 || at < earliest)) earliest = at;
  }
  return earliest;
}

void RunRepeats() {
  if (g_top == nullptr) return;
  const double now = hc_now();
  Window* top = g_top;
  for (std::size_t i = 0; i < top->controls.size() && g_top == top; ++i) {
    Control& control = *top->controls[i];
    if (control.kind == Kind::kScrollBar && control.bar.NextRepeat() >= 0 &&
        control.bar.NextRepeat() <= now) {
      control.bar.Repeat(now);
    }
  }
}

// One turn of a modal loop: one event handled, or the repeats that fell due.
void PumpOne() {
  Event event{};
  if (NextEvent(event, RepeatDeadline())) {
    Dispatch(event);
  } else {
    RunRepeats();
  }
}

void ShowSystemMenu(Window& window, int x, int y) {
  std::string items = "[";
  for (const MenuItem& item : window.menu) {
    if (items.size() > 1) items += ",";
    items += item.separator ? std::string("null")
                            : "[" + std::to_string(item.id) + "," + JsonString(item.text) + "]";
  }
  items += "]";
  hc_menu_show(window.handle, x, y, items.c_str());
  // The menu runs a loop of its own, as TrackPopupMenu does: until a choice or
  // its dismissal, nothing else reaches the dialogs.
  for (;;) {
    Event event{};
    if (!NextEvent(event, -1)) continue;
    if (event.kind == EventKind::kMenuChoice) {
      const auto command = static_cast<std::uintptr_t>(event.b);
      if (command != 0 && WindowOf(HandleOf(static_cast<std::uintptr_t>(event.a))) == &window) {
        window.owner.WindowProc(WM_SYSCOMMAND, command, 0);
      }
      return;
    }
    if (event.kind == EventKind::kMessage) Dispatch(event);
  }
}

void Dispatch(const Event& event) {
  const auto target = static_cast<std::uintptr_t>(event.a);
  if (event.kind == EventKind::kMessage) {
    // A message posted to the topmost dialog, as a test or a tool posts one.
    if (g_top == nullptr) return;
    std::intptr_t lParam = 0;
    if (event.d != 0) {
      Control* from = ControlById(*g_top, static_cast<int>(event.c));
      lParam = from != nullptr ? static_cast<std::intptr_t>(from->handle) : 0;
    }
    g_top->owner.WindowProc(static_cast<UINT>(event.a), static_cast<std::uintptr_t>(event.b),
                            lParam);
    return;
  }
  if (g_top == nullptr) return;
  Window& top = *g_top;
  switch (event.kind) {
    case EventKind::kClick: {
      Control* button = ControlOf(HandleOf(target));
      if (button == nullptr || button->window != &top || button->kind != Kind::kPushButton ||
          !button->enabled)
        return;
      SetFocus(top, button);
      SendCommand(top, button->id, BN_CLICKED, button->handle);
      return;
    }
    case EventKind::kFocus: {
      Control* control = ControlOf(HandleOf(target));
      if (control != nullptr && control->window == &top && TakesFocus(*control))
        top.focus = control;
      return;
    }
    case EventKind::kBarDown:
    case EventKind::kBarMove:
    case EventKind::kBarUp: {
      Control* bar = ControlOf(HandleOf(target));
      if (bar == nullptr || bar->window != &top || bar->kind != Kind::kScrollBar || !bar->enabled)
        return;
      const int x = static_cast<int>(event.b);
      const int y = static_cast<int>(event.c);
      const std::uintptr_t handle = bar->handle;
      if (event.kind == EventKind::kBarDown) {
        bar->bar.PointerDown(x, y, event.time);
      } else if (event.kind == EventKind::kBarMove) {
        bar->bar.PointerMove(x, y);
      } else {
        bar->bar.PointerUp();
      }
      if (Controls().count(handle) != 0) DrawBar(*bar);
      return;
    }
    case EventKind::kWheel: {
      // Each 120 of wheel delta over a bar, summed, is one line and its end.
      Control* bar = ControlOf(HandleOf(target));
      if (bar == nullptr || bar->window != &top || bar->kind != Kind::kScrollBar || !bar->enabled)
        return;
      const int delta = static_cast<int>(event.b);
      if ((delta > 0) != (bar->wheel > 0)) bar->wheel = 0;  // a turn the other way starts afresh
      bar->wheel += delta;
      while (bar->wheel >= 120 || bar->wheel <= -120) {
        const bool down = bar->wheel > 0;
        bar->wheel += down ? -120 : 120;
        const std::uintptr_t handle = bar->handle;
        bar->bar.Wheel(down);
        if (Controls().count(handle) == 0) return;
        DrawBar(*bar);
      }
      return;
    }
    case EventKind::kKeyDown:
    case EventKind::kKeyUp:
      OnKey(top, event.kind == EventKind::kKeyDown, static_cast<int>(event.a),
            static_cast<int>(event.b));
      return;
    case EventKind::kContextMenu:
      if (WindowOf(HandleOf(target)) == &top)
        ShowSystemMenu(top, static_cast<int>(event.b), static_cast<int>(event.c));
      return;
    case EventKind::kClose:
      if (WindowOf(HandleOf(target)) == &top) top.owner.WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case EventKind::kMenuChoice:
    case EventKind::kMessage:
      return;
  }
}

void ShowPageIcon(UINT id) {
  try {
    const auto group = Resources().iconGroup(static_cast<std::uint16_t>(id));
    if (const resources::Pixels* pixels = IconPixels(group)) {
      std::vector<std::uint8_t> rgba;
      ToRgba(*pixels, rgba);
      hc_set_icon(rgba.data(), pixels->width, pixels->height);
    }
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
  }
}

}  // namespace

HWND HandleOf(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

Window* WindowOf(HWND handle) {
  auto it = Windows().find(reinterpret_cast<std::uintptr_t>(handle));
  return it != Windows().end() ? it->second : nullptr;
}

Control* ControlOf(HWND handle) {
  auto it = Controls().find(reinterpret_cast<std::uintptr_t>(handle));
  return it != Controls().end() ? it->second : nullptr;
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

using webfw::Control;
using webfw::ControlOf;
using webfw::Kind;
using webfw::Window;
using webfw::WindowOf;

// The page's way in: one event for the queue.
extern "C" EMSCRIPTEN_KEEPALIVE void hc_post(int kind, double a, double b, double c, double d,
                                             double time) {
#ifndef HYPERCUBE_TEST_HOOK
  // Only a test build takes messages no real input makes.
  if (kind == static_cast<int>(webfw::EventKind::kMessage)) return;
#endif
  webfw::Queue().push_back(webfw::Event{static_cast<webfw::EventKind>(kind), a, b, c, d, time});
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
      std::fill(window->client.begin(), window->client.end(), 0xFFEFEFEFu);
      return message == WM_ICONERASEBKGND ? 1 : 0;
    case WM_SETICON:
      // The big icon becomes the page's icon; the handle is the icon's resource id.
      if (wParam == ICON_BIG && lParam != 0) webfw::ShowPageIcon(static_cast<UINT>(lParam));
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0u) == SC_CLOSE) return window->owner.WindowProc(WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE: {
      Control* cancel = webfw::ControlById(*window, IDCANCEL);
      webfw::SendCommand(*window, IDCANCEL, BN_CLICKED, cancel != nullptr ? cancel->handle : 0);
      return 0;
    }
    default:
      return 0;
  }
}

int CWnd::GetDlgCtrlID() const {
  Control* control = ControlOf(m_hWnd);
  return control != nullptr ? control->id : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
  Window* window = WindowOf(m_hWnd);
  if (window == nullptr) return nullptr;
  Control* control = webfw::ControlById(*window, id);
  if (control == nullptr) return nullptr;
  if (control->bound != nullptr) return control->bound;
  if (!control->temporary) {
    control->temporary = std::make_unique<CWnd>();
    control->temporary->m_hWnd = webfw::HandleOf(control->handle);
  }
  return control->temporary.get();
}

void CWnd::SetWindowText(const char* text) {
  const std::string value = webfw::WithPageAddress(text != nullptr ? text : "");
  if (Control* control = ControlOf(m_hWnd)) {
    control->text = value;
    hc_control_set_text(control->handle, value.c_str());
  } else if (Window* window = WindowOf(m_hWnd)) {
    window->caption = value;
    hc_dialog_set_caption(window->handle, value.c_str());
  }
}

CString CWnd::GetWindowText() const {
  if (Control* control = ControlOf(m_hWnd)) return CString(control->text);
  if (Window* window = WindowOf(m_hWnd)) return CString(window->caption);
  return CString();
}

CMenu* CWnd::GetSystemMenu(BOOL /*bRevert*/) const {
  Window* window = WindowOf(m_hWnd);
  return window != nullptr ? &window->menuObject : nullptr;
}

BOOL CWnd::IsIconic() const { return FALSE; }

void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  if (Window* window = WindowOf(m_hWnd)) {
    rect->right = window->width;
    rect->bottom = window->height;
  } else if (Control* control = ControlOf(m_hWnd)) {
    rect->right = control->width;
    rect->bottom = control->height;
  }
}

// ---------------------------------------------------------------------------
// CScrollBar

CScrollBar* CScrollBar::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (Control* control = ControlOf(hWnd)) {
    if (auto* bound = dynamic_cast<CScrollBar*>(control->bound)) return bound;
  }
  auto& slot = webfw::TemporaryScrollBars()[hWnd];
  if (!slot) slot = std::make_unique<CScrollBar>();
  slot->m_hWnd = hWnd;
  return slot.get();
}

namespace {
Control* BarOf(const CScrollBar* bar) {
  Control* control = ControlOf(bar->m_hWnd);
  return control != nullptr && control->kind == Kind::kScrollBar ? control : nullptr;
}
}  // namespace

int CScrollBar::SetScrollPos(int position, BOOL redraw) {
  Control* control = BarOf(this);
  if (control == nullptr) return 0;
  const int previous = control->bar.SetPos(position);
  if (redraw) webfw::DrawBar(*control);
  return previous;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw) {
  Control* control = BarOf(this);
  if (control == nullptr) return;
  control->bar.SetRange(minimum, maximum);
  if (redraw) webfw::DrawBar(*control);
}

int CScrollBar::GetScrollPos() const {
  Control* control = BarOf(this);
  return control != nullptr ? control->bar.pos() : 0;
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  Control* control = BarOf(this);
  *minimum = control != nullptr ? control->bar.minimum() : 0;
  *maximum = control != nullptr ? control->bar.maximum() : 0;
}

// ---------------------------------------------------------------------------
// Data exchange

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  Window* window = WindowOf(pDX->m_pDlgWnd->m_hWnd);
  if (window == nullptr) return;
  Control* item = webfw::ControlById(*window, id);
  if (item == nullptr) return;
  control.m_hWnd = webfw::HandleOf(item->handle);
  item->bound = &control;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = item->GetWindowText();
  } else {
    item->SetWindowText(value);
  }
}

// ---------------------------------------------------------------------------
// CDialog

std::intptr_t CDialog::DoModal() {
  resources::DialogTemplate dialogTemplate;
  try {
    dialogTemplate = webfw::Resources().dialog(static_cast<std::uint16_t>(m_nIDTemplate));
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return -1;
  }
  auto window = std::make_unique<Window>(*this);
  Window& w = *window;
  w.handle = webfw::NewHandle();
  w.below = webfw::g_top;
  w.caption = resources::ToUtf8(dialogTemplate.caption);
  const resources::PixelRect client =
      resources::MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy);
  w.width = client.width;
  w.height = client.height;
  w.client.assign(static_cast<std::size_t>(w.width) * w.height, 0xFFEFEFEFu);
  w.menuObject.m_hMenu = reinterpret_cast<HMENU>(w.handle);
  w.menu.push_back(webfw::MenuItem{false, SC_CLOSE, "&Cerrar\tAlt+F4"});
  webfw::Windows()[w.handle] = &w;
  hc_dialog_create(w.handle, w.below != nullptr ? w.below->handle : 0, w.caption.c_str(), w.width,
                   w.height);
  for (const auto& control : dialogTemplate.controls) webfw::BuildControl(w, control);
  webfw::NameBars(w);
  m_hWnd = webfw::HandleOf(w.handle);
  webfw::g_top = &w;

  if (OnInitDialog()) webfw::SetFocus(w, webfw::NextTabStop(w, nullptr, false));
  if (!w.ended) {
    hc_dialog_show(w.handle);
    // The first paint, as the window appears.
    WindowProc(WM_PAINT, 0, 0);
    if (w.focus != nullptr) webfw::SetFocus(w, w.focus);
  }
  while (!w.ended) webfw::PumpOne();

  webfw::g_top = w.below;
  for (const auto& control : w.controls) {
    webfw::Controls().erase(control->handle);
    if (control->bound != nullptr) control->bound->m_hWnd = nullptr;
    if (control->temporary) control->temporary->m_hWnd = nullptr;
  }
  webfw::Windows().erase(w.handle);
  webfw::MenuObjects().erase(w.menuObject.m_hMenu);
  hc_dialog_destroy(w.handle);
  if (w.below != nullptr && w.below->focus != nullptr) webfw::SetFocus(*w.below, w.below->focus);
  m_hWnd = nullptr;
  return w.result;
}

void CDialog::EndDialog(int result) {
  if (Window* window = WindowOf(m_hWnd)) {
    window->ended = true;
    window->result = result;
  }
}

// ---------------------------------------------------------------------------
// CMenu

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  if (Window* window = WindowOf(reinterpret_cast<HWND>(hMenu))) return &window->menuObject;
  auto& slot = webfw::MenuObjects()[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idNewItem, const char* newItem) {
  // Only the system menus of live dialogs are menus of ours.
  Window* window = WindowOf(reinterpret_cast<HWND>(m_hMenu));
  if (window == nullptr) return FALSE;
  if ((flags & MF_SEPARATOR) != 0) {
    window->menu.push_back(webfw::MenuItem{true, 0, {}});
  } else {
    window->menu.push_back(webfw::MenuItem{false, idNewItem, newItem != nullptr ? newItem : ""});
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// CPaintDC: a paint of the client image; there is no iconic state in a page.

struct CPaintDC::Impl {
  Window* window = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = WindowOf(window != nullptr ? window->m_hWnd : nullptr);
  if (impl_->window != nullptr) m_hDC = reinterpret_cast<HDC>(impl_->window->client.data());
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
  Window& w = window_;
  SetWindow(WindowImage{w.client.data(), w.width, w.height, w.width});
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
  Window& w = window_;
  // The block, clipped to the canvas and to the client area as a copy into
  // the client image would be, in the canvas's coordinates.
  const int x0 = std::max(0, -left);
  const int y0 = std::max(0, -top);
  const int x1 = std::min({width, width_, w.width - left});
  const int y1 = std::min({height, height_, w.height - top});
  if (x0 >= x1 || y0 >= y1) return;
  hc_frame_put(w.handle, canvas(), kCanvasSize, kCanvasSize, x0, y0, left + x0, top + y0, x1 - x0,
               y1 - y0);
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
