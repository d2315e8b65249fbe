// The events format: the one event type of the replay, the fuzz harnesses and
// the Wine driver, and its one parser. No toolkit, so that the Windows cross
// build links the same parser; bars and buttons are named from the viewer's
// tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace replay {

// A WM_VSCROLL. `bar` is the sending control's id, empty for a message that
// names no control; `code` is the scroll code, `pos` the signed thumb position.
struct ScrollEvent {
  std::optional<int> bar;
  uint32_t code = 0;
  int32_t pos = 0;

  friend bool operator==(const ScrollEvent&, const ScrollEvent&) = default;
};

// BN_CLICKED of one of the viewer's buttons, a row of kButtons (the parser
// lets no other id through; a Session ignores any other id).
struct ClickEvent {
  int id = 0;

  friend bool operator==(const ClickEvent&, const ClickEvent&) = default;
};

// A WM_PAINT: one frame of the current state.
struct PaintEvent {
  friend bool operator==(const PaintEvent&, const PaintEvent&) = default;
};

using Event = std::variant<ScrollEvent, ClickEvent, PaintEvent>;

// The line of an events file that reads back as `event`, without the newline.
std::string FormatEvent(const Event& event);

// Where and why an events file was refused. `line` counts from 1; 0 when the
// file itself could not be read.
struct ParseError {
  std::string file;
  uint64_t line = 0;
  std::string message;

  // "FILE:LINE: MESSAGE", the form the command line prints; the file name is
  // shown through Printable.
  std::string ToString() const;
};

// Either the events in file order, or the first bad line (events then empty).
struct ParsedEvents {
  std::vector<Event> events;
  std::optional<ParseError> error;
};

// No event needs more than a few dozen bytes; a longer line is refused as
// soon as it passes this, so that no input makes the reader hold more.
inline constexpr size_t kMaxLineLength = 4096;

// The format, one event a line:
//   scroll BAR CODE POS   BAR an int32 id, a bar's label (TRS, YZ, ...) or
//                         `none`; CODE 0..8, a name SB_LINEUP..SB_ENDSCROLL or
//                         any uint32; POS an int32
//   click ID              ID a viewer button's id or caption (Ambos, 1009)
//   paint
// Labels and captions are matched in any case and with or without their
// accents ("seccion", "SECCIÓN").
// Fields are separated by spaces or tabs; `#` starts a comment that runs to
// the end of its line; blank lines are skipped; a CR before the newline is
// ignored, and so is a UTF-8 byte-order mark at the very start of the file.
// A line longer than kMaxLineLength bytes is refused. `fileName` only names
// the file in the error.
ParsedEvents ParseEvents(std::string_view text, std::string_view fileName);

// Reads an events file (`-` is standard input) as a stream and hands each
// event to `each` as soon as its line is read; stops at the first bad line.
// A file that cannot be read is reported with line 0.
std::optional<ParseError> ReadEvents(const std::string& path,
                                     const std::function<void(const Event&)>& each);
// The same, collecting the events.
ParsedEvents ReadEvents(const std::string& path);

// The names the format knows, a line each, for --help: "  TRS   1008  ...".
std::string BarNamesHelp();
std::string ButtonNamesHelp();

// Bytes as a terminal may show them: control characters, bytes that are not
// UTF-8, bidirectional and invisible format characters, `\` and `"` are
// escaped (\x1b, \u202e, \\, \"). With `maxCharacters`, a longer text is cut
// after that many characters, on a character boundary, and ends in "...".
std::string Printable(std::string_view bytes, size_t maxCharacters = SIZE_MAX);

}  // namespace replay
