// The handles of the Qt backend: the set of live widgets, the icon records,
// and the objects made for handles.
#include "platform/qt/handles.h"

#include <QPixmap>

#include <unordered_set>

#include "platform/qt/dialog_window.h"
#include "platform/qt/widgets.h"
#include "platform/resources/embedded.h"

namespace qtfw {
namespace {

// Every widget this backend made and has not destroyed yet, so that a handle
// from a message is looked at only when it names one of them.
std::unordered_set<const QWidget*>& LiveWidgets() {
  static std::unordered_set<const QWidget*> live;
  return live;
}

}  // namespace

void Register(QWidget* widget) {
  LiveWidgets().insert(widget);
  QObject::connect(widget, &QObject::destroyed, [widget] { LiveWidgets().erase(widget); });
}

QImage ImageOf(const resources::Pixels& pixels) {
  QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width; ++x) row[x] = pixels.at(x, y);
  }
  return image;
}

// The image of an icon group that an icon shows.
QImage IconImageOf(const resources::IconGroup& group) {
  const resources::IconImage* best = resources::IconImageFor(group);
  return best != nullptr ? ImageOf(best->pixels) : QImage();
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

// Window objects for handles that no control object is bound to.
std::map<HWND, std::unique_ptr<CScrollBar>>& TemporaryScrollBars() {
  static std::map<HWND, std::unique_ptr<CScrollBar>> table;
  return table;
}

// Menu objects for menu handles.
std::map<HMENU, std::unique_ptr<CMenu>>& MenuObjects() {
  static std::map<HMENU, std::unique_ptr<CMenu>> table;
  return table;
}

QWidget* WidgetOfWnd(const CWnd* wnd) { return wnd != nullptr ? WidgetOf(wnd->m_hWnd) : nullptr; }

// The dialog that a control or a dialog widget belongs to.
DialogWindow* DialogOfWidget(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<DialogWindow*>(w)) return dialog;
  }
  return nullptr;
}

ScrollBarWidget* ScrollBarOf(const CScrollBar* bar) {
  return qobject_cast<ScrollBarWidget*>(WidgetOfWnd(bar));
}

HWND HandleOf(const QWidget* widget) {
  return reinterpret_cast<HWND>(const_cast<QWidget*>(widget));
}

QWidget* WidgetOf(HWND handle) {
  auto* widget = reinterpret_cast<QWidget*>(handle);
  return LiveWidgets().count(widget) != 0 ? widget : nullptr;
}

DialogWindow* WindowOf(const CWnd* wnd) { return qobject_cast<DialogWindow*>(WidgetOfWnd(wnd)); }

QIcon IconOf(HICON icon) {
  IconRecord* record = IconRecordOf(icon);
  if (record == nullptr) return QIcon();
  if (record->icon.isNull()) record->icon = QIcon(QPixmap::fromImage(record->image));
  return record->icon;
}

}  // namespace qtfw
