// The frame's drawing surface on Windows: real GDI pens, a memory DC with a
// compatible bitmap, and the copy into the dialog's client area.
#pragma once

#include <windows.h>

#include "viewer/drawing_surface.h"

class GdiSurface final : public DrawingSurface {
 public:
  // Draws into the client area of `window`; the window is not owned.
  explicit GdiSurface(HWND window) : window_(window) {}
  ~GdiSurface() override;

  Pen CreatePen(Rgb colour) override;
  void OpenWindowSurface() override;
  void CreateCanvas(int width, int height) override;
  void SelectPen(Pen pen) override;
  void SelectBackgroundBrush() override;
  void DrawRectangle(int left, int top, int right, int bottom) override;
  void DrawLine(int x0, int y0, int x1, int y1) override;
  void CopyToWindow(int width, int height, int left, int top) override;
  void ReleaseCanvas() override;
  void ReleaseWindowSurface() override;
  void DeletePen(Pen pen) override;

 private:
  static constexpr int kPenCapacity = 8;

  HWND window_;
  HDC windowDc_ = nullptr;
  HDC canvasDc_ = nullptr;
  HBITMAP canvasBitmap_ = nullptr;
  HGDIOBJ keptBitmap_ = nullptr;
  HPEN pens_[kPenCapacity] = {};
};
