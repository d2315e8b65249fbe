// A drawing surface that passes every call on to another one and checks, on
// the way, what the frame asks of it: the order of the calls, the pens, the
// canvas and copy extents, and where every line starts and ends.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/drawing_surface.h"

// What the frames since the last TakeReport asked for.
struct SurfaceReport {
  int frames = 0;  // completed frames: window surface released
  int lines = 0;
  // Largest distance from the picture's centre to the nearest point of the
  // pixel cell that holds a line end; the projected point itself lies in that
  // cell, so this never exceeds the point's own distance.
  double farthestLineEnd = 0.0;
  // A hash of every call of the last frame with its arguments, pens by their
  // colour: two frames with the same hash ask for the same pixels.
  uint64_t drawing = 0;
  std::string fault;  // the first thing that broke the rules; empty if none
};

class CheckingSurface final : public DrawingSurface {
 public:
  explicit CheckingSurface(DrawingSurface& inner) : inner_(inner) {}

  // The report so far; starts a new one.
  SurfaceReport TakeReport();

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
  static constexpr int kMaxPens = 8;

  void Fault(const std::string& what);
  void Expect(bool condition, const char* what);
  void CheckLineEnd(int x, int y);
  void Mix(uint64_t value);

  DrawingSurface& inner_;
  SurfaceReport report_;
  bool windowOpen_ = false;
  bool canvasOpen_ = false;
  bool livePen_[kMaxPens] = {};
  Rgb penColour_[kMaxPens] = {};
  uint64_t drawing_ = 0;
  int livePens_ = 0;
};
