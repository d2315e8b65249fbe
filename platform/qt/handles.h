// The handles of the Qt backend: the dialog core's window handles and the
// widgets that show them, and the icon handles with their pictures.
#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <map>
#include <memory>

#include "platform/framework.h"
#include "platform/resources/resource_file.h"

namespace qtfw {

class DialogWindow;
class ScrollBarWidget;

// The window handle a widget shows (a dialog window or one of its
// controls), and back; null for a handle that names no live window.
HWND HandleOf(const QWidget* widget);
QWidget* WidgetOf(HWND handle);
// The widget of a window object, or null.
QWidget* WidgetOfWnd(const CWnd* wnd);

// The window of a dialog object, or null when it has none.
DialogWindow* WindowOf(const CWnd* wnd);
ScrollBarWidget* ScrollBarOf(const CScrollBar* bar);

// Pictures of the resources.
QImage ImageOf(const resources::Pixels& pixels);

// An icon handle points at one of these; they live as long as the program.
struct IconRecord {
  QImage image;
  QIcon icon;
};
std::map<UINT, std::unique_ptr<IconRecord>>& IconTable();
IconRecord* IconRecordOf(HICON icon);
// The picture behind an icon handle.
QIcon IconOf(HICON icon);

}  // namespace qtfw
