// The frame as a list of segments and as SVG: RenderFrame drawn on a surface
// that only records its square and its lines, each with its pen's colour.
#include <cstdio>
#include <map>

#include "tools/replay/pictures.h"
#include "viewer/frame.h"

namespace replay {

namespace {

class RecordingSurface final : public DrawingSurface {
 public:
  std::vector<Segment> segments;
  Rgb outline{};
  bool rectangleSeen = false;

  Pen CreatePen(Rgb colour) override {
    pens_[next_] = colour;
    return next_++;
  }
  void OpenWindowSurface() override {}
  void CreateCanvas(int, int) override {}
  void SelectPen(Pen pen) override { pen_ = pens_[pen]; }
  void SelectBackgroundBrush() override {}
  void DrawRectangle(int, int, int, int) override {
    outline = pen_;
    rectangleSeen = true;
  }
  void DrawLine(int x0, int y0, int x1, int y1) override {
    segments.push_back(Segment{x0, y0, x1, y1, pen_});
  }
  void CopyToWindow(int, int, int, int) override {}
  void ReleaseCanvas() override {}
  void ReleaseWindowSurface() override {}
  void DeletePen(Pen) override {}

 private:
  std::map<Pen, Rgb> pens_;
  Pen next_ = 1;
  Rgb pen_{};
};

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

// The frame drawn on a copy, since a frame rewrites the viewer's section.
RecordingSurface Record(const Viewer& viewer) {
  auto copy = std::make_unique<Viewer>(viewer);
  RecordingSurface surface;
  RenderFrame(*copy, surface);
  return surface;
}

}  // namespace

std::vector<Segment> FrameSegments(const Viewer& viewer) { return Record(viewer).segments; }

std::string FrameToSvg(const Viewer& viewer) {
  const RecordingSurface frame = Record(viewer);
  const std::string size = std::to_string(kFrameSize);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
  // The square's outline runs along its outermost pixels, as the frame draws it.
  svg += "<rect x=\"0.5\" y=\"0.5\" width=\"" + std::to_string(kFrameSize - 1) + "\" height=\"" +
         std::to_string(kFrameSize - 1) + "\" fill=\"" + Hex(kDarkGrey) + "\" stroke=\"" +
         Hex(frame.outline) + "\"/>\n";
  // Pixel coordinates name pixels; their centres lie half a unit in.
  svg += "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" stroke-linecap=\"round\">\n";
  for (const Segment& s : frame.segments) {
    svg += "<line x1=\"" + std::to_string(s.x0) + "\" y1=\"" + std::to_string(s.y0) + "\" x2=\"" +
           std::to_string(s.x1) + "\" y2=\"" + std::to_string(s.y1) + "\" stroke=\"" +
           Hex(s.colour) + "\"/>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace replay
