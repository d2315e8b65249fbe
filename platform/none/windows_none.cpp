// The none backend: the running dialogs over the dialog core, the modal loop
// over the posted messages, the dialog manager's default handling, the clock,
// and input as a user gives it.
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/none/message_pump.h"
#include "platform/none/none_backend.h"
#include "platform/resources/embedded.h"

namespace nonefw {
namespace {

using namespace resources;
using dlgcore::Control;

// The address of a record serves as its HICON. The map holds records by pointer and nothing
// removes them, so a handle stays valid once given out.
struct IconRecord {
  Pixels picture;
};

// Everything the backend keeps; touched on the one user-interface thread only.
struct Registry {
  // Both lists hold plain pointers to records that DoModal owns. A dialog is in `open` before and
  // after its loop, so it can be posted to while it isn't in `running`.
  std::vector<DialogRecord*> open;     // made, until DoModal returns
  std::vector<DialogRecord*> running;  // in their modal loops, outermost first
  std::map<UINT, std::unique_ptr<IconRecord>> icons;
  IdleHandler idle;
  double now = 0;
};

Registry& State() {
  static Registry registry;
  return registry;
}

// The loop of the one thread.
class Pump final : public fwpump::MessagePump {
 protected:
  void Deliver(const fwpump::Message& m) override {
    // A message whose dialog is no longer open is dropped silently.
    if (DialogRecord* dialog = DialogOf(m.window)) {
      dialog->object.WindowProc(m.message, m.wParam, m.lParam);
    }
  }

  bool DeliverPaint() override {
    for (DialogRecord* dialog : State().running) {
      if (!dialog->needsPaint) continue;
      // Cleared before the handler runs: a paint handler that never validates the window is not
      // called forever, and an Invalidate made after its last validation still brings another
      // paint.
      dialog->needsPaint = false;
      dialog->painting = true;
      ++dialog->paints;
      dialog->object.WindowProc(WM_PAINT, 0, 0);
      dialog->painting = false;
      // One paint a call. Leaving the loop here also matters because the handler may have run a
      // nested dialog, which changes the list being walked.
      return true;
    }
    return false;
  }

  bool Wait() override {
    DialogRecord* active = ActiveDialog();
    // With no handler set, or no dialog running, nothing more can come and the loop gives up.
    return active != nullptr && State().idle && State().idle(*active);
  }
};

Pump& ThePump() {
  static Pump pump;
  return pump;
}

void Fill(DialogRecord& dialog, std::uint32_t colour) {
  std::fill(dialog.client().begin(), dialog.client().end(), colour);
}

// The WM_COMMAND a push button sends its dialog when clicked.
void PostClicked(DialogRecord& dialog, int id, HWND from) {
  const std::uintptr_t wParam =
      (static_cast<std::uintptr_t>(id) & 0xFFFFu) | (static_cast<std::uintptr_t>(BN_CLICKED) << 16);
  Post(dialog.handle(), WM_COMMAND, wParam, reinterpret_cast<std::intptr_t>(from));
}

// A control of a dialog that takes input now, or null.
Control* Live(HWND handle, Kind kind) {
  // The kind is checked too, so a button's handle passed to Scroll is refused. An open system menu
  // blocks the controls as a disabled owner does.
  Control* control = dlgcore::ControlOf(handle);
  if (control == nullptr || control->kind != kind) return nullptr;
  DialogRecord* dialog = DialogOf(control->dialog->handle());
  if (dialog == nullptr || !dialog->takesInput || dialog->menuOpen || !control->visible ||
      !control->enabled)
    return nullptr;
  return control;
}

// The system menu takes the keys while it is open: Esc closes it, a letter
// chooses the item it marks.
void MenuKey(DialogRecord& dialog, int key) {
  if (key == dlgcore::kVkEscape) {
    dialog.menuOpen = false;
    return;
  }
  // Letter keys have the codes of the capital letters. Other keys leave the menu open, and Key
  // still reports them as taken.
  if (key < 'A' || key > 'Z') return;
  for (const dlgcore::MenuItem& item : dialog.core.menu()) {
    const std::size_t at = item.text.find('&');
    if (item.separator || at == std::string::npos || at + 1 >= item.text.size()) continue;
    // In "&Close" the mark is at 0 and the letter is 'C'. Key 67 matches it directly, or matches a
    // small 'c' through 67 - 65 + 97 = 99. The first item that matches wins.
    const char marked = item.text[at + 1];
    if (marked == key || marked == key - 'A' + 'a') {
      dialog.menuOpen = false;
      Post(dialog.handle(), WM_SYSCOMMAND, item.id, 0);
      return;
    }
  }
}

}  // namespace

const ResourceFile& Resources() { return EmbeddedResources(); }

DialogRecord::DialogRecord(CDialog& owner, UINT templateId)
    : core(owner, Resources(), templateId), object(owner), canvas(*this) {
  core.client();  // the client image, before the first paint fills it
  // Scroll codes reach the dialog from the queue, as a control's
  // notification does.
  for (const auto& control : core.controls()) {
    if (control->kind != Kind::kScrollBar) continue;
    const HWND bar = control->handle;
    const HWND self = core.handle();
    // The sink captures handles, not pointers, so Post can refuse the message once the dialog is
    // closed.
    control->bar.SetSink([bar, self](UINT code, int position) {
      // The code goes in the low word and the position in the high word: code 4 at position 10
      // gives 0x000A0004. The position keeps only 16 bits, so 65537 arrives as 1.
      const std::uintptr_t wParam =
          (code & 0xFFFFu) |
          (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
      Post(self, WM_VSCROLL, wParam, reinterpret_cast<std::intptr_t>(bar));
    });
  }
}

void ClientCanvas::OpenWindowSurface() {
  dlgcore::Dialog& core = dialog_.core;
  // The canvas is built with no image, so it must be aimed at the client pixels before the base
  // class opens it.
  SetWindow(WindowImage{core.client().data(), core.width(), core.height(), core.width()});
  SoftwareCanvas::OpenWindowSurface();
}

void ClientCanvas::CopyToWindow(int width, int height, int left, int top) {
  SoftwareCanvas::CopyToWindow(width, height, left, top);
  ++dialog_.framesCopied;
  dialog_.lastCopy = Rect{left, top, width, height};
}

DialogRecord* DialogOf(HWND handle) {
  for (DialogRecord* dialog : State().open) {
    if (dialog->handle() == handle) return dialog;
  }
  return nullptr;
}

DialogRecord* DialogOf(const CWnd* object) {
  return object != nullptr ? DialogOf(object->m_hWnd) : nullptr;
}

const std::vector<DialogRecord*>& RunningDialogs() { return State().running; }

void SetIdleHandler(IdleHandler handler) { State().idle = std::move(handler); }

bool Post(HWND window, UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (DialogOf(window) == nullptr) return false;
  // True means queued, not handled: the handler runs when a loop or DeliverPending reaches the
  // message.
  return ThePump().Post({window, message, wParam, lParam});
}

void DeliverPending() { ThePump().DeliverPending(); }

void Invalidate(DialogRecord& dialog) { dialog.needsPaint = true; }

double Now() { return State().now; }

void Advance(double milliseconds) {
  const double end = State().now + milliseconds;
  for (;;) {
    // Looked up again each turn, since the messages just delivered may have opened or ended a
    // dialog. Only the innermost dialog's bars are timed.
    DialogRecord* active = ActiveDialog();
    const double due = active != nullptr ? active->core.NextDue() : -1;
    // A negative due time means nothing is scheduled. From 0, Advance(100) with an event due at 30
    // sets the clock to 30, ticks, delivers, then asks again; an event due at 120 is left for a
    // later call.
    if (due < 0 || due > end) break;
    // An event already overdue runs at the present time, so the clock isn't turned back to it.
    State().now = std::max(State().now, due);
    active->core.Tick(State().now);
    DeliverPending();
  }
  State().now = end;
}

bool Click(HWND button) {
  Control* control = Live(button, Kind::kPushButton);
  if (control == nullptr) return false;
  DialogRecord& dialog = *DialogOf(control->dialog->handle());
  // The focus moves at once but the command is only posted, so its handler runs with the focus
  // already on the button.
  dialog.core.SetFocus(control, Now());
  PostClicked(dialog, control->id, button);
  return true;
}

bool Scroll(HWND bar, UINT code, int position) {
  Control* control = Live(bar, Kind::kScrollBar);
  if (control == nullptr) return false;
  const std::uintptr_t wParam =
      (code & 0xFFFFu) | (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
  // Goes straight to the dialog without passing through the bar, whose own state is left as it
  // was.
  return Post(control->dialog->handle(), WM_VSCROLL, wParam, reinterpret_cast<std::intptr_t>(bar));
}

bool PointerDown(HWND bar, int x, int y) {
  Control* control = Live(bar, Kind::kScrollBar);
  if (control == nullptr) return false;
  // The bar answers through its sink, so any scroll codes are posted to the dialog and not handled
  // within this call.
  control->bar.PointerDown(x, y, Now());
  return true;
}

bool PointerMove(HWND bar, int x, int y) {
  Control* control = Live(bar, Kind::kScrollBar);
  if (control == nullptr) return false;
  control->bar.PointerMove(x, y);
  return true;
}

bool PointerUp(HWND bar) {
  // The release reaches the bar that holds the pointer, wherever it is.
  Control* control = dlgcore::ControlOf(bar);
  // Live is not used here: a bar that was disabled or hidden, or whose dialog lost the input
  // during the press, must still get the release.
  if (control == nullptr || control->kind != Kind::kScrollBar) return false;
  control->bar.PointerUp();
  return true;
}

bool Wheel(HWND bar, double delta) {
  Control* control = Live(bar, Kind::kScrollBar);
  if (control == nullptr) return false;
  control->bar.Wheel(delta);
  return true;
}

bool Key(DialogRecord& dialog, int virtualKey, int modifiers, bool down) {
  if (!dialog.takesInput) return false;
  if (dialog.menuOpen) {
    // Releases are taken but do nothing, including that of the stroke that opened the menu.
    if (down) MenuKey(dialog, virtualKey);
    return true;
  }
  const dlgcore::KeyOutcome outcome = dialog.core.Key(virtualKey, modifiers, down, Now());
  switch (outcome.action) {
    case dlgcore::KeyOutcome::kNone:
      return false;
    case dlgcore::KeyOutcome::kTaken:
      return true;
    case dlgcore::KeyOutcome::kCommand:
      PostClicked(dialog, outcome.id, outcome.from);
      return true;
    case dlgcore::KeyOutcome::kSystemMenu:
      // The menu takes the input: what the dialog's bars held ends.
      dialog.core.CancelMode();
      dialog.menuOpen = true;
      return true;
    case dlgcore::KeyOutcome::kClose:
      // Posted as a system command, so closing by key takes the same path as the close box:
      // WM_SYSCOMMAND, WM_CLOSE, then the Cancel command.
      Post(dialog.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
  }
  return false;
}

bool Stroke(DialogRecord& dialog, int virtualKey, int modifiers) {
  // Two separate calls, since joining them directly with || would skip the release whenever the
  // press was taken.
  const bool down = Key(dialog, virtualKey, modifiers, true);
  const bool up = Key(dialog, virtualKey, modifiers, false);
  return down || up;
}

bool PressKey(DialogRecord& dialog, Press key) {
  if (!dialog.takesInput) return false;
  return Stroke(dialog, key == Press::kEnter ? dlgcore::kVkReturn : dlgcore::kVkEscape);
}

bool ChooseSystemCommand(DialogRecord& dialog, UINT command) {
  if (!dialog.takesInput) return false;
  // Choosing an item closes the menu, whether or not it was open.
  dialog.menuOpen = false;
  return Post(dialog.handle(), WM_SYSCOMMAND, command, 0);
}

void CancelMode(DialogRecord& dialog) { dialog.core.CancelMode(); }

void Open(DialogRecord& dialog) { State().open.push_back(&dialog); }

void Close(DialogRecord& dialog) {
  // Undelivered messages go with the dialog, so they take up no room under the queue's limit.
  ThePump().Forget(dialog.handle());
  for (const auto& control : dialog.core.controls()) ThePump().Forget(control->handle);
  std::erase(State().open, &dialog);
}

void RunModal(DialogRecord& dialog) {
  Registry& r = State();
  // The owner is the parent, else the application's main window.
  dialog.owner = DialogOf(dialog.object.m_pParentWnd);
  if (dialog.owner == nullptr) {
    CWinApp* app = AfxGetApp();
    // The main window must not become its own owner, or it would shut off its own input and wait
    // for ever for a user.
    if (app != nullptr && app->m_pMainWnd != &dialog.object)
      dialog.owner = DialogOf(app->m_pMainWnd);
  }
  // Remembered, not assumed true: an owner that was already shut off by another box stays shut off
  // when this one ends.
  const bool ownerTookInput = dialog.owner != nullptr && dialog.owner->takesInput;
  if (dialog.owner != nullptr) {
    dialog.owner->takesInput = false;
    // The box takes the input: what the owner's bars held ends.
    dialog.owner->core.CancelMode();
    dialog.owner->menuOpen = false;
  }
  r.running.push_back(&dialog);
  // The pump is shared, so this loop also delivers messages and paints of the dialogs beneath. It
  // returns false only when waiting brings nothing and the dialog has not ended.
  if (!ThePump().Run([&dialog] { return dialog.ended; })) {
    std::fprintf(stderr,
                 "hypercube: dialog \"%s\" waits for input and none will come; it ends with -1\n",
                 dialog.core.caption().c_str());
    dialog.ended = true;
    dialog.result = -1;
  }
  // Nested loops finish before the loop that started them, so the last entry is this dialog.
  r.running.pop_back();
  if (dialog.owner != nullptr) {
    dialog.owner->takesInput = ownerTookInput;
    // The dialog covered its owner: what it uncovers is painted again.
    Invalidate(*dialog.owner);
  }
}

std::intptr_t DefaultProc(DialogRecord& dialog, UINT message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
  switch (message) {
    case WM_PAINT:
      // The dialog's background over the whole client area, which is what
      // every paint here asks for.
      Fill(dialog, kFaceColour);
      dialog.needsPaint = false;
      return 0;
    case WM_ICONERASEBKGND:
      Fill(dialog, kFaceColour);
      return 1;
    case WM_SETICON: {
      // Any wParam but ICON_BIG sets the small icon. The handle replaced is returned, null the
      // first time.
      const std::size_t which = wParam == ICON_BIG ? 1 : 0;
      HICON previous = dialog.icons[which];
      dialog.icons[which] = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<std::intptr_t>(previous);
    }
    case WM_CANCELMODE:
      dialog.core.CancelMode();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of its id on Win32: 0xF063 is handled
      // as 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0u) {
        case SC_CLOSE:
          // Sent through WindowProc, not handled here, so the dialog's class can take WM_CLOSE
          // itself before the default turns it into a Cancel command.
          return dialog.object.WindowProc(WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
          dialog.iconic = true;
          Invalidate(dialog);
          return 0;
        case SC_RESTORE:
          dialog.iconic = false;
          Invalidate(dialog);
          return 0;
        default:
          return 0;
      }
    case WM_CLOSE: {
      // A dialog without a Cancel button still gets the command, with a null control handle.
      Control* cancel = dialog.Control(IDCANCEL);
      return dialog.object.WindowProc(
          WM_COMMAND, IDCANCEL | (BN_CLICKED << 16),
          reinterpret_cast<std::intptr_t>(cancel != nullptr ? cancel->handle : nullptr));
    }
    default:
      return 0;
  }
}

HICON IconFor(UINT id) {
  auto& table = State().icons;
  auto found = table.find(id);
  // Only successes are kept, so a missing icon is looked up, and its error printed, on each call.
  if (found == table.end()) {
    try {
      const IconGroup group = Resources().iconGroup(static_cast<std::uint16_t>(id));
      const IconImage* best = resources::IconImageFor(group);
      if (best == nullptr) return nullptr;
      auto record = std::make_unique<IconRecord>();
      record->picture = best->pixels;
      found = table.emplace(id, std::move(record)).first;
    } catch (const ResourceError& error) {
      std::fprintf(stderr, "hypercube: %s\n", error.what());
      return nullptr;
    }
  }
  return reinterpret_cast<HICON>(found->second.get());
}

const Pixels* IconPicture(HICON icon) {
  for (const auto& [id, record] : State().icons) {
    // Compares addresses and never follows the handle given, so an unknown or null handle just
    // yields null.
    if (reinterpret_cast<HICON>(record.get()) == icon) return &record->picture;
  }
  return nullptr;
}

}  // namespace nonefw
