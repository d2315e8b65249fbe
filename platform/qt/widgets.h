// The controls of the Qt backend drawn and driven as the Win32 controls they
// stand for: the scroll bar, the push button and the group box.
#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTimer>

#include <functional>

#include "platform/core/dialog.h"
#include "platform/framework.h"

namespace qtfw {

// A scroll bar that shows the dialog core's bar and hands it the pointer and
// the wheel: the core turns each gesture into scroll codes and keeps the
// position, the pressed part, the repeats and the blink; the widget draws it
// with the style, at the part lengths the style gives (which it tells the
// core), and wakes the core when a repeat or a blink falls due. Its keys go
// to the core through the dialog window, as the dialog manager's do.
class ScrollBarWidget final : public QScrollBar {
  Q_OBJECT

 public:
  ScrollBarWidget(dlgcore::Control& control, QWidget* parent);
  dlgcore::ScrollBar& model() const { return control_.bar; }
  // Shows the core's range, position, pressed part and blink, and sets the
  // timer for what falls due next.
  void Sync();
  // Where a part of the bar (an arrow, the thumb, the trough) lies now.
  QRect PartRect(QStyle::SubControl part) const;
  // Whether the thumb is drawn inverted now (it blinks while focused).
  bool thumbInverted() const { return model().thumbInverted(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  void Due();

  dlgcore::Control& control_;
  QTimer timer_;
  // The look as of the last Sync: what a later one compares with.
  bool synced_ = false;
  QRect shownThumb_;
  bool shownInverted_ = false;
  dlgcore::BarPart shownPressed_ = dlgcore::BarPart::kNone;
};

// The steady clock the Qt backend hands the dialog core, in milliseconds.
double Now();

// The lines a Win32 static control shows `text` in, `width` pixels wide:
// broken at line feeds, and at spaces only (never after "/" or "-"), each
// line as long as fits; the spaces at a break are dropped, and a word longer
// than a line is broken where it overflows. `measure` gives a text's width.
QStringList WrapStaticText(const QString& text, int width,
                           const std::function<int(const QString&)>& measure);

// The square the frames are copied into, seen by assistive technologies as
// one image named after the window. It draws nothing itself and lets the
// mouse through to the dialog.
class PictureWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit PictureWidget(QWidget* parent);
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

}  // namespace qtfw
