// The frame's drawing operations on Qt's own QPainter: what a Qt programmer
// would draw with instead of the software canvas. A yardstick, not a product.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>

#include "viewer/drawing_surface.h"

class QPainterSurface final : public DrawingSurface {
 public:
  // Paints into a kCanvasSize square image and copies it into `window`.
  explicit QPainterSurface(QImage& window);

  const QImage& canvas() const { return canvas_; }

  Pen CreatePen(Rgb colour) override;
  void OpenWindowSurface() override {}
  void CreateCanvas(int width, int height) override;
  void SelectPen(Pen pen) override;
  void SelectBackgroundBrush() override;
  void DrawRectangle(int left, int top, int right, int bottom) override;
  void DrawLine(int x0, int y0, int x1, int y1) override;
  void CopyToWindow(int width, int height, int left, int top) override;
  void ReleaseCanvas() override;
  void ReleaseWindowSurface() override {}
  void DeletePen(Pen pen) override;

 private:
  static constexpr int kPenCapacity = 8;

  QImage& window_;
  QImage canvas_;
  QPainter painter_;
  QPen pens_[kPenCapacity];
  bool penInUse_[kPenCapacity] = {};
};
