// A whole viewer in memory (model records, scroll bars, a window image with a
// guard band around it, the software canvas behind a checking surface) that
// takes one event at a time through the real handlers and then checks that
// the frame and the state still keep every rule the viewer lives by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/checking_surface.h"
#include "fuzz/events.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

// Every projected point lies within 400 / sqrt(11) (about 120.6) of the
// picture's centre; a line end may not come farther than this.
inline constexpr double kLineEndBound = 121.0;

// A turn multiplies by a matrix whose cosine and sine are each rounded, then
// rounds two products and a sum per coordinate: the vertex's length changes
// by at most about 4 DBL_EPSILON of itself. The allowed drift is twice that
// per turn, plus one turn's worth of margin.
double DriftBound(int64_t turns);

struct HarnessStats {
  int64_t events = 0;
  int64_t frames = 0;
  int64_t turnsSinceReset = 0;  // an upper bound: every message that may turn counts
  double largestDrift = 0.0;    // of a vertex's distance from 400
  int32_t largestEntryCount = 0;
  int32_t largestPointCount = 0;
  double farthestLineEnd = 0.0;
};

class ViewerHarness {
 public:
  // Resets the view and draws the first frame, as the dialog's start does.
  ViewerHarness();
  ~ViewerHarness();
  ViewerHarness(const ViewerHarness&) = delete;
  ViewerHarness& operator=(const ViewerHarness&) = delete;

  // Back to the state of a new harness: a zero-filled viewer reset, its first
  // frame drawn into the untouched window, the figures cleared; reuses all
  // storage. Returns a fault if that frame differs from the very first one.
  std::string Restart();

  // Runs the event through its handler, then checks; each check draws the
  // state a second time and compares. With `checkPixels` the frame goes to
  // the software canvas and into the window image, the repaint to a new
  // canvas, and the checks that look at whole images follow (the window
  // outside the square, the canvas's spare rows, the pixels of the two
  // frames). Without it the frames are drawn all the same, every call and
  // line end checked and the two frames' calls compared, but onto a surface
  // that keeps no pixels: rasterising costs far more than everything else.
  // Returns the first rule broken, or "".
  std::string Apply(const Event& event, bool checkPixels = true);

  // Compares the state, the pose (bit for bit) and the scroll bars with a
  // viewer freshly reset; with `checkPixels`, also the last frame.
  std::string CompareWithReset(bool checkPixels) const;

  const HarnessStats& stats() const { return stats_; }
  const Viewer& viewer() const { return *viewer_; }
  // For tests of the checks themselves: a way to break the state on purpose.
  Viewer& mutable_viewer() { return *viewer_; }
  // The client area (inside the guard band).
  WindowImage window() const;

  // The window image is this many pixels larger than the client area on
  // every side; the frame must never write there.
  static constexpr int kGuard = 8;
  static constexpr int kClientWidth = 600;
  static constexpr int kClientHeight = 500;

 private:
  class Bars;

  std::string Check(const Event& event, bool checkPixels);
  std::string CheckSurfaceReport(const SurfaceReport& report);
  SurfaceReport TakeReports();
  std::string CheckState() const;
  std::string CheckPose();
  std::string CheckSection();
  std::string CheckPixels();
  std::string CheckDrawnTwice(uint64_t drawing, bool checkPixels);
  bool OutsideSquareUntouched(std::string& where) const;
  static void CopySquareFrom(const uint32_t* client, int stride, std::vector<uint32_t>& out);
  void CopySquare(std::vector<uint32_t>& out) const;

  std::unique_ptr<Viewer> viewer_;
  std::unique_ptr<Bars> bars_;
  std::vector<uint32_t> storage_;      // the client area with its guard band
  std::vector<uint32_t> background_;   // what storage_ held before any frame
  std::vector<uint32_t> freshWindow_;  // where a new canvas repaints the state
  std::unique_ptr<SoftwareCanvas> canvas_;
  std::unique_ptr<CheckingSurface> surface_;      // over the canvas
  std::unique_ptr<DrawingSurface> blank_;         // keeps no pixels
  std::unique_ptr<CheckingSurface> fastSurface_;  // over the blank one

  std::unique_ptr<Viewer> reset_;      // a viewer straight after ResetView
  std::vector<uint32_t> resetSquare_;  // its first frame
  std::vector<uint32_t> square_;       // scratch for the drawn-twice check
  std::vector<uint32_t> again_;
  HarnessStats stats_;
};
