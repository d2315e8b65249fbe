// The drawing operations a frame needs from the window: pens, an off-screen
// canvas, a filled rectangle, lines, the copy into the window, and release.
#pragma once

#include <cstdint>

struct Rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kDarkGrey{64, 64, 64};  // the platform's stock dark grey brush

// Every call happens inside one frame, in the order RenderFrame gives.
class DrawingSurface {
 public:
  using Pen = int;

  virtual ~DrawingSurface() = default;
  // A solid pen, one pixel wide.
  virtual Pen CreatePen(Rgb colour) = 0;
  // Takes the window's client-area surface, origin at its top-left corner.
  virtual void OpenWindowSurface() = 0;
  // Makes the off-screen canvas with its own bitmap of width x height pixels.
  virtual void CreateCanvas(int width, int height) = 0;
  virtual void SelectPen(Pen pen) = 0;
  // Makes the dark grey stock brush the canvas's fill.
  virtual void SelectBackgroundBrush() = 0;
  // Outline with the pen and fill with the brush; right and bottom excluded.
  virtual void DrawRectangle(int left, int top, int right, int bottom) = 0;
  // The start pixel is drawn, the end pixel is not.
  virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;
  // Copies the canvas block (0, 0)-(width, height) to the window at (left, top).
  virtual void CopyToWindow(int width, int height, int left, int top) = 0;
  // Selects the kept bitmap back, deletes the canvas's bitmap and the canvas.
  virtual void ReleaseCanvas() = 0;
  virtual void ReleaseWindowSurface() = 0;
  virtual void DeletePen(Pen pen) = 0;
};
