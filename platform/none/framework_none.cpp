// The framework layer with no toolkit: the members of the framework's classes
// over the window records of this backend.
#include <algorithm>
#include <cstdio>

#include "platform/framework.h"
#include "platform/none/none_backend.h"

using nonefw::DialogRecord;
using nonefw::Find;
using nonefw::Kind;
using nonefw::Window;

namespace {

Window* ScrollBarOf(const CScrollBar* bar) {
  Window* window = Find(bar->m_hWnd);
  return window != nullptr && window->kind == Kind::kScrollBar ? window : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (DialogRecord* dialog = nonefw::DialogOf(this))
    return nonefw::DefaultProc(*dialog, message, wParam, lParam);
  return 0;
}

int CWnd::GetDlgCtrlID() const {
  Window* window = Find(m_hWnd);
  return window != nullptr && window->kind != Kind::kDialog ? window->id : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
  DialogRecord* dialog = nonefw::DialogOf(this);
  Window* control = dialog != nullptr ? dialog->Control(id) : nullptr;
  if (control == nullptr) return nullptr;
  return control->object != nullptr ? control->object : nonefw::TemporaryFor(control->handle);
}

void CWnd::SetWindowText(const char* text) {
  if (Window* window = Find(m_hWnd)) window->text = text != nullptr ? text : "";
}

CString CWnd::GetWindowText() const {
  Window* window = Find(m_hWnd);
  return window != nullptr ? CString(window->text) : CString();
}

CMenu* CWnd::GetSystemMenu(BOOL /*bRevert*/) const {
  DialogRecord* dialog = nonefw::DialogOf(this);
  return dialog != nullptr ? &dialog->systemMenuObject : nullptr;
}

BOOL CWnd::IsIconic() const {
  DialogRecord* dialog = nonefw::DialogOf(this);
  return dialog != nullptr && dialog->iconic ? TRUE : FALSE;
}

void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  if (Window* window = Find(m_hWnd)) {
    rect->right = window->rect.width;
    rect->bottom = window->rect.height;
  }
}

DrawingSurface& CWnd::GetWindowSurface() {
  if (DialogRecord* dialog = nonefw::DialogOf(this)) return dialog->canvas;
  static SoftwareCanvas nowhere(WindowImage{nullptr, 0, 0, 0});
  return nowhere;
}

// ---------------------------------------------------------------------------
// CScrollBar

CScrollBar* CScrollBar::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (Window* window = Find(hWnd)) {
    if (auto* bound = dynamic_cast<CScrollBar*>(window->object)) return bound;
  }
  return nonefw::TemporaryFor(hWnd);
}

int CScrollBar::SetScrollPos(int position, BOOL /*redraw*/) {
  Window* bar = ScrollBarOf(this);
  if (bar == nullptr) return 0;
  const int previous = bar->position;
  bar->position = std::clamp(position, bar->minimum, bar->maximum);  // as the control keeps it
  return previous;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL /*redraw*/) {
  Window* bar = ScrollBarOf(this);
  if (bar == nullptr) return;
  bar->minimum = minimum;
  bar->maximum = std::max(minimum, maximum);
  bar->position = std::clamp(bar->position, bar->minimum, bar->maximum);
}

int CScrollBar::GetScrollPos() const {
  Window* bar = ScrollBarOf(this);
  return bar != nullptr ? bar->position : 0;
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  Window* bar = ScrollBarOf(this);
  *minimum = bar != nullptr ? bar->minimum : 0;
  *maximum = bar != nullptr ? bar->maximum : 0;
}

// ---------------------------------------------------------------------------
// Data exchange

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;  // bound by an earlier exchange
  DialogRecord* dialog = nonefw::DialogOf(pDX->m_pDlgWnd);
  Window* window = dialog != nullptr ? dialog->Control(id) : nullptr;
  if (window == nullptr) return;
  window->object = &control;
  control.m_hWnd = window->handle;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  DialogRecord* dialog = nonefw::DialogOf(pDX->m_pDlgWnd);
  Window* window = dialog != nullptr ? dialog->Control(id) : nullptr;
  if (window == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = CString(window->text);
  } else {
    window->text = value.str();
  }
}

// ---------------------------------------------------------------------------
// CDialog

std::intptr_t CDialog::DoModal() {
  std::unique_ptr<DialogRecord> dialog;
  try {
    dialog = nonefw::BuildDialog(*this, m_nIDTemplate);
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return -1;
  }
  nonefw::Open(*dialog);
  if (OnInitDialog()) {
    for (const auto& control : dialog->controls) {
      if (control->tabStop && control->visible && control->enabled) {
        dialog->focus = control->handle;
        break;
      }
    }
  }
  nonefw::RunModal(*dialog);
  nonefw::Close(*dialog);
  return dialog->result;
}

void CDialog::EndDialog(int result) {
  if (DialogRecord* dialog = nonefw::DialogOf(this)) {
    dialog->ended = true;
    dialog->result = result;
  }
}

// ---------------------------------------------------------------------------
// CMenu

CMenu* CMenu::FromHandle(HMENU hMenu) {
  DialogRecord* dialog = nonefw::MenuOwner(hMenu);
  return dialog != nullptr ? &dialog->systemMenuObject : nullptr;
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idNewItem, const char* newItem) {
  DialogRecord* dialog = nonefw::MenuOwner(m_hMenu);
  if (dialog == nullptr) return FALSE;
  if ((flags & MF_SEPARATOR) != 0) {
    dialog->systemMenu.push_back({MF_SEPARATOR, 0, std::string()});
  } else {
    dialog->systemMenu.push_back({flags, idNewItem, newItem != nullptr ? newItem : ""});
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// CPaintDC: the paint of a dialog draws into its client image.

struct CPaintDC::Impl {
  DialogRecord* dialog = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->dialog = nonefw::DialogOf(window);
  if (impl_->dialog == nullptr) return;
  m_hDC = reinterpret_cast<HDC>(impl_->dialog);
  impl_->dialog->needsPaint = false;  // BeginPaint validates the window
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
  const resources::Pixels* picture = nonefw::IconPicture(icon);
  if (impl_->dialog == nullptr || picture == nullptr) return FALSE;
  DialogRecord& dialog = *impl_->dialog;
  ++dialog.iconsDrawn;
  dialog.lastIcon = nonefw::Rect{x, y, picture->width, picture->height};
  const nonefw::Rect& client = dialog.self.rect;
  for (int row = 0; row < picture->height; ++row) {
    for (int column = 0; column < picture->width; ++column) {
      const std::uint32_t argb = picture->at(column, row);
      const int px = x + column;
      const int py = y + row;
      // The mask's transparent pixels leave the background.
      if ((argb >> 24) == 0 || px < 0 || py < 0 || px >= client.width || py >= client.height)
        continue;
      dialog.client[static_cast<std::size_t>(py) * client.width + px] = 0xFF000000u | argb;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// CWinApp

HICON CWinApp::LoadIcon(UINT id) const { return nonefw::IconFor(id); }
