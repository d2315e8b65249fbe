// The framework members that every backend built on the dialog core shares
// (none, Qt, web): controls by id, their texts, the bars' range and
// position, data exchange and the system menu, over the core's records. A
// backend's view is told what changed.
#include <algorithm>

#include "platform/core/dialog.h"
#include "platform/framework.h"

using dlgcore::Control;
using dlgcore::ControlOf;
using dlgcore::Dialog;
using dlgcore::DialogOf;
using dlgcore::Kind;

namespace {

// Null for an unattached bar and for a handle whose control is of another kind; the callers then
// change nothing and report 0.
Control* BarOf(const CScrollBar* bar) {
  Control* control = ControlOf(bar->m_hWnd);
  return control != nullptr && control->kind == Kind::kScrollBar ? control : nullptr;
}

// Runs after the record has changed, so the view reads the new values. With redraw FALSE the
// record still changes, but the view is not told.
void BarChanged(Control& control, BOOL redraw) {
  if (redraw && control.dialog->view() != nullptr) control.dialog->view()->BarChanged(control);
}

}  // namespace

int CWnd::GetDlgCtrlID() const {
  Control* control = ControlOf(m_hWnd);
  return control != nullptr ? control->id : 0;
}

// The id is looked up in the dialog's records, so a window that is no dialog yields null, as does
// an unknown id.
CWnd* CWnd::GetDlgItem(int id) const {
  Dialog* dialog = DialogOf(this);
  Control* control = dialog != nullptr ? dialog->Find(id) : nullptr;
  return control != nullptr ? control->Object() : nullptr;
}

void CWnd::SetWindowText(const char* text) {
  // Null counts as empty text. The copy is made before the record is touched, so text may point
  // into the string being replaced.
  const std::string value = text != nullptr ? text : "";
  if (Control* control = ControlOf(m_hWnd)) {
    control->text = value;
    if (control->dialog->view() != nullptr) control->dialog->view()->TextChanged(control);
  } else if (Dialog* dialog = DialogOf(this)) {
    dialog->SetCaption(value);
    // A null control tells the view that the dialog's own caption changed.
    if (dialog->view() != nullptr) dialog->view()->TextChanged(nullptr);
  }
}

CString CWnd::GetWindowText() const {
  if (Control* control = ControlOf(m_hWnd)) return CString(control->text);
  if (Dialog* dialog = DialogOf(this)) return CString(dialog->caption());
  return CString();
}

// The flag is ignored: TRUE hands out the current menu too, with its appended items.
CMenu* CWnd::GetSystemMenu(BOOL /*bRevert*/) const {
  Dialog* dialog = DialogOf(this);
  return dialog != nullptr ? &dialog->menuObject() : nullptr;
}

// The origin stays at 0,0, so right and bottom are the width and height; an unattached window gets
// an empty rectangle.
void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  if (Dialog* dialog = DialogOf(this)) {
    rect->right = dialog->width();
    rect->bottom = dialog->height();
  } else if (Control* control = ControlOf(m_hWnd)) {
    rect->right = control->rect.width;
    rect->bottom = control->rect.height;
  }
}

CScrollBar* CScrollBar::FromHandle(HWND hWnd) { return dlgcore::ScrollBarFor(hWnd); }

// The bar clamps the position and sends no scroll code, so a scroll handler may call this without
// re-entering itself. With a range of 0 to 100, setting 130 stores 100.
int CScrollBar::SetScrollPos(int position, BOOL redraw) {
  Control* control = BarOf(this);
  if (control == nullptr) return 0;
  const int previous = control->bar.SetPos(position);
  BarChanged(*control, redraw);
  return previous;
}

// A maximum below the minimum is raised to it, and the position is pulled into the new range: 80
// becomes 50 under 0 to 50.
void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw) {
  Control* control = BarOf(this);
  if (control == nullptr) return;
  control->bar.SetRange(minimum, maximum);
  BarChanged(*control, redraw);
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

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;  // bound by an earlier exchange
  Dialog* dialog = DialogOf(pDX->m_pDlgWnd);
  Control* item = dialog != nullptr ? dialog->Find(id) : nullptr;
  // The object stays unattached, so the next exchange looks for the id again.
  if (item == nullptr) return;
  // The link runs both ways: the record points at the caller's object, and the object's handle
  // leads its calls back to the record.
  item->bound = &control;
  control.m_hWnd = item->handle;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
  // With no such control, value keeps its content in either direction.
  if (item == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = item->GetWindowText();
  } else {
    item->SetWindowText(value);
  }
}

CMenu* CMenu::FromHandle(HMENU hMenu) { return dlgcore::MenuFor(hMenu); }

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idNewItem, const char* newItem) {
  // Only the system menus of live dialogs are menus of ours.
  Dialog* dialog = dlgcore::MenuOwner(m_hMenu);
  if (dialog == nullptr) return FALSE;
  // MF_STRING is 0 and cannot be tested as a bit, so whatever lacks MF_SEPARATOR becomes a text
  // item. A separator drops the id and text.
  if ((flags & MF_SEPARATOR) != 0) {
    dialog->menu().push_back(dlgcore::MenuItem{true, 0, {}});
  } else {
    dialog->menu().push_back(
        dlgcore::MenuItem{false, idNewItem, newItem != nullptr ? newItem : ""});
  }
  return TRUE;
}
