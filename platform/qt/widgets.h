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
#include <vector>

#include "platform/framework.h"

namespace qtfw {

// A vertical scroll bar that behaves as the Win32 control: it reports each
// gesture as scroll codes and moves only when its position is set. An arrow
// sends SB_LINEUP/SB_LINEDOWN, repeated while held over it; the trough sends
// SB_PAGEUP/SB_PAGEDOWN, repeated likewise; a thumb drag sends SB_THUMBTRACK
// for each new position and SB_THUMBPOSITION at the release. Every gesture
// ends with SB_ENDSCROLL.
// With the focus (the dialog manager's arrows give it; Tab and clicks never
// do) it takes the keys of the Win32 control: Up and Left SB_LINEUP, Down and
// Right SB_LINEDOWN, Page Up SB_PAGEUP, Page Down SB_PAGEDOWN, Home SB_TOP,
// End SB_BOTTOM, again at each auto-repeat, and SB_ENDSCROLL when the key is
// released; its thumb blinks meanwhile. The wheel over it sends SB_LINEUP or
// SB_LINEDOWN and SB_ENDSCROLL for every notch (120 of angle delta, however
// finely the device delivers it).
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
  // Win32's caret blink time, which the thumb of a focused bar blinks at.
  static constexpr int kBlinkMs = 530;
  static constexpr int kWheelNotch = 120;
  // Whether the thumb is drawn inverted now (it blinks while focused).
  bool thumbInverted() const { return blinkOn_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QStyle::SubControl HitTest(const QPoint& point) const;
  int PositionAt(const QPoint& point) const;
  void Send(UINT code, int position);
  void Repeat();
  void Blink();

  Sink sink_;
  QTimer repeat_;
  QStyle::SubControl part_ = QStyle::SC_None;  // the part the gesture began on
  UINT repeatCode_ = 0;
  QPoint mouse_;
  bool dragging_ = false;
  int dragOffset_ = 0;  // from the thumb's top (or left) edge to the grip point
  int trackPosition_ = 0;
  QTimer blink_;
  bool blinkOn_ = false;
  int wheelDelta_ = 0;         // angle delta not yet sent as a notch
  std::vector<int> keysDown_;  // keys whose press sent a code, until released
};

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
