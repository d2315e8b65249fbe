// The replay's pictures beyond the PNG: an animated GIF of every frame the
// events draw, and the last frame as SVG, line by line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/replay/replay.h"
#include "viewer/drawing_surface.h"

namespace replay {

// Hundredths of a second per drawn frame unless --delay says otherwise.
inline constexpr int kDefaultGifDelay = 4;
inline constexpr int kMaxGifDelay = 65535;  // the GIF field is 16 bits

// An animated GIF that loops forever, made one frame at a time with giflib:
// a frame equal to the one before it lengthens that one by `delay` instead of
// becoming a frame of its own. Each frame is the whole picture, with a colour
// table of its own colours, so that it decodes to the same pixels.
class GifAnimation {
 public:
  // False in a build without giflib (Windows, Node.js).
  static bool Available();

  explicit GifAnimation(int delay);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  void Add(const Image& frame);
  // The file's bytes; false with `error` set when a frame could not be encoded.
  bool Finish(std::vector<unsigned char>& bytes, std::string& error);

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
};

// A line of a frame: the pixel coordinates the frame draws it at (the start
// pixel drawn, the end pixel not) and its pen's colour.
struct Segment {
  int x0;
  int y0;
  int x1;
  int y1;
  Rgb colour;

  friend bool operator==(const Segment&, const Segment&) = default;
};

// The frame of the viewer's state as the frame draws it: the square, then every
// line in drawing order.
std::vector<Segment> FrameSegments(const Viewer& viewer);

// That frame as a 400 x 400 SVG: the dark square with its outline, then one
// <line> per segment, at the frame's pixel coordinates (on the pixels'
// centres), in the pen's colour.
std::string FrameToSvg(const Viewer& viewer);

}  // namespace replay
