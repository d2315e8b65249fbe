// The framework layer with no toolkit at all: windows are records, the test
// (or another driver) delivers the messages, and a dialog's client area is an
// image that the software canvas draws the frame into. Backend code and its
// tests include this; the shell never does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/resources/dialog_layout.h"
#include "platform/resources/resource_file.h"
#include "viewer/software_canvas.h"

namespace nonefw {

// The dialog face colour the default paint fills the client area with.
inline constexpr std::uint32_t kFaceColour = PackRgb({240, 240, 240});

// The program's resources, parsed once from the embedded .res image.
const resources::ResourceFile& Resources();

enum class Kind { kDialog, kPushButton, kGroupBox, kStatic, kImage, kScrollBar, kOther };

using Rect = resources::PixelRect;

struct DialogRecord;

// One window: a dialog or one of its controls.
struct Window {
  HWND handle = nullptr;
  Kind kind = Kind::kOther;
  DialogRecord* dialog = nullptr;  // the dialog it belongs to (a dialog: itself)
  CWnd* object = nullptr;          // the dialog's object, or the member DDX_Control bound
  int id = 0;
  std::string className;  // BUTTON, STATIC, SCROLLBAR, or the template's own
  std::string text;       // UTF-8: a dialog's caption, a control's text as stored
  std::uint32_t style = 0;
  Rect rect;  // pixels; a control's in its dialog's client area
  bool visible = true;
  bool enabled = true;
  bool tabStop = false;
  bool defaultButton = false;
  std::uint16_t image = 0;  // an image control's icon or bitmap id
  int minimum = 0;          // a scroll bar's range and position
  int maximum = 0;
  int position = 0;
};

struct MenuItem {
  UINT flags = 0;
  std::uintptr_t id = 0;
  std::string text;
};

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

// A running dialog: its window, its controls in template order (also their
// tab and Z order), the client image and what the dialog manager keeps.
struct DialogRecord {
  explicit DialogRecord(CDialog& owner) : object(owner), canvas(*this) {}

  CDialog& object;
  Window self;
  std::vector<std::unique_ptr<Window>> controls;
  DialogRecord* owner = nullptr;      // takes no input while this dialog runs
  std::vector<std::uint32_t> client;  // self.rect.width x height, 0xFFRRGGBB
  ClientCanvas canvas;
  bool needsPaint = true;  // shown, not painted yet
  bool painting = false;   // inside the WM_PAINT the loop delivers
  bool iconic = false;
  bool takesInput = true;
  bool ended = false;
  int result = 0;
  HWND focus = nullptr;
  HICON icons[2] = {nullptr, nullptr};  // ICON_SMALL, ICON_BIG
  std::vector<MenuItem> systemMenu;
  CMenu systemMenuObject;
  int paints = 0;        // WM_PAINTs the loop delivered
  int framesCopied = 0;  // CopyToWindow calls of the window surface
  Rect lastCopy;
  int iconsDrawn = 0;  // DrawIcon calls of its paint DCs
  Rect lastIcon;

  Window* Control(int id) const;
  std::uint32_t Pixel(int x, int y) const {
    return client[static_cast<std::size_t>(y) * self.rect.width + x];
  }
};

// ---------------------------------------------------------------------------
// Looking windows up.

// The record behind a handle; null for a handle that names no live window.
Window* Find(HWND handle);
// The running dialog of a window object, or null.
DialogRecord* DialogOf(const CWnd* object);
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
// window.
bool Post(HWND window, UINT message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Delivers every posted message and pending paint now (inside a handler or
// an idle handler too); a nested dialog opened meanwhile runs its own loop.
void DeliverPending();
// Marks a dialog's client area for repainting.
void Invalidate(DialogRecord& dialog);

// Input as a user gives it: dropped (false) when the dialog takes no input
// (it owns a running modal dialog) or the control is hidden or disabled.
// A push button: BN_CLICKED to its dialog, and the focus moves to it.
bool Click(HWND button);
// A scroll bar's notification to its dialog: one scroll code and the thumb
// position (a gesture is several: SB_LINEDOWN then SB_ENDSCROLL).
bool Scroll(HWND bar, UINT code, int position);
// Enter (the focused push button, else the default one, else IDOK) and Esc
// (IDCANCEL), as the dialog manager turns them into commands.
enum class Key { kEnter, kEscape };
bool Press(DialogRecord& dialog, Key key);
// The close box (SC_CLOSE), and a system-menu item by its command id.
bool ChooseSystemCommand(DialogRecord& dialog, UINT command);

// ---------------------------------------------------------------------------
// For the framework members (framework_none.cpp).

// Builds the dialog of template `templateId` for `object`, with its controls.
// Throws resources::ResourceError when the template cannot be read.
std::unique_ptr<DialogRecord> BuildDialog(CDialog& object, UINT templateId);
// Makes a dialog and its controls live handles / forgets them again (bound
// objects go back to no window).
void Open(DialogRecord& dialog);
void Close(DialogRecord& dialog);
// Runs the dialog's modal loop until it ends.
void RunModal(DialogRecord& dialog);
// The dialog manager's default handling of a message to a dialog.
std::intptr_t DefaultProc(DialogRecord& dialog, UINT message, std::uintptr_t wParam,
                          std::intptr_t lParam);
// The scroll bar object kept for a handle that no member is bound to.
CScrollBar* TemporaryFor(HWND handle);
// Icons: the handle of icon group `id` (null when there is none), and its
// 32 x 32 picture (null for a handle that names no icon).
HICON IconFor(UINT id);
const resources::Pixels* IconPicture(HICON icon);
// The dialog whose system menu a menu handle names, or null.
DialogRecord* MenuOwner(HMENU menu);

}  // namespace nonefw
