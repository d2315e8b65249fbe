// QPainter on a QImage, antialiasing off, one-pixel cosmetic pens.
#include "bench/qpainter_surface.h"

#include "viewer/frame.h"

// Draws a frame into an off-screen image, then copies its top-left part into the window image.
// CreateCanvas must come before the drawing calls, since it opens the painter they share;
// CopyToWindow or ReleaseCanvas closes it. Pens are indices into a small fixed table. The window
// is held by reference and must outlive the surface.
QPainterSurface::QPainterSurface(QImage& window)
    : window_(window), canvas_(kCanvasSize, kCanvasSize, QImage::Format_RGB32) {}

DrawingSurface::Pen QPainterSurface::CreatePen(Rgb colour) {
  for (int i = 0; i < kPenCapacity; ++i) {
    if (!penInUse_[i]) {
      penInUse_[i] = true;
      pens_[i] = QPen(QColor(colour.r, colour.g, colour.b), 1, Qt::SolidLine, Qt::FlatCap);
      return i;
    }
  }
  // With all slots taken the result is -1, which SelectPen and DeletePen ignore.
  return -1;
}

void QPainterSurface::DeletePen(Pen pen) {
  if (pen >= 0 && pen < kPenCapacity) penInUse_[pen] = false;
}

// The size arguments are ignored, and the previous frame's pixels stay until drawn over.
void QPainterSurface::CreateCanvas(int, int) {
  painter_.begin(&canvas_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void QPainterSurface::SelectPen(Pen pen) {
  if (pen >= 0 && pen < kPenCapacity && penInUse_[pen]) painter_.setPen(pens_[pen]);
}

void QPainterSurface::SelectBackgroundBrush() {
  painter_.setBrush(QColor(kDarkGrey.r, kDarkGrey.g, kDarkGrey.b));
}

// Right and bottom are exclusive: left 0 and right 10 give a width of 9, outlined over columns 0
// to 9.
void QPainterSurface::DrawRectangle(int left, int top, int right, int bottom) {
  // A QRect outline with a one-pixel pen covers width + 1 columns.
  painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QPainterSurface::DrawLine(int x0, int y0, int x1, int y1) {
  painter_.drawLine(x0, y0, x1, y1);
}

void QPainterSurface::CopyToWindow(int width, int height, int left, int top) {
  // The canvas's painter is done by now; ending it flushes before the read.
  if (painter_.isActive()) painter_.end();
  QPainter window(&window_);
  window.setCompositionMode(QPainter::CompositionMode_Source);
  window.drawImage(QPoint(left, top), canvas_, QRect(0, 0, width, height));
}

void QPainterSurface::ReleaseCanvas() {
  if (painter_.isActive()) painter_.end();
}
