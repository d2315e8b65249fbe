// The scroll bar widget: the dialog core's bar drawn by the style, with the
// pointer and the wheel handed to the core; and the picture's accessible.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "platform/qt/widgets.h"

#include <algorithm>
#include <cmath>

namespace qtfw {

double Now() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return static_cast<double>(clock.elapsed());
}

ScrollBarWidget::ScrollBarWidget(dlgcore::Control& control, QWidget* parent)
    : QScrollBar(control.bar.vertical() ? Qt::Vertical : Qt::Horizontal, parent),
      control_(control) {
  setFocusPolicy(Qt::NoFocus);
  setPageStep(0);  // no page size: the thumb keeps the style's smallest length
  setSingleStep(0);
  setRange(0, 0);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &ScrollBarWidget::Due);
}

QRect ScrollBarWidget::PartRect(QStyle::SubControl part) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

void ScrollBarWidget::Sync() {
  const dlgcore::ScrollBar& bar = model();
  const bool rangeChanged = minimum() != bar.minimum() || maximum() != bar.maximum();
  if (rangeChanged) setRange(bar.minimum(), bar.maximum());
  if (value() != bar.pos()) setValue(bar.pos());
  const double due = bar.NextDue();
  if (due < 0) {
    timer_.stop();
  } else {
    timer_.start(static_cast<int>(std::max(0.0, std::ceil(due - Now()))));
  }
  // Only the parts whose look changed since the last Sync are painted again:
  // the thumb where it was and where it is, and an arrow or the thumb taken
  // or let go, each with the edge the style draws around it. The rest of the
  // bar (the trough) is drawn alike whatever the position; a trough held or
  // let go, a new range or size repaints it all.
  constexpr int kEdge = 2;
  const QRect thumb = PartRect(QStyle::SC_ScrollBarSlider).adjusted(-kEdge, -kEdge, kEdge, kEdge);
  const auto partRect = [this, &thumb](dlgcore::BarPart part) {
    switch (part) {
      case dlgcore::BarPart::kLineUp:
        return PartRect(QStyle::SC_ScrollBarSubLine).adjusted(-kEdge, -kEdge, kEdge, kEdge);
      case dlgcore::BarPart::kLineDown:
        return PartRect(QStyle::SC_ScrollBarAddLine).adjusted(-kEdge, -kEdge, kEdge, kEdge);
      case dlgcore::BarPart::kThumb:
        return thumb;
      case dlgcore::BarPart::kNone:
        return QRect();
      case dlgcore::BarPart::kPageUp:
      case dlgcore::BarPart::kPageDown:
        break;
    }
    return rect();
  };
  if (!synced_ || rangeChanged) {
    update();
  } else {
    QRegion changed;
    if (thumb != shownThumb_ || bar.thumbInverted() != shownInverted_)
      changed += QRegion(thumb) + shownThumb_;
    if (bar.pressed() != shownPressed_)
      changed += QRegion(partRect(bar.pressed())) + partRect(shownPressed_);
    if (!changed.isEmpty()) update(changed);
  }
  synced_ = true;
  shownThumb_ = thumb;
  shownInverted_ = bar.thumbInverted();
  shownPressed_ = bar.pressed();
}

// The bar is painted again where Sync finds a change, never for the slider's
// own range and value, which Sync sets from the core.
void ScrollBarWidget::sliderChange(SliderChange /*change*/) {}

void ScrollBarWidget::Due() {
  // The core's scroll code may end the dialog and this widget with it.
  QPointer<ScrollBarWidget> self(this);
  model().Tick(Now());
  if (self) Sync();
}

void ScrollBarWidget::resizeEvent(QResizeEvent* event) {
  QScrollBar::resizeEvent(event);
  synced_ = false;  // the parts lie elsewhere now: the next Sync paints it all
  // The core hit-tests with the lengths the style draws the parts at.
  const bool vertical = orientation() == Qt::Vertical;
  const QRect arrow = PartRect(QStyle::SC_ScrollBarSubLine);
  const QRect thumb = PartRect(QStyle::SC_ScrollBarSlider);
  model().SetSize(width(), height(), vertical);
  model().SetPartLengths(vertical ? arrow.height() : arrow.width(),
                         vertical ? thumb.height() : thumb.width());
}

void ScrollBarWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  QPointer<ScrollBarWidget> self(this);
  const QPoint at = event->position().toPoint();
  model().PointerDown(at.x(), at.y(), Now());
  if (self) Sync();
}

void ScrollBarWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  QPointer<ScrollBarWidget> self(this);
  const QPoint at = event->position().toPoint();
  model().PointerMove(at.x(), at.y());
  if (self) Sync();
}

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  QPointer<ScrollBarWidget> self(this);
  model().PointerUp();
  if (self) Sync();
}

// A double click is two clicks to the Win32 control.
void ScrollBarWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ScrollBarWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint angle = event->angleDelta();
  QPointer<ScrollBarWidget> self(this);
  model().Wheel(angle.y() != 0 ? angle.y() : angle.x());
  if (self) Sync();
}

// The keys reach the core through the dialog window; the slider's own key
// handling is skipped.
void ScrollBarWidget::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void ScrollBarWidget::keyReleaseEvent(QKeyEvent* event) { QWidget::keyReleaseEvent(event); }

void ScrollBarWidget::paintEvent(QPaintEvent* event) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  // The pressed part as the core holds it.
  option.activeSubControls = QStyle::SC_None;
  option.state &= ~QStyle::State_Sunken;
  switch (model().pressed()) {
    case dlgcore::BarPart::kLineUp:
      option.activeSubControls = QStyle::SC_ScrollBarSubLine;
      break;
    case dlgcore::BarPart::kLineDown:
      option.activeSubControls = QStyle::SC_ScrollBarAddLine;
      break;
    case dlgcore::BarPart::kPageUp:
      option.activeSubControls = QStyle::SC_ScrollBarSubPage;
      break;
    case dlgcore::BarPart::kPageDown:
      option.activeSubControls = QStyle::SC_ScrollBarAddPage;
      break;
    case dlgcore::BarPart::kThumb:
      option.activeSubControls = QStyle::SC_ScrollBarSlider;
      break;
    case dlgcore::BarPart::kNone:
      break;
  }
  if (option.activeSubControls != QStyle::SC_None) option.state |= QStyle::State_Sunken;
  QPainter painter(this);
  style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
  (void)event;
  if (!model().thumbInverted()) return;
  // The thumb inverted, as the Win32 control shows its focus.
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
