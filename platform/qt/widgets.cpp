// Painting of the push button and the group box as their Win32 controls look.
#include "platform/qt/widgets.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace qtfw {

void PushButtonWidget::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  QRect face = rect().adjusted(1, 1, -1, -1);
  if (isDown()) face.translate(1, 1);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void GroupBoxWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The caption sits two pixels down, so that an accent over a capital (Ó)
  // stays inside the control, as the dialog font's internal leading keeps it.
  const QFontMetrics metrics(font());
  const int top = 2 + metrics.height() / 2;
  const QRect frame(0, top, width() - 2, height() - top - 2);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(frame);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.translated(1, 1));
  if (title().isEmpty()) return;
  const int textWidth = metrics.horizontalAdvance(title());
  const QRect textRect(8, 2, textWidth + 4, metrics.height());
  painter.fillRect(textRect, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, title());
}

}  // namespace qtfw
