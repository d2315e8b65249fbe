// The handles of the Qt backend: the core's handles mapped to the widgets
// that show them, and the icon records.
#include "platform/qt/handles.h"

#include <QPixmap>

#include "platform/core/dialog.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/widgets.h"

namespace qtfw {

// Translates the dialog core's handles into Qt widgets and back, and icon handles into pictures. A
// window handle is resolved through the core: it yields a core dialog or control, the dialog's
// view is the DialogWindow, and a control's index selects its widget. An icon handle is the
// address of a record in one static table; it is found by comparing addresses, so an unknown
// handle gives null without being followed.
QImage ImageOf(const resources::Pixels& pixels) {
  QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width; ++x) row[x] = pixels.at(x, y);
  }
  return image;
}

std::map<UINT, std::unique_ptr<IconRecord>>& IconTable() {
  static std::map<UINT, std::unique_ptr<IconRecord>> table;
  return table;
}

IconRecord* IconRecordOf(HICON icon) {
  for (auto& [id, record] : IconTable()) {
    if (reinterpret_cast<HICON>(record.get()) == icon) return record.get();
  }
  return nullptr;
}

HWND HandleOf(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (const auto* window = qobject_cast<const DialogWindow*>(widget)) return window->core().handle();
  // A control's widget carries its core handle as an integer property; a widget without the
  // property has no handle.
  const QVariant handle = widget->property(kHandleProperty);
  return handle.isValid() ? reinterpret_cast<HWND>(handle.value<quintptr>()) : nullptr;
}

QWidget* WidgetOf(HWND handle) {
  if (dlgcore::Dialog* dialog = dlgcore::DialogOf(handle))
    return static_cast<DialogWindow*>(dialog->view());
  if (dlgcore::Control* control = dlgcore::ControlOf(handle)) {
    auto* window = static_cast<DialogWindow*>(control->dialog->view());
    // The index is the control's place in the core, so controls() must hold one widget per core
    // control in the same order.
    return window != nullptr ? window->controls()[control->index] : nullptr;
  }
  return nullptr;
}

QWidget* WidgetOfWnd(const CWnd* wnd) { return wnd != nullptr ? WidgetOf(wnd->m_hWnd) : nullptr; }

ScrollBarWidget* ScrollBarOf(const CScrollBar* bar) {
  return qobject_cast<ScrollBarWidget*>(WidgetOfWnd(bar));
}

DialogWindow* WindowOf(const CWnd* wnd) {
  dlgcore::Dialog* dialog = dlgcore::DialogOf(wnd);
  return dialog != nullptr ? static_cast<DialogWindow*>(dialog->view()) : nullptr;
}

QIcon IconOf(HICON icon) {
  IconRecord* record = IconRecordOf(icon);
  if (record == nullptr) return QIcon();
  if (record->icon.isNull()) record->icon = QIcon(QPixmap::fromImage(record->image));
  return record->icon;
}

}  // namespace qtfw
