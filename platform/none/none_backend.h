// The framework layer with no toolkit at all: the dialog core with nothing
// drawn. The test (or another driver) gives the input as a user would, the
// posted messages are delivered by the modal loops, and a dialog's client
// area is an image that the software canvas draws the frame into. Backend
// code and its tests include this; the shell never does.
//
// Where it differs from Win32, and why:
//  - Time is the backend's own clock (Advance), not the system's: the bars'
//    repeats and blink run when a test moves it, so no test waits.
//  - The system menu is a state, not a window: while it is open the keys go
//    to it (Esc closes it, a letter chooses its item), as a menu takes them.
//  - Scroll codes and commands are posted, then delivered by the modal loop,
//    as a control's notification would reach the dialog from the queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/dialog.h"
#include "platform/framework.h"
#include "platform/resources/dialog_layout.h"
#include "platform/resources/resource_file.h"
#include "viewer/software_canvas.h"

namespace nonefw {

// The dialog face colour the default paint fills the client area with.
inline constexpr std::uint32_t kFaceColour = PackRgb({240, 240, 240});

// The program's resources, parsed once from the embedded .res image.
const resources::ResourceFile& Resources();

using Rect = resources::PixelRect;
using dlgcore::Kind;

struct DialogRecord;

// The window surface of a dialog: the software canvas aimed at its client
// image, with a record of where each frame was copied.
class ClientCanvas final : public SoftwareCanvas {
 public:
  explicit ClientCanvas(DialogRecord& dialog)
      : SoftwareCanvas(WindowImage{nullptr, 0, 0, 0}), dialog_(dialog) {}

  void OpenWindowSurface() override;
  void CopyToWindow(int width, int height, int left, int top) override;

 private:
  DialogRecord& dialog_;
};

// A running dialog: the core's record of it, its client image and what the
// loop and the paints keep.
struct DialogRecord {
  DialogRecord(CDialog& owner, UINT templateId);

  dlgcore::Dialog core;
  CDialog& object;
  DialogRecord* owner = nullptr;  // takes no input while this dialog runs
  ClientCanvas canvas;
  bool needsPaint = true;  // shown, not painted yet
  bool painting = false;   // inside the WM_PAINT the loop delivers
  bool iconic = false;
  bool takesInput = true;
  bool menuOpen = false;  // the system menu, until a choice or Esc
  bool ended = false;
  int result = 0;
  HICON icons[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG
  int paints = 0;                       // WM_PAINTs the loop delivered
  int framesCopied = 0;                 // CopyToWindow calls of the window surface
  Rect lastCopy;
  int iconsDrawn = 0;  // DrawIcon calls of its paint DCs
  Rect lastIcon;

  HWND handle() const { return core.handle(); }
  dlgcore::Control* Control(int id) const { return core.Find(id); }
  std::vector<std::uint32_t>& client() { return core.client(); }
  HWND focus() const { return core.focus() != nullptr ? core.focus()->handle : nullptr; }
  std::uint32_t Pixel(int x, int y) const {
    return core.client()[static_cast<std::size_t>(y) * core.width() + x];
  }
};

// ---------------------------------------------------------------------------
// Looking windows up.

// The running dialog of a window object, or of a handle; null for none.
DialogRecord* DialogOf(const CWnd* object);
DialogRecord* DialogOf(HWND handle);
// The dialogs whose modal loops run, outermost first.
const std::vector<DialogRecord*>& RunningDialogs();
inline DialogRecord* ActiveDialog() {
  return RunningDialogs().empty() ? nullptr : RunningDialogs().back();
}

// ---------------------------------------------------------------------------
// Delivering messages. A modal loop delivers posted messages first, then the
// paint of a dialog that needs one; with neither left it calls the idle
// handler, which may post more (or end the dialog) and returns false when
// nothing more will come. The loop then ends the dialog with -1 and says so
// on standard error, so a test that forgot a step fails instead of hanging.

using IdleHandler = std::function<bool(DialogRecord& active)>;
void SetIdleHandler(IdleHandler handler);

// PostMessage: queues the message; false for a handle that names no live
// window, or when the queue is full (the message is dropped).
bool Post(HWND window, UINT message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Delivers every posted message and pending paint now (inside a handler or
// an idle handler too); a nested dialog opened meanwhile runs its own loop.
void DeliverPending();
// Marks a dialog's client area for repainting.
void Invalidate(DialogRecord& dialog);

// ---------------------------------------------------------------------------
// Input as a user gives it: dropped (false) when the dialog takes no input
// (it owns a running modal dialog) or the control is hidden or disabled.

// The backend's clock, in milliseconds; Advance moves it on and runs the
// bars' repeats and blinks that fall due on the way.
double Now();
void Advance(double milliseconds);

// A push button clicked: BN_CLICKED to its dialog, and the focus moves to it.
bool Click(HWND button);
// A scroll bar's notification to its dialog as the program would get it:
// one scroll code and the thumb position.
bool Scroll(HWND bar, UINT code, int position);
// The pointer's button pressed, moved and released over a bar, in the bar's
// own pixels; and the wheel over it (120 a notch, positive away).
bool PointerDown(HWND bar, int x, int y);
bool PointerMove(HWND bar, int x, int y);
bool PointerUp(HWND bar);
bool Wheel(HWND bar, double delta);
// A key pressed or released (a virtual-key code, dlgcore::kShift/kAlt
// modifiers), as the dialog manager or the open system menu takes it.
bool Key(DialogRecord& dialog, int virtualKey, int modifiers, bool down);
// A whole key stroke: pressed, then released.
bool Stroke(DialogRecord& dialog, int virtualKey, int modifiers = 0);
// Enter and Esc, as the dialog manager turns them into commands.
enum class Press { kEnter, kEscape };
bool PressKey(DialogRecord& dialog, Press key);
// The close box (SC_CLOSE), and a system-menu item by its command id.
bool ChooseSystemCommand(DialogRecord& dialog, UINT command);
// The window lost the input to another (WM_CANCELMODE).
void CancelMode(DialogRecord& dialog);

// ---------------------------------------------------------------------------
// For the framework members (framework_none.cpp).

// Makes a dialog a window messages can be posted to, and forgets it again.
void Open(DialogRecord& dialog);
void Close(DialogRecord& dialog);
// Runs the dialog's modal loop until it ends.
void RunModal(DialogRecord& dialog);
// The dialog manager's default handling of a message to a dialog.
std::intptr_t DefaultProc(DialogRecord& dialog, UINT message, std::uintptr_t wParam,
                          std::intptr_t lParam);
// Icons: the handle of icon group `id` (null when there is none), and its
// picture (null for a handle that names no icon).
HICON IconFor(UINT id);
const resources::Pixels* IconPicture(HICON icon);

}  // namespace nonefw
