// Replaying the main window's events on the viewer without a window: the
// replay session, and the PNG and JSON outputs (the events and their parser
// are in events.h).
// Links only the core plus stb and nlohmann-json (kept out of this header).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/replay/events.h"
#include "viewer/saved_state.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace replay {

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
  // Starts in `start` instead of the opening state: the reset, then the state,
  // then the first frame. Precondition: CheckState finds no fault in it.
  explicit Session(const SavedState& start);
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
// plane), cutOffset, vertices ([T, X, Y, Z] each), verticesByAxis (the same
// vertices as {"T", "X", "Y", "Z"}), and section: the ComputeSection result for
// the current pose and cutOffset (points projected along T, and entries as
// [face, point]). Doubles read back to the same bits.
std::string StateToJson(const Viewer& viewer);

// Reads what StateToJson wrote: the fields of SavedState, with its checks;
// verticesByAxis and section may be left out, and when present must agree
// with the others. Empty on success, else the field and why.
std::optional<StateFault> StateFromJson(std::string_view text, SavedState& state);

// "FIELD: MESSAGE" of a fault of StateFromJson or of the viewer's checks, in
// the user's language; the field stays as the file names it.
std::string DescribeFault(const StateFault& fault);

// No state file is longer; a longer file is refused before it is held whole.
inline constexpr size_t kMaxStateFileSize = 1 << 20;

// Reads a state file (`-` is standard input); on failure `error` names the
// file and the field.
bool ReadStateFile(const std::string& path, SavedState& state, std::string& error);

// 8-bit RGB PNG (stb's writer, the same bytes on every platform); the alpha byte of
// each pixel is dropped.
bool EncodePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error);
// Any PNG the codec reads, converted to 0xFFRRGGBB.
bool DecodePng(const std::vector<unsigned char>& bytes, Image& image, std::string& error);

// One output of a run: `path` is a file name or `-` for standard output.
struct OutputFile {
  std::string path;
  std::string_view bytes;
};

// Writes every output or none, as far as the system allows. A regular file
// (also one reached through a symbolic link, which stays a link) is written
// under a temporary name beside it and renamed over it only once every
// output is complete, keeping an existing file's mode; a file the user may
// not write is refused, as a shell's `>` would. Anything else (a FIFO, a
// terminal, a device, /dev/stdout, `-`) is written straight into, after the
// temporaries and before the renames. /dev/stdout, /dev/stderr, /dev/fd/N
// and /proc/self/fd/N are the process's own descriptor, written into as `-`
// is, never truncated (`>> log` keeps what the log held); another name in
// /proc that leads to a regular file is written after what the file holds.
// On failure every temporary is removed and `error` says what and where.
bool WriteOutputs(const std::vector<OutputFile>& outputs, std::string& error);
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error);

// A file of the command line and the option that names it.
struct NamedFile {
  std::string option;
  std::string path;  // `-`: standard input for the events, standard output for an output
};

// Says which two files of a run are one file: two outputs, or an output and
// the events file when that is a regular file. Files are compared by device
// and inode, and a file that does not exist yet by its name with every
// symbolic link resolved, never by spelling.
std::optional<std::string> FindSameFile(const std::optional<NamedFile>& events,
                                        const std::vector<NamedFile>& outputs);

// What tells names of one file from names of two, for a program that checks
// many names at once: `key` is equal for two names of one file. A file that
// exists is known by its device and inode (Windows: its volume and file
// index), one that does not by its name with every symbolic link resolved
// (Windows: its full name in lower case).
struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file (Windows: a file on a disk)
  std::string key;
};
FileIdentity IdentifyFile(const std::string& path);

bool WritePng(const std::string& path, const Image& image, std::string& error);
bool ReadPng(const std::string& path, Image& image, std::string& error);

}  // namespace replay
