// The records of the none backend: dialogs built from their templates, the
// handles, the modal loop over the posted messages, the dialog manager's
// default handling, and input as a user gives it.
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/none/message_pump.h"
#include "platform/none/none_backend.h"
#include "platform/resources/dialog_layout.h"
#include "platform/resources/embedded.h"

namespace nonefw {
namespace {

using namespace resources;

struct IconRecord {
  Pixels picture;  // 32 x 32
};

// Everything the backend keeps; touched on the one user-interface thread only.
struct Registry {
  std::map<HWND, Window*> windows;
  std::vector<DialogRecord*> open;     // made, until DoModal returns
  std::vector<DialogRecord*> running;  // in their modal loops, outermost first
  std::map<HWND, std::unique_ptr<CScrollBar>> temporary;
  std::map<HMENU, std::unique_ptr<CMenu>> menuObjects;
  std::map<UINT, std::unique_ptr<IconRecord>> icons;
  IdleHandler idle;
  std::uintptr_t nextHandle = 0x10000;
};

Registry& State() {
  static Registry registry;
  return registry;
}

HWND NewHandle() {
  // Handles are never reused, so a stale one names nothing.
  State().nextHandle += 0x10;
  return reinterpret_cast<HWND>(State().nextHandle);
}

std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

// The loop of the one thread.
class Pump final : public fwpump::MessagePump {
 protected:
  void Deliver(const fwpump::Message& m) override {
    Window* window = Find(m.window);
    if (window == nullptr || window->object == nullptr) return;
    window->object->WindowProc(m.message, m.wParam, m.lParam);
  }

  bool DeliverPaint() override {
    for (DialogRecord* dialog : State().running) {
      if (!dialog->needsPaint) continue;
      dialog->needsPaint = false;
      dialog->painting = true;
      ++dialog->paints;
      dialog->object.WindowProc(WM_PAINT, 0, 0);
      dialog->painting = false;
      return true;
    }
    return false;
  }

  bool Wait() override {
    DialogRecord* active = ActiveDialog();
    return active != nullptr && State().idle && State().idle(*active);
  }
};

Pump& ThePump() {
  static Pump pump;
  return pump;
}

void Fill(DialogRecord& dialog, std::uint32_t colour) {
  std::fill(dialog.client.begin(), dialog.client.end(), colour);
}

// The WM_COMMAND a push button sends its dialog when clicked.
void PostClicked(DialogRecord& dialog, int id, HWND from) {
  const std::uintptr_t wParam =
      (static_cast<std::uintptr_t>(id) & 0xFFFFu) | (static_cast<std::uintptr_t>(BN_CLICKED) << 16);
  Post(dialog.self.handle, WM_COMMAND, wParam, reinterpret_cast<std::intptr_t>(from));
}

void BuildControl(DialogRecord& dialog, const DialogControl& control) {
  auto window = std::make_unique<Window>();
  window->handle = NewHandle();
  window->dialog = &dialog;
  window->id = control.id;
  window->style = control.style;
  window->text = control.title.isOrdinal ? std::string() : Utf8(control.title.text);
  window->visible = (control.style & kWsVisible) != 0;
  window->enabled = (control.style & kWsDisabled) == 0;
  window->rect = MapDialogRect(control.x, control.y, control.cx, control.cy);
  std::u16string name = control.className;
  for (char16_t& c : name)
    c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
  if (control.classAtom == kAtomButton || name == u"BUTTON") {
    window->className = "BUTTON";
    if ((control.style & kBsTypeMask) == kBsGroupBox) {
      window->kind = Kind::kGroupBox;
    } else {
      window->kind = Kind::kPushButton;
      window->tabStop = (control.style & kWsTabStop) != 0;
      window->defaultButton = (control.style & kBsTypeMask) == kBsDefPushButton;
    }
  } else if (control.classAtom == kAtomStatic || name == u"STATIC") {
    window->className = "STATIC";
    const std::uint32_t type = control.style & kSsTypeMask;
    window->kind = Kind::kStatic;
    if ((type == kSsIcon || type == kSsBitmap) && control.title.isOrdinal) {
      // An image control takes the size of its image.
      window->kind = Kind::kImage;
      window->image = control.title.ordinal;
      try {
        if (type == kSsIcon) {
          window->rect.width = window->rect.height = resources::kIconSize;
        } else {
          const Bitmap bitmap = Resources().bitmap(control.title.ordinal);
          window->rect.width = bitmap.pixels.width;
          window->rect.height = bitmap.pixels.height;
        }
      } catch (const ResourceError& error) {
        std::fprintf(stderr, "hypercube: %s\n", error.what());
      }
    }
  } else if (control.classAtom == kAtomScrollBar || name == u"SCROLLBAR") {
    window->className = "SCROLLBAR";
    window->kind = Kind::kScrollBar;
  } else {
    window->className = Utf8(control.className);
  }
  dialog.controls.push_back(std::move(window));
}

}  // namespace

const ResourceFile& Resources() { return EmbeddedResources(); }

Window* DialogRecord::Control(int wanted) const {
  for (const auto& control : controls) {
    if (control->id == wanted) return control.get();
  }
  return nullptr;
}

void ClientCanvas::OpenWindowSurface() {
  SetWindow(WindowImage{dialog_.client.data(), dialog_.self.rect.width, dialog_.self.rect.height,
                        dialog_.self.rect.width});
  SoftwareCanvas::OpenWindowSurface();
}

void ClientCanvas::CopyToWindow(int width, int height, int left, int top) {
  SoftwareCanvas::CopyToWindow(width, height, left, top);
  ++dialog_.framesCopied;
  dialog_.lastCopy = Rect{left, top, width, height};
}

Window* Find(HWND handle) {
  auto found = State().windows.find(handle);
  return found != State().windows.end() ? found->second : nullptr;
}

DialogRecord* DialogOf(const CWnd* object) {
  if (object == nullptr) return nullptr;
  Window* window = Find(object->m_hWnd);
  return window != nullptr && window->kind == Kind::kDialog ? window->dialog : nullptr;
}

const std::vector<DialogRecord*>& RunningDialogs() { return State().running; }

void SetIdleHandler(IdleHandler handler) { State().idle = std::move(handler); }

bool Post(HWND window, UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (Find(window) == nullptr) return false;
  ThePump().Post({window, message, wParam, lParam});
  return true;
}

void DeliverPending() { ThePump().DeliverPending(); }

void Invalidate(DialogRecord& dialog) { dialog.needsPaint = true; }

bool Click(HWND button) {
  Window* window = Find(button);
  if (window == nullptr || window->kind != Kind::kPushButton) return false;
  DialogRecord& dialog = *window->dialog;
  if (!dialog.takesInput || !window->visible || !window->enabled) return false;
  dialog.focus = button;
  PostClicked(dialog, window->id, button);
  return true;
}

bool Scroll(HWND bar, UINT code, int position) {
  Window* window = Find(bar);
  if (window == nullptr || window->kind != Kind::kScrollBar) return false;
  DialogRecord& dialog = *window->dialog;
  if (!dialog.takesInput || !window->visible || !window->enabled) return false;
  const std::uintptr_t wParam =
      (code & 0xFFFFu) | (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16);
  return Post(dialog.self.handle, WM_VSCROLL, wParam, reinterpret_cast<std::intptr_t>(bar));
}

bool Press(DialogRecord& dialog, Key key) {
  if (!dialog.takesInput) return false;
  if (key == Key::kEscape) {
    Window* cancel = dialog.Control(IDCANCEL);
    PostClicked(dialog, IDCANCEL, cancel != nullptr ? cancel->handle : nullptr);
    return true;
  }
  Window* target = Find(dialog.focus);
  if (target == nullptr || target->kind != Kind::kPushButton) {
    target = nullptr;
    for (const auto& control : dialog.controls) {
      if (control->defaultButton) target = control.get();
    }
  }
  if (target == nullptr) target = dialog.Control(IDOK);
  PostClicked(dialog, target != nullptr ? target->id : IDOK,
              target != nullptr ? target->handle : nullptr);
  return true;
}

bool ChooseSystemCommand(DialogRecord& dialog, UINT command) {
  if (!dialog.takesInput) return false;
  return Post(dialog.self.handle, WM_SYSCOMMAND, command, 0);
}

std::unique_ptr<DialogRecord> BuildDialog(CDialog& object, UINT templateId) {
  const DialogTemplate dialogTemplate = Resources().dialog(static_cast<std::uint16_t>(templateId));
  auto dialog = std::make_unique<DialogRecord>(object);
  Window& self = dialog->self;
  self.handle = NewHandle();
  self.kind = Kind::kDialog;
  self.dialog = dialog.get();
  self.object = &object;
  self.className = "#32770";
  self.text = Utf8(dialogTemplate.caption);
  self.style = dialogTemplate.style;
  const PixelRect client = MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy);
  self.rect = Rect{0, 0, client.width, client.height};
  dialog->client.assign(static_cast<std::size_t>(client.width) * client.height, kFaceColour);
  for (const auto& control : dialogTemplate.controls) BuildControl(*dialog, control);
  dialog->systemMenuObject.m_hMenu = reinterpret_cast<HMENU>(NewHandle());
  dialog->systemMenu.push_back({MF_STRING, SC_CLOSE, "&Cerrar\tAlt+F4"});
  return dialog;
}

void Open(DialogRecord& dialog) {
  Registry& r = State();
  r.windows[dialog.self.handle] = &dialog.self;
  for (const auto& control : dialog.controls) r.windows[control->handle] = control.get();
  r.open.push_back(&dialog);
  dialog.object.m_hWnd = dialog.self.handle;
}

void Close(DialogRecord& dialog) {
  Registry& r = State();
  for (const auto& control : dialog.controls) {
    if (control->object != nullptr) control->object->m_hWnd = nullptr;
    r.windows.erase(control->handle);
    ThePump().Forget(control->handle);
  }
  r.windows.erase(dialog.self.handle);
  // Objects made for handles that name no window (a hostile lParam) go too.
  for (auto it = r.temporary.begin(); it != r.temporary.end();) {
    it = r.windows.count(it->first) != 0 ? std::next(it) : r.temporary.erase(it);
  }
  r.menuObjects.erase(dialog.systemMenuObject.m_hMenu);
  std::erase(r.open, &dialog);
  ThePump().Forget(dialog.self.handle);
  dialog.object.m_hWnd = nullptr;
}

void RunModal(DialogRecord& dialog) {
  Registry& r = State();
  // The owner is the parent, else the application's main window.
  dialog.owner = DialogOf(dialog.object.m_pParentWnd);
  if (dialog.owner == nullptr) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != &dialog.object)
      dialog.owner = DialogOf(app->m_pMainWnd);
  }
  const bool ownerTookInput = dialog.owner != nullptr && dialog.owner->takesInput;
  if (dialog.owner != nullptr) dialog.owner->takesInput = false;
  r.running.push_back(&dialog);
  if (!ThePump().Run([&dialog] { return dialog.ended; })) {
    std::fprintf(stderr,
                 "hypercube: dialog \"%s\" waits for input and none will come; it ends with -1\n",
                 dialog.self.text.c_str());
    dialog.ended = true;
    dialog.result = -1;
  }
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
      const std::size_t which = wParam == ICON_BIG ? 1 : 0;
      HICON previous = dialog.icons[which];
      dialog.icons[which] = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<std::intptr_t>(previous);
    }
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0u) {
        case SC_CLOSE:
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
      Window* cancel = dialog.Control(IDCANCEL);
      return dialog.object.WindowProc(
          WM_COMMAND, IDCANCEL | (BN_CLICKED << 16),
          reinterpret_cast<std::intptr_t>(cancel != nullptr ? cancel->handle : nullptr));
    }
    default:
      return 0;
  }
}

CScrollBar* TemporaryFor(HWND handle) {
  std::unique_ptr<CScrollBar>& slot = State().temporary[handle];
  if (!slot) {
    slot = std::make_unique<CScrollBar>();
    slot->m_hWnd = handle;
  }
  return slot.get();
}

HICON IconFor(UINT id) {
  auto& table = State().icons;
  auto found = table.find(id);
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
    if (reinterpret_cast<HICON>(record.get()) == icon) return &record->picture;
  }
  return nullptr;
}

DialogRecord* MenuOwner(HMENU menu) {
  if (menu == nullptr) return nullptr;
  for (DialogRecord* dialog : State().open) {
    if (dialog->systemMenuObject.m_hMenu == menu) return dialog;
  }
  return nullptr;
}

}  // namespace nonefw
