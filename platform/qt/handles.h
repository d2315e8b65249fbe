// The handles of the Qt backend: a widget is a window handle, an icon record
// an icon handle, a menu widget a menu handle; and the program objects made
// for handles that nothing is bound to.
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

// A toolkit widget as a window handle, and back. WidgetOf returns null for a
// handle that names no live widget of this backend.
HWND HandleOf(const QWidget* widget);
QWidget* WidgetOf(HWND handle);
// Makes a widget a live handle until it is destroyed.
void Register(QWidget* widget);
// The widget of a window object, or null.
QWidget* WidgetOfWnd(const CWnd* wnd);

// The window of a dialog object, or null when it has none.
DialogWindow* WindowOf(const CWnd* wnd);
// The dialog that a control or a dialog widget belongs to.
DialogWindow* DialogOfWidget(QWidget* widget);
ScrollBarWidget* ScrollBarOf(const CScrollBar* bar);

// Pictures of the resources.
QImage ImageOf(const resources::Pixels& pixels);
QImage IconImageOf(const resources::IconGroup& group);

// An icon handle points at one of these; they live as long as the program.
struct IconRecord {
  QImage image;
  QIcon icon;
};
std::map<UINT, std::unique_ptr<IconRecord>>& IconTable();
IconRecord* IconRecordOf(HICON icon);
// The picture behind an icon handle.
QIcon IconOf(HICON icon);

// Window objects for handles that no control object is bound to.
std::map<HWND, std::unique_ptr<CScrollBar>>& TemporaryScrollBars();
// Menu objects for menu handles.
std::map<HMENU, std::unique_ptr<CMenu>>& MenuObjects();

}  // namespace qtfw
