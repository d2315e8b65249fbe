// The Qt 6 Widgets backend of the framework layer: dialogs built from the
// dialog templates of the embedded resources, a Win32-like scroll bar, and the
// client image the frame is copied into. Backend code and its tests include
// this; the shell never does.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/framework.h"
#include "platform/resources/resource_file.h"
#include "viewer/software_canvas.h"

namespace qtfw {

// Dialog units to pixels with the base units of the 8-point dialog font at
// 96 dpi, rounded as Win32's MulDiv rounds.
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;
int MulDiv(int number, int numerator, int denominator);
QRect MapDialogRect(int x, int y, int cx, int cy);

// The resources of the program, parsed once from the embedded .res image.
const resources::ResourceFile& Resources();
// The font of every dialog.
QFont DialogFont();

// A toolkit widget as a window handle, and back. WidgetOf returns null for a
// handle that names no live widget of this backend.
HWND HandleOf(const QWidget* widget);
QWidget* WidgetOf(HWND handle);

// Names of the properties every control widget carries.
inline constexpr const char* kControlIdProperty = "controlId";
inline constexpr const char* kControlClassProperty = "controlClass";
inline constexpr const char* kSourceTextProperty = "sourceText";

// A control's text as the program set it (a window's caption for a dialog).
QString TextOf(const QWidget* widget);

// A vertical scroll bar that behaves as the Win32 control: it reports each
// gesture as scroll codes and moves only when its position is set. An arrow
// sends SB_LINEUP/SB_LINEDOWN, repeated while held over it; the trough sends
// SB_PAGEUP/SB_PAGEDOWN, repeated likewise; a thumb drag sends SB_THUMBTRACK
// for each new position and SB_THUMBPOSITION at the release. Every gesture
// ends with SB_ENDSCROLL.
class ScrollBarWidget final : public QScrollBar {
  Q_OBJECT

 public:
  using Sink = std::function<void(UINT code, int position)>;

  ScrollBarWidget(Qt::Orientation orientation, QWidget* parent);
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // Where a part of the bar (an arrow, the thumb, the trough) lies now.
  QRect PartRect(QStyle::SubControl part) const;

  static constexpr int kFirstRepeatMs = 400;
  static constexpr int kRepeatMs = 50;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QStyle::SubControl HitTest(const QPoint& point) const;
  int PositionAt(const QPoint& point) const;
  void Send(UINT code, int position);
  void Repeat();

  Sink sink_;
  QTimer repeat_;
  QStyle::SubControl part_ = QStyle::SC_None;  // the part the gesture began on
  UINT repeatCode_ = 0;
  QPoint mouse_;
  bool dragging_ = false;
  int dragOffset_ = 0;  // from the thumb's top (or left) edge to the grip point
  int trackPosition_ = 0;
};

// A push button whose caption may use the whole face, as a Win32 button's
// does, instead of the style's wider text margins.
class PushButtonWidget final : public QPushButton {
  Q_OBJECT

 public:
  PushButtonWidget(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A group box drawn as the Win32 one: an etched frame whose top edge runs
// through the middle of the caption.
class GroupBoxWidget final : public QGroupBox {
  Q_OBJECT

 public:
  GroupBoxWidget(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The window of one CDialog while it runs.
class DialogWindow final : public QDialog {
  Q_OBJECT

 public:
  // Builds the window and its controls from dialog template `templateId`.
  // Throws resources::ResourceError when the template cannot be read.
  DialogWindow(CDialog& owner, UINT templateId, QWidget* parent);
  ~DialogWindow() override;

  CDialog& owner() const { return owner_; }
  // The controls in template order, which is also their tab and Z order.
  const std::vector<QWidget*>& controls() const { return controls_; }
  QWidget* control(int id) const;
  // Where the first TRUE-returning OnInitDialog puts the focus.
  QWidget* firstTabStop() const;

  // The client area as last painted: default painting and frames land here.
  QImage& clientImage() {
    EnsureClientImage();
    return client_;
  }
  // Points the canvas at the client image; done before every frame.
  void AttachCanvas();
  SoftwareCanvas& canvas() { return canvas_; }
  QColor background() const;
  // Default handling of a message sent to this dialog.
  std::intptr_t DefaultProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam);
  // A frame was copied into the client image at `rect`: show it.
  void FrameCopied(const QRect& rect);
  // The frame surface and paint DC draw here while a paint runs.
  bool painting() const { return painting_; }

  QMenu& systemMenu() { return systemMenu_; }
  CMenu& systemMenuObject() { return systemMenuObject_; }
  // Opens the system menu at a global position and sends the chosen command.
  void ShowSystemMenu(const QPoint& globalPos);

  // The control object bound to a widget by DDX_Control, if any.
  void Bind(QWidget* widget, CWnd* object);
  CWnd* BoundObject(QWidget* widget) const;
  // A window object for an unbound control, kept while the window lives.
  CWnd* TemporaryObject(QWidget* widget);

  void SetPendingFocus(QWidget* widget) { pendingFocus_ = widget; }
  bool ended() const { return ended_; }
  void Finish(int result);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 public slots:
  void reject() override;
  void accept() override;

 private:
  void BuildControl(const resources::DialogControl& control);
  void SendCommand(int id, UINT notifyCode, QWidget* from);
  void EnsureClientImage();

  CDialog& owner_;
  std::vector<QWidget*> controls_;
  QImage client_;
  SoftwareCanvas canvas_;
  bool painting_ = false;
  QRect paintRect_;
  QRegion framesToShow_;  // frames copied outside a paint, not yet on screen
  QRegion frameAfterPaint_;
  QMenu systemMenu_;
  CMenu systemMenuObject_;
  std::map<QWidget*, CWnd*> bound_;
  std::map<QWidget*, std::unique_ptr<CWnd>> temporaries_;
  QWidget* pendingFocus_ = nullptr;
  bool ended_ = false;
};

// The window of a dialog object, or null when it has none.
DialogWindow* WindowOf(const CWnd* wnd);

// The picture behind an icon handle.
QIcon IconOf(HICON icon);

}  // namespace qtfw
