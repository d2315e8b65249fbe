// The framework layer on Qt 6 Widgets: the members of the framework's classes
// that are this backend's own (the shared ones are the dialog core's), over
// the dialog windows, the handles and the widgets.
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/framework.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/handles.h"
#include "platform/qt/widgets.h"
#include "platform/resources/embedded.h"

using qtfw::DialogWindow;
using qtfw::WidgetOf;

// ---------------------------------------------------------------------------
// CWnd

std::intptr_t CWnd::DefWindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (DialogWindow* window = qtfw::WindowOf(this))
    return window->DefaultProc(message, wParam, lParam);
  return 0;
}

BOOL CWnd::IsIconic() const {
  QWidget* widget = WidgetOf(m_hWnd);
  return widget != nullptr && widget->isMinimized() ? TRUE : FALSE;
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
  // The box takes the input: what the owner's bars held ends.
  if (auto* ownerWindow = qobject_cast<DialogWindow*>(owner)) ownerWindow->CancelMode();
  running.push_back(window.get());
  if (OnInitDialog()) {
    window->core().SetFocus(window->core().FirstTabStop(), qtfw::Now());
    window->SetPendingFocus(window->firstTabStop());
  }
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
  return result;
}

void CDialog::EndDialog(int result) {
  if (DialogWindow* window = qtfw::WindowOf(this)) window->Finish(result);
}

// ---------------------------------------------------------------------------
// CPaintDC: the paint of a window; what it draws lands in the client image.
// Its handle stands for the window's paint.

struct CPaintDC::Impl {
  DialogWindow* window = nullptr;
};

CPaintDC::CPaintDC(CWnd* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = qtfw::WindowOf(window);
  if (impl_->window != nullptr) m_hDC = reinterpret_cast<HDC>(impl_->window);
}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
  if (impl_->window == nullptr) return FALSE;
  const QIcon picture = qtfw::IconOf(icon);
  if (picture.isNull()) return FALSE;
  impl_->window->DrawIcon(x, y, picture);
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
      const resources::IconGroup group =
          qtfw::Resources().iconGroup(static_cast<std::uint16_t>(id));
      const resources::IconImage* image = resources::IconImageFor(group);
      if (image == nullptr) return nullptr;
      record->image = qtfw::ImageOf(image->pixels);
      it = table.emplace(id, std::move(record)).first;
    } catch (const resources::ResourceError& error) {
      std::fprintf(stderr, "hypercube: %s\n", error.what());
      return nullptr;
    }
  }
  return reinterpret_cast<HICON>(it->second.get());
}
