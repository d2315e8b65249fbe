// Painting of the push button and the group box as their Win32 controls look.
#include "platform/qt/widgets.h"

#include <QPaintEvent>
#include <QPainter>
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
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void GroupBoxWidget::paintEvent(QPaintEvent* event) {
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
  // The caption only when the paint reaches its line, with room for any ink
  // beyond its box (a bar inside repaints the box beneath it, below that line).
  const QRect captionLine(0, 0, width(), 2 + metrics.height() + 2);
  if (title().isEmpty() || !event->region().intersects(captionLine)) return;
  const int textWidth = metrics.horizontalAdvance(title());
  const QRect textRect(8, 2, textWidth + 4, metrics.height());
  painter.fillRect(textRect, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, title());
}

QStringList WrapStaticText(const QString& text, int width,
                           const std::function<int(const QString&)>& measure) {
  QStringList lines;
  for (const QString& paragraph : QString(text).remove(QChar(u'\r')).split(QChar(u'\n'))) {
    QString line;
    bool hasWord = false;
    qsizetype at = 0;
    while (at < paragraph.size()) {
      qsizetype wordStart = at;
      while (wordStart < paragraph.size() && paragraph[wordStart] == u' ') ++wordStart;
      qsizetype wordEnd = wordStart;
      while (wordEnd < paragraph.size() && paragraph[wordEnd] != u' ') ++wordEnd;
      const QString spaces = paragraph.mid(at, wordStart - at);
      QString word = paragraph.mid(wordStart, wordEnd - wordStart);
      at = wordEnd;
      if (word.isEmpty()) {
        line += spaces;  // spaces that end the paragraph stay on its line
        break;
      }
      if (measure(line + spaces + word) <= width) {
        line += spaces + word;
        hasWord = true;
        continue;
      }
      if (hasWord) {
        lines << line;  // the spaces at the break go
        line.clear();
      } else {
        line += spaces;  // a paragraph's indent stays
      }
      // The word on a line of its own, broken where it overflows.
      while (measure(line + word) > width) {
        qsizetype fits = 0;
        while (fits < word.size() && measure(line + word.left(fits + 1)) <= width) ++fits;
        if (fits == 0 && line.isEmpty()) fits = 1;  // at least one letter a line
        if (fits >= word.size()) break;             // that letter alone is wider than the line
        lines << line + word.left(fits);
        line.clear();
        word = word.mid(fits);
      }
      line += word;
      hasWord = true;
    }
    lines << line;
  }
  return lines;
}

}  // namespace qtfw
