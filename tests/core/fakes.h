// Recording stand-ins for the window: scroll bars and a drawing surface that
// log every call in order.
#pragma once

#include <string>
#include <vector>

#include "viewer/drawing_surface.h"
#include "viewer/frame.h"
#include "viewer/view_state.h"

struct BarCall {
  std::string what;  // "range" or "pos"
  int id;
  // The minimum of a range, or the position itself for "pos".
  int a;
  int b;  // the maximum of a range; 0 for a position

  // Compares all four members, so two vectors of calls are equal only with the same calls in the
  // same order.
  friend bool operator==(const BarCall&, const BarCall&) = default;
};

class RecordingBars final : public ScrollBars {
 public:
  void SetScrollRange(int id, int32_t minimum, int32_t maximum) override {
    calls.push_back({"range", id, minimum, maximum});
  }
  void SetScrollPos(int id, int32_t position) override {
    calls.push_back({"pos", id, position, 0});
  }

  std::vector<BarCall> calls;
};

struct Line {
  int x0, y0, x1, y1;
  // An index into RecordingSurface::colours, through which LinesOf finds the line's colour.
  int pen;

  friend bool operator==(const Line&, const Line&) = default;
};

class RecordingSurface final : public DrawingSurface {
 public:
  // What a pen of this colour draws in a frame, as the log names it.
  static std::string RoleOf(Rgb colour) {
    return colour == kSectionColour      ? "section"
           : colour == kProjectionColour ? "projection"
                                         : "other colour";
  }
  Pen CreatePen(Rgb colour) override {
    log.push_back("pen " + RoleOf(colour));
    colours.push_back(colour);
    // The pen's handle is its index in colours: the first pen is 0, the second 1.
    return static_cast<Pen>(colours.size()) - 1;
  }
  void OpenWindowSurface() override { log.push_back("open window"); }
  void CreateCanvas(int width, int height) override {
    log.push_back("canvas " + std::to_string(width) + "x" + std::to_string(height));
  }
  void SelectPen(Pen pen) override {
    current = pen;
    // Reads colours without a range check, so the pen must have come from CreatePen.
    log.push_back("select " + RoleOf(colours[pen]));
  }
  void SelectBackgroundBrush() override { log.push_back("select brush"); }
  void DrawRectangle(int l, int t, int r, int b) override {
    log.push_back("rectangle " + std::to_string(l) + "," + std::to_string(t) + "," +
                  std::to_string(r) + "," + std::to_string(b));
  }
  void DrawLine(int x0, int y0, int x1, int y1) override {
    // The line takes the pen selected last, so a pen must be selected before the first line.
    lines.push_back({x0, y0, x1, y1, current});
    // A run of lines makes one log entry, so 32 edges show as a single "lines". Any other
    // operation ends the run.
    if (log.empty() || log.back() != "lines") log.push_back("lines");
  }
  void CopyToWindow(int w, int h, int l, int t) override {
    log.push_back("copy " + std::to_string(w) + "x" + std::to_string(h) + " to " +
                  std::to_string(l) + "," + std::to_string(t));
  }
  void ReleaseCanvas() override { log.push_back("release canvas"); }
  void ReleaseWindowSurface() override { log.push_back("release window"); }
  // Only logs. The colour stays in its place, so handles keep their meaning and LinesOf works
  // after the frame has ended.
  void DeletePen(Pen pen) override {
    log.push_back("delete " + RoleOf(colours[pen]));
  }

  // Replaces what out held with the lines of one colour, in drawing order, and returns false when
  // there are none.
  bool LinesOf(Rgb colour, std::vector<Line>& out) const {
    out.clear();
    for (const Line& line : lines) {
      if (colours[line.pen] == colour) out.push_back(line);
    }
    return !out.empty();
  }

  std::vector<std::string> log;
  std::vector<Rgb> colours;
  std::vector<Line> lines;
  // No pen is selected yet.
  Pen current = -1;
};
