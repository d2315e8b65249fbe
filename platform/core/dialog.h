// The dialog core: a running dialog as the Win32 dialog manager sees it,
// without a toolkit. Its controls come from the dialog template (kind,
// styles, rectangles in pixels, text and its "&" marker, image sizes); it
// keeps the handles that name them, the focus, the keyboard (Tab, the arrow
// walk, the default button, Enter, Esc, the system-menu keys), the bars and
// their gestures, and the client image. The none backend is this with
// nothing drawn; the Qt and web backends are views of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scroll_bar.h"
#include "platform/framework.h"
#include "platform/resources/dialog_layout.h"
#include "platform/resources/resource_file.h"

namespace dlgcore {

enum class Kind : int {
  kPushButton = 1,
  kGroupBox = 2,
  kStatic = 3,
  kImage = 4,
  kScrollBar = 5,
  kOther = 6
};

using Rect = resources::PixelRect;

class Dialog;

// One control of a running dialog.
struct Control {
  HWND handle = nullptr;
  Dialog* dialog = nullptr;
  int index = 0;  // place in the template: the tab and Z order
  int id = 0;
  Kind kind = Kind::kOther;
  std::string className;  // BUTTON, STATIC, SCROLLBAR, or the template's own
  std::uint32_t style = 0;
  std::string text;  // UTF-8, as the template or the program set it
  Rect rect;         // pixels in the dialog's client area
  bool visible = true;
  bool enabled = true;
  bool tabStop = false;
  bool groupStart = false;  // WS_GROUP
  bool defaultButton = false;
  // An image control's picture (an icon's image, or the bitmap).
  std::uint16_t image = 0;
  bool icon = false;
  resources::Pixels picture;
  ScrollBar bar;     // a scroll bar's state
  std::string name;  // a bar's name: the word over it in the row of names
  CWnd* bound = nullptr;  // the member DDX_Control bound
  std::unique_ptr<CWnd> temporary;

  // The text as the control shows it: a static without SS_NOPREFIX and a
  // button drop the "&" marker and show "&&" as "&".
  std::string Shown() const;
  // The object GetDlgItem hands out: the bound member, else one kept here.
  CWnd* Object();
};

// A static control's text without its "&" markers.
std::string StripPrefix(const std::string& text);

struct MenuItem {
  bool separator = false;
  std::uintptr_t id = 0;
  std::string text;
};

// What a key asks of the backend once the core has done its part.
struct KeyOutcome {
  enum Action {
    kNone,        // not a key of the dialog's
    kTaken,       // done: the focus moved, or a bar took it
    kCommand,     // send WM_COMMAND (id, BN_CLICKED) from `from`
    kSystemMenu,  // open the system menu
    kClose,       // send WM_SYSCOMMAND SC_CLOSE
  };
  Action action = kNone;
  int id = 0;
  HWND from = nullptr;
};

// A thread's queue holds at most this many posted messages, as Win32's does:
// a flood beyond it is refused, never fatal.
inline constexpr std::size_t kPostedMessageLimit = 10000;

// Key modifiers as the backends hand them in.
inline constexpr int kShift = 1;
inline constexpr int kControl = 2;
inline constexpr int kAlt = 4;

// What a backend shows of a dialog, told when the program changes it.
class View {
 public:
  virtual ~View() = default;
  // A control's text, or (null) the dialog's caption.
  virtual void TextChanged(Control* /*control*/) {}
  // A bar's range, position, pressed part or blink.
  virtual void BarChanged(Control& /*bar*/) {}
};

class Dialog {
 public:
  // Builds the dialog of template `templateId` of `file` for `owner`, with
  // live handles for it and its controls. Throws resources::ResourceError
  // when the template cannot be read; a missing image leaves its control at
  // the template's size and says so on standard error.
  Dialog(CDialog& owner, const resources::ResourceFile& file, UINT templateId);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  CDialog& owner() const { return owner_; }
  View* view() const { return view_; }
  void SetView(View* view) { view_ = view; }
  HWND handle() const { return handle_; }
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* Find(int id) const;

  // The client area as last painted, 0xFFRRGGBB, width x height; made when
  // first asked for (a view that keeps its own, as Qt's, never asks).
  std::vector<std::uint32_t>& client() {
    if (client_.empty()) client_.assign(static_cast<std::size_t>(width_) * height_, 0);
    return client_;
  }
  const std::vector<std::uint32_t>& client() const { return client_; }

  // The system menu: its handle and object, and its items ("Cerrar" first).
  CMenu& menuObject() { return menuObject_; }
  std::vector<MenuItem>& menu() { return menu_; }

  // The focus, and the dialog manager's moves of it, in template order and
  // skipping hidden and disabled controls. Null when nothing qualifies.
  Control* focus() const { return focus_; }
  // Puts the focus on `control` (null: nowhere); a bar that gets it blinks,
  // one that loses it stops and ends its keys. True when it moved.
  bool SetFocus(Control* control, double now);
  static bool TakesFocus(const Control& control) { return control.visible && control.enabled; }
  Control* FirstTabStop() const;
  Control* NextTabItem(const Control* from, bool previous) const;
  Control* NextGroupItem(const Control* from, bool previous) const;

  // A key pressed (down) or released in the dialog, with the kShift, kAlt,
  // kControl modifiers held.
  KeyOutcome Key(int virtualKey, int modifiers, bool down, double now);
  // Something else takes the input (WM_CANCELMODE): every gesture of the
  // dialog's bars ends.
  void CancelMode();
  // The bars' timers: the earliest due time (negative: none), and what is
  // due at `now`; Tick returns the bars whose look changed.
  double NextDue() const;
  std::vector<Control*> Tick(double now);

 private:
  void Build(const resources::ResourceFile& file, const resources::DialogControl& item);
  void NameBars();

  CDialog& owner_;
  HWND handle_ = nullptr;
  std::string caption_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::uint32_t> client_;
  CMenu menuObject_;
  std::vector<MenuItem> menu_;
  Control* focus_ = nullptr;
  Control* spacePressed_ = nullptr;
  View* view_ = nullptr;
};

// ---------------------------------------------------------------------------
// The handles: every live dialog, control and system menu, by handle. A
// handle is never used twice, so a stale one names nothing.

Dialog* DialogOf(HWND handle);
Dialog* DialogOf(const CWnd* object);
Control* ControlOf(HWND handle);
Dialog* MenuOwner(HMENU menu);
// The scroll bar object for a handle: the bound member, else one kept for
// that handle until its dialog goes.
CScrollBar* ScrollBarFor(HWND handle);
// The menu object for a handle: the dialog's own, else one kept for it.
CMenu* MenuFor(HMENU handle);

}  // namespace dlgcore
