// The Qt 6 Widgets backend: a view of the dialog core. A dialog window makes
// a widget for each of the core's controls, draws what the core holds, and
// hands it the keys and the pointer; the client image painting lands in.
//
// Where it differs from Win32, and why:
//  - The window manager draws the frame and the caption; the program's own
//    window is a normal top-level window, its boxes are modal dialogs
//    transient for it, of a fixed size, whose hints ask for a caption and a
//    close button only. A window manager that honours the Motif hints leaves
//    out the minimise and maximise buttons; openbox draws both on every
//    dialog whatever the hints say, and only the fixed size keeps it from
//    maximising one.
//  - The system menu is a popup of ours: the Menu key and Shift+F10 open it,
//    as Alt+Space does, since Linux desktops keep Alt+Space for their own
//    window menu; a right click in the dialog's free area opens it too.
//  - The scroll bars are drawn by the style (Fusion), at its part lengths,
//    which the core hit-tests with; the wheel over a bar turns it as Win32
//    turns the bar under the pointer.
//  - Losing the window's activation ends the bars' gestures, as Win32 ends a
//    capture when another window takes the input (WM_CANCELMODE).
//  - Static text is wrapped by the Win32 rule (WrapStaticText), not by the
//    toolkit's, and shown in Liberation Sans at the dialog font's size.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegion>

#include <vector>

#include "platform/core/dialog.h"
#include "platform/framework.h"
#include "platform/resources/resource_file.h"
#include "viewer/software_canvas.h"

namespace qtfw {

// The resources of the program, parsed once from the embedded .res image.
const resources::ResourceFile& Resources();
// The font of every dialog.
QFont DialogFont();

// Names of the properties every control widget carries.
inline constexpr const char* kControlIdProperty = "controlId";
inline constexpr const char* kControlClassProperty = "controlClass";
inline constexpr const char* kSourceTextProperty = "sourceText";
inline constexpr const char* kHandleProperty = "hwnd";

// A control's text as the program set it (a window's caption for a dialog).
QString TextOf(const QWidget* widget);

// Texts of the resources and of the program.
QString FromNarrow(const char* text);
QString FromUtf16(const std::u16string& text);
// Shows `text` in a static control, keeping it as the program set it.
void SetStaticText(QLabel* label, const QString& text);

class DialogWindow;

// The frame's drawing surface of one dialog window: two software canvases
// taken in turns. A copied frame stays in its canvas, and the paint shows it
// from there; it is copied into the client image only when something else
// needs that image, or when the next frame does not cover it. So a frame
// crosses memory once on its way to the screen, not twice.
class WindowCanvas final : public DrawingSurface {
 public:
  explicit WindowCanvas(DialogWindow& window);

  Pen CreatePen(Rgb colour) override;
  void OpenWindowSurface() override;
  void CreateCanvas(int width, int height) override;
  void SelectPen(Pen pen) override;
  void SelectBackgroundBrush() override;
  void DrawRectangle(int left, int top, int right, int bottom) override;
  void DrawLine(int x0, int y0, int x1, int y1) override;
  void CopyToWindow(int width, int height, int left, int top) override;
  void ReleaseCanvas() override {}
  void ReleaseWindowSurface() override {}
  void DeletePen(Pen pen) override;

  // The part of the client area whose pixels are still only in a canvas.
  QRect pendingRect() const { return pending_ >= 0 ? pendingRect_ : QRect(); }
  // Those pixels, as an image placed in client coordinates at pendingOrigin().
  QImage pendingImage() const;
  QPoint pendingOrigin() const { return QPoint(pendingLeft_, pendingTop_); }
  // Copies the frame still held in a canvas into the client image.
  void Settle();
  // Forgets it (the client image it would land in was made anew).
  void Drop() { pending_ = -1; }

 private:
  DialogWindow& window_;
  SoftwareCanvas canvases_[2];
  int size_[2][2] = {};  // each canvas's width and height as made
  int current_ = 0;
  int pending_ = -1;  // the canvas whose copy has not reached the client image
  QRect pendingRect_;
  int pendingWidth_ = 0;
  int pendingHeight_ = 0;
  int pendingLeft_ = 0;
  int pendingTop_ = 0;
};

// The window of one CDialog while it runs.
class DialogWindow final : public QDialog, public dlgcore::View {
  Q_OBJECT

 public:
  // Builds the dialog of template `templateId` in the core and its widgets.
  // Throws resources::ResourceError when the template cannot be read.
  DialogWindow(CDialog& owner, UINT templateId, QWidget* parent);
  ~DialogWindow() override;

  CDialog& owner() const { return owner_; }
  dlgcore::Dialog& core() { return core_; }
  const dlgcore::Dialog& core() const { return core_; }
  // The controls' widgets in template order, which is also their tab and Z order.
  const std::vector<QWidget*>& controls() const { return controls_; }
  QWidget* control(int id) const;
  // The widget of the core's focus, where a TRUE-returning OnInitDialog puts it.
  QWidget* firstTabStop() const;
  // The top-level window the program runs in (it has no owner): a normal
  // application window, not modal, with a task-bar entry.
  bool isMainWindow() const { return parentWidget() == nullptr; }
  // Frames copied into the client image since the window was made.
  int framesCopied() const { return framesCopied_; }

  // The client area as last painted: default painting and frames land here.
  QImage& clientImage() {
    EnsureClientImage();
    canvas_.Settle();
    return client_;
  }
  // The client image's pixels, for a canvas to copy into.
  WindowImage ClientPixels();
  QRect clientRect() {
    EnsureClientImage();
    return client_.rect();
  }
  WindowCanvas& canvas() { return canvas_; }
  QColor background() const;
  // Default handling of a message sent to this dialog.
  std::intptr_t DefaultProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam);
  // A frame was copied into the client image at `rect`: show it.
  void FrameCopied(const QRect& rect);
  // The frame surface and paint DC draw here while a paint runs.
  bool painting() const { return painting_; }

  // Opens the system menu at a global position and sends the chosen command.
  void ShowSystemMenu(const QPoint& globalPos);
  // Something else takes the input: the bars' gestures end.
  void CancelMode();

  // dlgcore::View
  void TextChanged(dlgcore::Control* control) override;
  void BarChanged(dlgcore::Control& bar) override;

  void SetPendingFocus(QWidget* widget) { pendingFocus_ = widget; }
  bool ended() const { return ended_; }
  void Finish(int result);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void reject() override;
  void accept() override;

 private:
  QWidget* MakeWidget(dlgcore::Control& control);
  // A key for the core; false when it is none of the dialog's.
  bool HandleKey(QKeyEvent* event, bool down);
  // The widget focus where the core put it, and the bars that changed.
  void ShowFocus(dlgcore::Control* before);
  void SendCommand(int id, UINT notifyCode, HWND from);
  void EnsureClientImage();
  void ShowImages();

  CDialog& owner_;
  dlgcore::Dialog core_;
  std::vector<QWidget*> controls_;
  QWidget* picture_ = nullptr;  // where frames land, for accessibility
  int framesCopied_ = 0;
  QImage client_;
  WindowCanvas canvas_;
  bool painting_ = false;
  QRect paintRect_;
  QRegion framesToShow_;  // frames copied outside a paint, not yet on screen
  QRegion frameAfterPaint_;
  QPointer<QMenu> systemMenu_;  // while open
  QWidget* pendingFocus_ = nullptr;
  bool ended_ = false;
};

}  // namespace qtfw
