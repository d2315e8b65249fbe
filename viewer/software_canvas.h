// A drawing surface in memory with the pixel rules of a one-pixel GDI pen, so
// that a frame has the same pixels on every host and under Windows.
#pragma once

#include <cstdint>
#include <memory>

#include "viewer/drawing_surface.h"
#include "viewer/frame.h"

// 0xFFRRGGBB, the layout of QImage::Format_RGB32.
constexpr uint32_t PackRgb(Rgb colour) {
  return 0xFF000000u | (uint32_t{colour.r} << 16) | (uint32_t{colour.g} << 8) | colour.b;
}

// A client-area image the frame is copied into; not owned.
struct WindowImage {
  uint32_t* pixels;
  int width;
  int height;
  int stride;  // pixels from one row to the next
};

// Where the pixel rules draw: canvas pixel (x, y), when it lies inside the
// clip (canvas coordinates, right and bottom excluded), is
// pixels[(y + offsetY) * stride + x + offsetX]. The caller keeps every pixel
// of the clip inside the buffer.
struct PixelArea {
  uint32_t* pixels;
  int stride;
  int offsetX;
  int offsetY;
  int clipLeft;
  int clipTop;
  int clipRight;
  int clipBottom;
};

// The canvas's rectangle (pen outline, brush inside, right and bottom
// excluded) and line (start pixel drawn, end pixel not), on any pixel area.
void FillRectangle(const PixelArea& area, int left, int top, int right, int bottom, uint32_t pen,
                   uint32_t brush);
void StrokeLine(const PixelArea& area, int x0, int y0, int x1, int y1, uint32_t pen);

// The pens of one drawing surface: a few solid colours, by number.
class PenTable {
 public:
  static constexpr int kCapacity = 8;

  // -1 when every place is taken.
  DrawingSurface::Pen Create(Rgb colour);
  void Delete(DrawingSurface::Pen pen);
  // The pen's colour in `colour`; false (and `colour` untouched) for no pen.
  bool ColourOf(DrawingSurface::Pen pen, uint32_t& colour) const;

 private:
  uint32_t colours_[kCapacity] = {};
  bool inUse_[kCapacity] = {};
};

// A backend may derive from it to learn when a frame opens the window surface
// and where a frame was copied.
class SoftwareCanvas : public DrawingSurface {
 public:
  // All storage is made here, none per frame.
  explicit SoftwareCanvas(WindowImage window);

  void SetWindow(WindowImage window) { window_ = window; }
  const uint32_t* canvas() const { return canvas_.get(); }  // kCanvasSize x kCanvasSize

  Pen CreatePen(Rgb colour) override;
  void OpenWindowSurface() override {}
  void CreateCanvas(int width, int height) override;
  void SelectPen(Pen pen) override;
  void SelectBackgroundBrush() override;
  void DrawRectangle(int left, int top, int right, int bottom) override;
  void DrawLine(int x0, int y0, int x1, int y1) override;
  void CopyToWindow(int width, int height, int left, int top) override;
  void ReleaseCanvas() override {}
  void ReleaseWindowSurface() override {}
  void DeletePen(Pen pen) override;

 private:
  PixelArea Area() const {
    return PixelArea{canvas_.get(), kCanvasSize, 0, 0, 0, 0, width_, height_};
  }

  WindowImage window_;
  std::unique_ptr<uint32_t[]> canvas_;
  int width_ = 0;
  int height_ = 0;
  PenTable pens_;
  uint32_t pen_ = 0;
  uint32_t brush_ = 0;
};
