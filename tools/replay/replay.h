// Replaying the main window's events on the viewer without a window: the
// events-file parser, the replay session, and the PNG and JSON outputs.
// Links only the core plus libpng and nlohmann-json (kept out of this header).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace replay {

// ---- Events -----------------------------------------------------------------

// A WM_VSCROLL. `bar` is the sending control's id, empty for a message that
// names no control; `code` is the scroll code, `pos` the signed thumb position.
struct ScrollEvent {
  std::optional<int> bar;
  uint32_t code = 0;
  int32_t pos = 0;

  friend bool operator==(const ScrollEvent&, const ScrollEvent&) = default;
};

// BN_CLICKED of one of the viewer's buttons: 1002, 1007, 1009 or 1010 (the
// parser lets no other id through; a Session ignores any other id).
struct ClickEvent {
  int id = 0;

  friend bool operator==(const ClickEvent&, const ClickEvent&) = default;
};

// A WM_PAINT: one frame of the current state.
struct PaintEvent {
  friend bool operator==(const PaintEvent&, const PaintEvent&) = default;
};

using Event = std::variant<ScrollEvent, ClickEvent, PaintEvent>;

// Where and why an events file was refused. `line` counts from 1.
struct ParseError {
  std::string file;
  int line = 0;
  std::string message;

  // "FILE:LINE: MESSAGE", the form the command line prints.
  std::string ToString() const;
};

// Either the events in file order, or the first bad line (events then empty).
struct ParsedEvents {
  std::vector<Event> events;
  std::optional<ParseError> error;
};

// Parses the text of an events file, one event a line:
//   scroll BAR CODE POS   BAR an int32 id or `none`; CODE 0..8, a name
//                         SB_LINEUP..SB_ENDSCROLL or any uint32; POS an int32
//   click ID              ID 1002, 1007, 1009 or 1010
//   paint
// Fields are separated by spaces or tabs; blank lines and lines whose first
// non-blank character is `#` are skipped; a CR before the newline is ignored.
// `fileName` only names the file in the error.
ParsedEvents ParseEvents(std::string_view text, std::string_view fileName);

// Reads an events file (`-` is standard input) and parses it. A file that
// cannot be read is reported as a ParseError with line 0.
ParsedEvents ReadEvents(const std::string& path);

// ---- Replay -----------------------------------------------------------------

// The main dialog's client area, in pixels; the picture square sits at
// (kFrameLeft, kFrameTop) in it.
inline constexpr int kClientWidth = 794;
inline constexpr int kClientHeight = 548;

// A 32-bit image, 0xFFRRGGBB per pixel, rows top to bottom without padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int w, int h, uint32_t fill = 0xFF000000u)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  friend bool operator==(const Image&, const Image&) = default;
};

// Scroll bars without a window: each bar's last range and position.
class RecordingScrollBars final : public ScrollBars {
 public:
  struct Bar {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
  };

  void SetScrollRange(int controlId, int32_t minimum, int32_t maximum) override;
  void SetScrollPos(int controlId, int32_t position) override;
  const std::map<int, Bar>& bars() const { return bars_; }

 private:
  std::map<int, Bar> bars_;
};

// The viewer as the program has it once its dialog is open and painted
// (ResetView, then the first paint's frame), driven by events exactly as the
// dialog's handlers drive it. Every event ends in a frame.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Apply(const Event& event);
  void Apply(const std::vector<Event>& events);

  // The model records; a test may change them and then Paint().
  Viewer& viewer() { return *viewer_; }
  const Viewer& viewer() const { return *viewer_; }
  const RecordingScrollBars& bars() const { return bars_; }
  void Paint();

  // The whole client area, and the 400 x 400 picture square cut out of it.
  const Image& client() const { return client_; }
  Image Frame() const;

 private:
  std::unique_ptr<Viewer> viewer_;
  RecordingScrollBars bars_;
  Image client_;
  SoftwareCanvas canvas_;
};

// ---- Outputs ------------------------------------------------------------------

// The state as JSON text: showProjection, showSection, rotationPos (keyed by
// plane), cutOffset, vertices (T, X, Y, Z), and section: the ComputeSection
// result for the current pose and cutOffset (points projected along T, and
// entries as [face, point]). Doubles read back to the same bits.
std::string StateToJson(const Viewer& viewer);

// 8-bit RGB PNG (libpng, or stb in the WebAssembly build); the alpha byte of
// each pixel is dropped.
bool EncodePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error);
// Any PNG the codec reads, converted to 0xFFRRGGBB.
bool DecodePng(const std::vector<unsigned char>& bytes, Image& image, std::string& error);

// Writes `bytes` to `path` through a temporary file in the same folder that is
// renamed into place, so the old file stays whole until the new one is;
// `-` is standard output. On failure `error` says what and where.
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error);

bool WritePng(const std::string& path, const Image& image, std::string& error);
bool ReadPng(const std::string& path, Image& image, std::string& error);

}  // namespace replay
