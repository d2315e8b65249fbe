// GDI implementation of the frame's eight drawing operations. Results of the
// GDI calls are not checked: a failed object makes the later calls no-ops, and
// the frame carries on to its release steps as it would with valid handles.
#include <windows.h>

#include "platform/win32/gdi_surface.h"

GdiSurface::~GdiSurface() {
  // RenderFrame releases everything it makes; this only guards an aborted frame.
  if (canvasDc_ != nullptr) ReleaseCanvas();
  if (windowDc_ != nullptr) ReleaseWindowSurface();
  for (HPEN& pen : pens_) {
    if (pen != nullptr) DeleteObject(pen);
    pen = nullptr;
  }
}

DrawingSurface::Pen GdiSurface::CreatePen(Rgb colour) {
  for (int i = 0; i < kPenCapacity; ++i) {
    if (pens_[i] == nullptr) {
      pens_[i] = ::CreatePen(PS_SOLID, 1, RGB(colour.r, colour.g, colour.b));
      return i;
    }
  }
  return -1;
}

void GdiSurface::DeletePen(Pen pen) {
  if (pen < 0 || pen >= kPenCapacity || pens_[pen] == nullptr) return;
  DeleteObject(pens_[pen]);
  pens_[pen] = nullptr;
}

void GdiSurface::OpenWindowSurface() { windowDc_ = GetDC(window_); }

void GdiSurface::CreateCanvas(int width, int height) {
  canvasDc_ = CreateCompatibleDC(windowDc_);
  canvasBitmap_ = CreateCompatibleBitmap(windowDc_, width, height);
  keptBitmap_ = SelectObject(canvasDc_, canvasBitmap_);
}

void GdiSurface::SelectPen(Pen pen) {
  if (pen < 0 || pen >= kPenCapacity || pens_[pen] == nullptr) return;
  SelectObject(canvasDc_, pens_[pen]);
}

void GdiSurface::SelectBackgroundBrush() { SelectObject(canvasDc_, GetStockObject(DKGRAY_BRUSH)); }

void GdiSurface::DrawRectangle(int left, int top, int right, int bottom) {
  Rectangle(canvasDc_, left, top, right, bottom);
}

void GdiSurface::DrawLine(int x0, int y0, int x1, int y1) {
  MoveToEx(canvasDc_, x0, y0, nullptr);
  LineTo(canvasDc_, x1, y1);
}

void GdiSurface::CopyToWindow(int width, int height, int left, int top) {
  BitBlt(windowDc_, left, top, width, height, canvasDc_, 0, 0, SRCCOPY);
}

void GdiSurface::ReleaseCanvas() {
  SelectObject(canvasDc_, keptBitmap_);
  DeleteObject(canvasBitmap_);
  // The pen selected last goes with the canvas; it is deleted after it.
  DeleteDC(canvasDc_);
  canvasDc_ = nullptr;
  canvasBitmap_ = nullptr;
  keptBitmap_ = nullptr;
}

void GdiSurface::ReleaseWindowSurface() {
  ReleaseDC(window_, windowDc_);
  windowDc_ = nullptr;
}
