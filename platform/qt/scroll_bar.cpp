// The Win32-like scroll bar: gestures become scroll codes; the thumb stays
// where the program last put it.
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "platform/qt/widgets.h"

namespace qtfw {

ScrollBarWidget::ScrollBarWidget(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  setFocusPolicy(Qt::NoFocus);
  setPageStep(0);  // no page size: the thumb keeps the style's smallest length
  setSingleStep(0);
  repeat_.setSingleShot(true);
  connect(&repeat_, &QTimer::timeout, this, &ScrollBarWidget::Repeat);
}

QStyle::SubControl ScrollBarWidget::HitTest(const QPoint& point) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
}

QRect ScrollBarWidget::PartRect(QStyle::SubControl part) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

int ScrollBarWidget::PositionAt(const QPoint& point) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove =
      style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
  const QRect thumb =
      style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  const bool vertical = orientation() == Qt::Vertical;
  const int length = vertical ? thumb.height() : thumb.width();
  const int start = vertical ? groove.top() : groove.left();
  const int end = (vertical ? groove.bottom() : groove.right()) - length + 1;
  const int at = (vertical ? point.y() : point.x()) - dragOffset_ - start;
  return QStyle::sliderValueFromPosition(minimum(), maximum(), at, end - start,
                                         option.upsideDown);
}

void ScrollBarWidget::Send(UINT code, int position) {
  if (sink_) sink_(code, position);
}

void ScrollBarWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || part_ != QStyle::SC_None) return;
  mouse_ = event->position().toPoint();
  part_ = HitTest(mouse_);
  switch (part_) {
    case QStyle::SC_ScrollBarSubLine: repeatCode_ = SB_LINEUP; break;
    case QStyle::SC_ScrollBarAddLine: repeatCode_ = SB_LINEDOWN; break;
    case QStyle::SC_ScrollBarSubPage: repeatCode_ = SB_PAGEUP; break;
    case QStyle::SC_ScrollBarAddPage: repeatCode_ = SB_PAGEDOWN; break;
    case QStyle::SC_ScrollBarSlider: {
      QStyleOptionSlider option;
      initStyleOption(&option);
      const QRect thumb =
          style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
      dragOffset_ = orientation() == Qt::Vertical ? mouse_.y() - thumb.top() : mouse_.x() - thumb.left();
      dragging_ = true;
      trackPosition_ = value();
      return;
    }
    default:
      part_ = QStyle::SC_None;
      return;
  }
  Send(repeatCode_, 0);
  if (part_ != QStyle::SC_None) repeat_.start(kFirstRepeatMs);
}

void ScrollBarWidget::Repeat() {
  if (part_ == QStyle::SC_None || dragging_) return;
  // Like the Win32 control, the repeat pauses while the mouse is off the part.
  if (HitTest(mouse_) == part_) Send(repeatCode_, 0);
  if (part_ != QStyle::SC_None) repeat_.start(kRepeatMs);
}

void ScrollBarWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (part_ == QStyle::SC_None) return;
  mouse_ = event->position().toPoint();
  if (!dragging_) return;
  const int position = PositionAt(mouse_);
  if (position != trackPosition_) {
    trackPosition_ = position;
    Send(SB_THUMBTRACK, position);
  }
}

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || part_ == QStyle::SC_None) return;
  repeat_.stop();
  const bool dragged = dragging_;
  part_ = QStyle::SC_None;
  dragging_ = false;
  if (dragged) Send(SB_THUMBPOSITION, trackPosition_);
  Send(SB_ENDSCROLL, 0);
}

// A double click is two clicks to the Win32 control.
void ScrollBarWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ScrollBarWidget::wheelEvent(QWheelEvent* event) { event->ignore(); }
// Keys never move the bar: it takes no focus, and the slider's own key
// handling is skipped.
void ScrollBarWidget::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void ScrollBarWidget::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace qtfw
