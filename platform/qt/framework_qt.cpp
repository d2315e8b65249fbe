// The framework layer on Qt 6 Widgets: the members of the framework's classes,
// over the dialog windows, the handles and the widgets of this backend.
#include <QEventLoop>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/framework.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/handles.h"
#include "platform/qt/widgets.h"

using qtfw::DialogWindow;
using qtfw::WidgetOf;

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (DialogWindow* window = qtfw::WindowOf(this))
    return window->DefaultProc(message, wParam, lParam);
  return 0;
}

int CWnd::GetDlgCtrlID() const {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr || qobject_cast<DialogWindow*>(widget) != nullptr) return 0;
  return widget->property(qtfw::kControlIdProperty).toInt();
}

CWnd* CWnd::GetDlgItem(int id) const {
  DialogWindow* window = qtfw::WindowOf(this);
  if (window == nullptr) return nullptr;
  QWidget* widget = window->control(id);
  if (widget == nullptr) return nullptr;
  if (CWnd* bound = window->BoundObject(widget)) return bound;
  return window->TemporaryObject(widget);
}

void CWnd::SetWindowText(const char* text) {
  QWidget* widget = WidgetOf(m_hWnd);
  const QString value = qtfw::FromNarrow(text);
  if (widget == nullptr) return;
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    qtfw::SetStaticText(label, value);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(value);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(value);
  } else {
    widget->setWindowTitle(value);
  }
}

CString CWnd::GetWindowText() const {
  QWidget* widget = WidgetOf(m_hWnd);
  if (widget == nullptr) return CString();
  return CString(qtfw::TextOf(widget).toUtf8().toStdString());
}

CMenu* CWnd::GetSystemMenu(BOOL /*bRevert*/) const {
  DialogWindow* window = qtfw::WindowOf(this);
  return window != nullptr ? &window->systemMenuObject() : nullptr;
}

BOOL CWnd::IsIconic() const {
  QWidget* widget = WidgetOf(m_hWnd);
  return widget != nullptr && widget->isMinimized() ? TRUE : FALSE;
}

void CWnd::GetClientRect(CRect* rect) const {
  QWidget* widget = WidgetOf(m_hWnd);
  *rect = CRect{};
  if (widget != nullptr) {
    rect->right = widget->width();
    rect->bottom = widget->height();
  }
}

// ---------------------------------------------------------------------------
// CScrollBar

CScrollBar* CScrollBar::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  if (QWidget* widget = WidgetOf(hWnd)) {
    if (DialogWindow* window = qtfw::DialogOfWidget(widget->parentWidget())) {
      if (auto* bound = dynamic_cast<CScrollBar*>(window->BoundObject(widget))) return bound;
    }
  }
  auto& slot = qtfw::TemporaryScrollBars()[hWnd];
  if (!slot) slot = std::make_unique<CScrollBar>();
  slot->m_hWnd = hWnd;
  return slot.get();
}

int CScrollBar::SetScrollPos(int position, BOOL /*redraw*/) {
  qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this);
  if (bar == nullptr) return 0;
  const int previous = bar->value();
  bar->setValue(position);  // clamped to the range, as the Win32 control does
  return previous;
}

void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL /*redraw*/) {
  if (qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this)) bar->setRange(minimum, maximum);
}

int CScrollBar::GetScrollPos() const {
  qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this);
  return bar != nullptr ? bar->value() : 0;
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  qtfw::ScrollBarWidget* bar = qtfw::ScrollBarOf(this);
  *minimum = bar != nullptr ? bar->minimum() : 0;
  *maximum = bar != nullptr ? bar->maximum() : 0;
}

// ---------------------------------------------------------------------------
// Data exchange

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  DialogWindow* window = qtfw::WindowOf(pDX->m_pDlgWnd);
  if (window == nullptr) return;
  QWidget* widget = window->control(id);
  if (widget == nullptr) return;
  control.m_hWnd = qtfw::HandleOf(widget);
  window->Bind(widget, &control);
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
  QWidget* owner = WidgetOf(m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
  if (owner == nullptr) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this) {
      owner = WidgetOf(app->m_pMainWnd->m_hWnd);
    }
  }
  // With no owner named, a dialog opened while another runs belongs to the
  // one on top, as Win32 programs find their owner among the active windows.
  static std::vector<DialogWindow*> running;
  if (owner == nullptr && !running.empty()) owner = running.back();
  std::unique_ptr<DialogWindow> window;
  try {
    window = std::make_unique<DialogWindow>(*this, m_nIDTemplate, owner);
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube: %s\n", error.what());
    return -1;
  }
  m_hWnd = qtfw::HandleOf(window.get());
  running.push_back(window.get());
  if (OnInitDialog()) window->SetPendingFocus(window->firstTabStop());
  int result = window->result();
  if (!window->ended()) {
    if (window->isMainWindow()) {
      // The program's window is no modal dialog: it runs in a loop of its own.
      QEventLoop loop;
      QObject::connect(window.get(), &QDialog::finished, &loop, &QEventLoop::quit);
      window->show();
      loop.exec();
      result = window->result();
    } else {
      result = window->exec();
    }
  }
  running.erase(std::find(running.begin(), running.end(), window.get()));
  window.reset();
  m_hWnd = nullptr;
  return result;
}

void CDialog::EndDialog(int result) {
  if (DialogWindow* window = qtfw::WindowOf(this)) window->Finish(result);
}

// ---------------------------------------------------------------------------
// CMenu

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  auto& slot = qtfw::MenuObjects()[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;
  }
  return slot.get();
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idNewItem, const char* newItem) {
  // Only the menus of live dialogs are menus of ours.
  auto* menu = qobject_cast<QMenu*>(WidgetOf(reinterpret_cast<HWND>(m_hMenu)));
  if (menu == nullptr) return FALSE;
  if ((flags & MF_SEPARATOR) != 0) {
    menu->addSeparator();
    return TRUE;
  }
  QAction* action = menu->addAction(qtfw::FromNarrow(newItem));
  action->setData(static_cast<uint>(idNewItem));
  return TRUE;
}

// ---------------------------------------------------------------------------
// CPaintDC: the paint of a window draws into its client image.

struct CPaintDC::Impl {
  DialogWindow* window = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = qtfw::WindowOf(window);
  if (impl_->window != nullptr) m_hDC = reinterpret_cast<HDC>(&impl_->window->clientImage());
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
  if (impl_->window == nullptr) return FALSE;
  const QIcon picture = qtfw::IconOf(icon);
  if (picture.isNull()) return FALSE;
  QPainter painter(&impl_->window->clientImage());
  painter.drawPixmap(x, y, picture.pixmap(32, 32));
  return TRUE;
}

// ---------------------------------------------------------------------------
// The window surface: the dialog window's software canvas.

DrawingSurface& CWnd::GetWindowSurface() {
  if (DialogWindow* window = qtfw::WindowOf(this)) return window->canvas();
  static SoftwareCanvas nowhere(WindowImage{nullptr, 0, 0, 0});
  return nowhere;
}

// ---------------------------------------------------------------------------
// CWinApp

HICON CWinApp::LoadIcon(UINT id) const {
  auto& table = qtfw::IconTable();
  auto it = table.find(id);
  if (it == table.end()) {
    try {
      auto record = std::make_unique<qtfw::IconRecord>();
      record->image =
          qtfw::IconImageOf(qtfw::Resources().iconGroup(static_cast<std::uint16_t>(id)));
      if (record->image.isNull()) return nullptr;
      it = table.emplace(id, std::move(record)).first;
    } catch (const resources::ResourceError& error) {
      std::fprintf(stderr, "hypercube: %s\n", error.what());
      return nullptr;
    }
  }
  return reinterpret_cast<HICON>(it->second.get());
}
