// The Win32-like scroll bar: gestures become scroll codes; the thumb stays
// where the program last put it.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "platform/qt/widgets.h"

#include <algorithm>

namespace qtfw {

ScrollBarWidget::ScrollBarWidget(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  setFocusPolicy(Qt::NoFocus);
  setPageStep(0);  // no page size: the thumb keeps the style's smallest length
  setSingleStep(0);
  repeat_.setSingleShot(true);
  connect(&repeat_, &QTimer::timeout, this, &ScrollBarWidget::Repeat);
  connect(&blink_, &QTimer::timeout, this, &ScrollBarWidget::Blink);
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
  return QStyle::sliderValueFromPosition(minimum(), maximum(), at, end - start, option.upsideDown);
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
    case QStyle::SC_ScrollBarSubLine:
      repeatCode_ = SB_LINEUP;
      break;
    case QStyle::SC_ScrollBarAddLine:
      repeatCode_ = SB_LINEDOWN;
      break;
    case QStyle::SC_ScrollBarSubPage:
      repeatCode_ = SB_PAGEUP;
      break;
    case QStyle::SC_ScrollBarAddPage:
      repeatCode_ = SB_PAGEDOWN;
      break;
    case QStyle::SC_ScrollBarSlider: {
      QStyleOptionSlider option;
      initStyleOption(&option);
      const QRect thumb =
          style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
      dragOffset_ =
          orientation() == Qt::Vertical ? mouse_.y() - thumb.top() : mouse_.x() - thumb.left();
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

void ScrollBarWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // A turn the other way starts a new notch.
  if ((delta > 0 && wheelDelta_ < 0) || (delta < 0 && wheelDelta_ > 0)) wheelDelta_ = 0;
  wheelDelta_ += delta;
  while (wheelDelta_ >= kWheelNotch || wheelDelta_ <= -kWheelNotch) {
    const bool up = wheelDelta_ > 0;  // turned away from the user
    wheelDelta_ += up ? -kWheelNotch : kWheelNotch;
    Send(up ? SB_LINEUP : SB_LINEDOWN, 0);
    Send(SB_ENDSCROLL, 0);
  }
}

void ScrollBarWidget::keyPressEvent(QKeyEvent* event) {
  UINT code = 0;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      code = SB_LINEUP;
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      code = SB_LINEDOWN;
      break;
    case Qt::Key_PageUp:
      code = SB_PAGEUP;
      break;
    case Qt::Key_PageDown:
      code = SB_PAGEDOWN;
      break;
    case Qt::Key_Home:
      code = SB_TOP;
      break;
    case Qt::Key_End:
      code = SB_BOTTOM;
      break;
    default:
      // Tab, Enter, Esc and the rest go on to the dialog; the slider's own
      // key handling is skipped.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  if (std::find(keysDown_.begin(), keysDown_.end(), event->key()) == keysDown_.end()) {
    keysDown_.push_back(event->key());
  }
  Send(code, 0);
}

void ScrollBarWidget::keyReleaseEvent(QKeyEvent* event) {
  const auto held = std::find(keysDown_.begin(), keysDown_.end(), event->key());
  if (held == keysDown_.end()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  event->accept();
  // An auto-repeat comes as a release and a press; only the real release
  // ends the scroll.
  if (event->isAutoRepeat()) return;
  keysDown_.erase(held);
  Send(SB_ENDSCROLL, 0);
}

void ScrollBarWidget::focusInEvent(QFocusEvent* event) {
  QScrollBar::focusInEvent(event);
  blinkOn_ = true;
  blink_.start(kBlinkMs);
  update();
}

void ScrollBarWidget::focusOutEvent(QFocusEvent* event) {
  QScrollBar::focusOutEvent(event);
  blink_.stop();
  blinkOn_ = false;
  keysDown_.clear();
  update();
}

void ScrollBarWidget::Blink() {
  blinkOn_ = !blinkOn_;
  update(PartRect(QStyle::SC_ScrollBarSlider));
}

void ScrollBarWidget::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!blinkOn_) return;
  // The thumb inverted, as the Win32 control shows its focus.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(PartRect(QStyle::SC_ScrollBarSlider), Qt::white);
}

// The right button belongs to the bar; the menu key goes on to the dialog.
void ScrollBarWidget::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    event->ignore();
    return;
  }
  event->accept();
}

namespace {

QAccessibleInterface* PictureAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String(PictureWidget::staticMetaObject.className()) ||
      !object->isWidgetType()) {
    return nullptr;
  }
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
}

}  // namespace

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
  static const bool installed = (QAccessible::installFactory(PictureAccessible), true);
  (void)installed;
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

}  // namespace qtfw
