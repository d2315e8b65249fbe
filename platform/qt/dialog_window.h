// The Qt 6 Widgets backend: a view of the dialog core. A dialog window makes
// a widget for each of the core's controls, draws what the core holds, and
// hands it the keys and the pointer; its paint draws the background and the
// frames straight into Qt's backing store.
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
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The frame's drawing surface of one dialog window. It keeps no pixels: its
// canvas is the list of drawing calls that make the canvas's content, drawn
// in order on black (a rectangle drops the calls it paints over), and a copied
// frame is that list as it stood, with the block it was copied to. The paint
// draws the frame from the list straight into Qt's backing store, so the
// frame crosses memory once on its way to the screen. A frame waits in the
// list of frames still to show until a later one covers it, or until
// something else needs the client image and it is copied in there.
class WindowCanvas final : public DrawingSurface {
 public:
  // One drawing call of the canvas, with the colours and the canvas size it
  // was made with.
  struct Call {
    bool line = false;  // a line from (a, b) to (c, d); else the rectangle a, b, c, d
    int a = 0, b = 0, c = 0, d = 0;
    uint32_t pen = 0;
    uint32_t brush = 0;
    int width = 0;  // the canvas as made, which clips the call
    int height = 0;
    QRect reach;  // the canvas pixels the call may change
  };
  // A copied frame: the canvas's calls at the copy, the client-area block
  // they were copied into, and where the canvas's origin lay.
  struct Frame {
    std::vector<Call> calls;
    QRect block;
    QPoint origin;
    // The part of the block nothing has painted over since.
    QRegion visible;
    // What the calls draw on; null: black.
    std::shared_ptr<const uint32_t[]> base;
  };

  explicit WindowCanvas(DialogWindow& window);

  Pen CreatePen(Rgb colour) override { return pens_.Create(colour); }
  void OpenWindowSurface() override {}
  void CreateCanvas(int width, int height) override;
  void SelectPen(Pen pen) override { pens_.ColourOf(pen, pen_); }
  void SelectBackgroundBrush() override { brush_ = PackRgb(kDarkGrey); }
  void DrawRectangle(int left, int top, int right, int bottom) override;
  void DrawLine(int x0, int y0, int x1, int y1) override;
  void CopyToWindow(int width, int height, int left, int top) override;
  void ReleaseCanvas() override {}
  void ReleaseWindowSurface() override {}
  void DeletePen(Pen pen) override { pens_.Delete(pen); }

  // The frames copied, not yet in the client image and not wholly painted
  // over, the oldest first.
  const std::vector<Frame>& frames() const { return frames_; }
  // Where they lie in the client area.
  QRegion framesRegion() const;
  // Draws `frame`'s pixels inside `clip` (client coordinates) with `painter`:
  // straight into the pixels of the image it paints on where it can, through
  // an image of the frame otherwise (a scaled screen, a pixmap).
  void PaintFrame(QPainter& painter, const Frame& frame, const QRect& clip) const;
  // Copies every frame still held into the client image.
  void Settle();
  // Something else is painted over `rect` (client coordinates): the frames
  // held are no longer seen there.
  void Erase(const QRect& rect);

  // More calls than this, none of them painted over, are drawn down into
  // pixels kept for the canvas; more frames than this held are copied into
  // the client image, the oldest first.
  static constexpr std::size_t kMaxCalls = 4096;
  static constexpr std::size_t kMaxFrames = 8;

 private:
  void Add(const Call& call);
  // Draws `frame` into `area`, whose pixels are canvas pixels offset by the
  // area's offset, inside `clip` (canvas coordinates).
  void Draw(const Frame& frame, const PixelArea& area, const QRect& clip) const;
  void SettleOne(const Frame& frame);

  DialogWindow& window_;
  PenTable pens_;
  uint32_t pen_ = 0;
  uint32_t brush_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<Call> calls_;
  // Made only when calls pile up that nothing paints over: the pixels they
  // are drawn into, which the calls kept after them draw on.
  std::shared_ptr<const uint32_t[]> base_;
  std::vector<Frame> frames_;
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

  // The client area as last painted, made when something needs it (a paint
  // DC's icon, the program asking): until then the dialog's pixels are its
  // background under the frames still held by the canvas.
  QImage& clientImage() {
    EnsureClientImage();
    canvas_.Settle();
    return client_;
  }
  bool hasClientImage() const { return !client_.isNull(); }
  // The client image's pixels, for a frame to be copied into.
  WindowImage ClientPixels();
  // Draws an icon into the client image, for a paint DC.
  void DrawIcon(int x, int y, const QIcon& icon);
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
  // The default painting of the background over `rect`.
  void FillBackground(const QRect& rect);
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
