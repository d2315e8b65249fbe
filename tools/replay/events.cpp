// The events-file parser: read as a stream one bounded line at a time,
// numbers read strictly, bars and buttons also by the names of the viewer's
// tables, and the first bad line refused with its file, line
// number and reason, its bytes shown escaped.
#include "tools/replay/events.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "viewer/bars.h"
#include "viewer/buttons.h"

namespace replay {

namespace {

constexpr std::array<std::string_view, 9> kScrollCodeNames = {
    "SB_LINEUP",     "SB_LINEDOWN", "SB_PAGEUP", "SB_PAGEDOWN", "SB_THUMBPOSITION",
    "SB_THUMBTRACK", "SB_TOP",      "SB_BOTTOM", "SB_ENDSCROLL"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The letter a Latin-1 letter with an accent is written with when the accent
// is left out, by code point from U+00C0; 0 for the signs of that block.
constexpr char kUnaccented[] =
    "AAAAAA\0CEEEEIIII\0NOOOOO\0OUUUUY\0\0"
    "aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";
static_assert(sizeof kUnaccented == 2 * 32 + 1, "one letter for each of U+00C0..U+00FF");

// A name as it is compared: ASCII letters in lower case and Latin-1 letters
// without their accents (also a combining accent left out), so that
// "SECCIÓN", "Seccion" and "sección" are one name. Empty when the text holds
// anything else beyond ASCII.
std::string FoldedName(std::string_view text) {
  std::string folded;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      continue;
    }
    if (i + 1 >= text.size()) return {};
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next < 0x80 || next > 0xBF) return {};
    // A combining accent (U+0300..U+036F: CC 80 .. CD AF), as in a name
    // written decomposed, is left out.
    if (byte == 0xCC || (byte == 0xCD && next <= 0xAF)) {
      ++i;
      continue;
    }
    // A two-byte sequence for U+00C0..U+00FF starts with C3.
    if (byte != 0xC3) return {};
    const char base = kUnaccented[next - 0x80];
    if (base == '\0') return {};
    folded += static_cast<char>(base >= 'A' && base <= 'Z' ? base - 'A' + 'a' : base);
    ++i;
  }
  return folded;
}

// The id of the bar a field names by its label, if it does.
std::optional<int> BarNamed(std::string_view field) {
  const std::string folded = FoldedName(field);
  for (const BarRow& bar : kBars) {
    if (!folded.empty() && folded == FoldedName(bar.label)) return bar.id;
  }
  return std::nullopt;
}

// The id of the button a field names by its caption, if it does.
std::optional<int> ButtonNamed(std::string_view field) {
  const std::string folded = FoldedName(field);
  for (const ButtonRow& button : kButtons) {
    if (!folded.empty() && folded == FoldedName(button.caption)) return button.id;
  }
  return std::nullopt;
}

// "1002 Proyección, 1007 Sección, ..." for the messages.
std::string ButtonList() {
  std::string list;
  for (int row = 0; row < kButtonCount; ++row) {
    if (row > 0) list += row + 1 < kButtonCount ? ", " : " or ";
    list += std::to_string(kButtons[row].id) + " " + kButtons[row].caption;
  }
  return list;
}

std::string BarList() {
  std::string list;
  for (int row = 0; row < kBarCount; ++row) {
    if (row > 0) list += ", ";
    list += kBars[row].label;
  }
  return list;
}

// A field as the message shows it: quoted, escaped, and cut short so that a
// runaway line does not flood the terminal.
// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
// "\"" + string.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += Printable(text, 40);
  quoted += '"';
  return quoted;
}

enum class NumberStatus { kOk, kNotANumber, kOutOfRange };

// The whole field must be the number: no trailing characters, no spaces. A
// leading '+' is accepted as well as '-'.
template <typename T>
NumberStatus ParseNumber(std::string_view field, T& value) {
  if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
  const char* first = field.data();
  const char* last = field.data() + field.size();
  // Parsed in 64 bits so that "-1" for an unsigned field reads as out of range
  // rather than as junk.
  int64_t wide = 0;
  const auto [ptr, ec] = std::from_chars(first, last, wide);
  if (ec == std::errc::invalid_argument || ptr != last) return NumberStatus::kNotANumber;
  if (ec == std::errc::result_out_of_range) return NumberStatus::kOutOfRange;
  if (wide < int64_t{std::numeric_limits<T>::min()} ||
      wide > int64_t{std::numeric_limits<T>::max()}) {
    return NumberStatus::kOutOfRange;
  }
  value = static_cast<T>(wide);
  return NumberStatus::kOk;
}

// Fills `message` and returns false when the field is not a usable number.
template <typename T>
bool ReadNumber(std::string_view event, std::string_view name, std::string_view field,
                std::string_view range, T& value, std::string& message) {
  switch (ParseNumber(field, value)) {
    case NumberStatus::kOk:
      return true;
    case NumberStatus::kNotANumber:
      message =
          std::string(event) + " " + std::string(name) + " " + Quoted(field) + " is not an integer";
      return false;
    case NumberStatus::kOutOfRange:
      message = std::string(event) + " " + std::string(name) + " " + Quoted(field) +
                " is outside " + std::string(range);
      return false;
  }
  return false;
}

constexpr std::string_view kInt32Range = "the 32-bit range -2147483648..2147483647";

bool ParseScroll(const std::vector<std::string_view>& fields, ScrollEvent& event,
                 std::string& message) {
  static constexpr std::array<std::string_view, 3> kNames = {"BAR", "CODE", "POS"};
  if (fields.size() < 4) {
    message =
        "scroll needs BAR CODE POS; " + std::string(kNames[fields.size() - 1]) + " is missing";
    return false;
  }
  if (fields.size() > 4) {
    message = "scroll takes BAR CODE POS only; unexpected " + Quoted(fields[4]);
    return false;
  }

  if (fields[1] == "none") {
    event.bar.reset();
  } else if (const std::optional<int> named = BarNamed(fields[1])) {
    event.bar = *named;
  } else {
    int32_t bar = 0;
    if (ParseNumber(fields[1], bar) == NumberStatus::kNotANumber) {
      message = "scroll BAR " + Quoted(fields[1]) + " is neither an integer, a bar's name (" +
                BarList() + ") nor \"none\"";
      return false;
    }
    if (!ReadNumber("scroll", "BAR", fields[1], kInt32Range, bar, message)) return false;
    event.bar = bar;
  }

  event.code = 0;
  bool named = false;
  for (size_t i = 0; i < kScrollCodeNames.size(); ++i) {
    if (fields[2] == kScrollCodeNames[i]) {
      event.code = static_cast<uint32_t>(i);
      named = true;
    }
  }
  if (!named) {
    uint32_t code = 0;
    if (ParseNumber(fields[2], code) == NumberStatus::kNotANumber) {
      message = "scroll CODE " + Quoted(fields[2]) +
                " is neither a non-negative integer nor a name SB_LINEUP .. SB_ENDSCROLL";
      return false;
    }
    if (!ReadNumber("scroll", "CODE", fields[2], "the range 0..4294967295", code, message)) {
      return false;
    }
    event.code = code;
  }

  return ReadNumber("scroll", "POS", fields[3], kInt32Range, event.pos, message);
}

bool ParseClick(const std::vector<std::string_view>& fields, ClickEvent& event,
                std::string& message) {
  if (fields.size() < 2) {
    message = "click needs ID; ID is missing";
    return false;
  }
  if (fields.size() > 2) {
    message = "click takes ID only; unexpected " + Quoted(fields[2]);
    return false;
  }
  if (const std::optional<int> named = ButtonNamed(fields[1])) {
    event.id = *named;
    return true;
  }
  int32_t id = 0;
  if (ParseNumber(fields[1], id) == NumberStatus::kNotANumber) {
    message = "click ID " + Quoted(fields[1]) + " is neither an integer nor a button's name (" +
              ButtonList() + ")";
    return false;
  }
  if (!ReadNumber("click", "ID", fields[1], kInt32Range, id, message)) return false;
  if (RowOfButton(id) < 0) {
    message = "click ID " + std::to_string(id) + " is not a viewer button (" + ButtonList() + ")";
    return false;
  }
  event.id = id;
  return true;
}

// One line, without its newline: an event, nothing (blank or comment), or
// false with `message` set.
bool ParseLine(std::string_view line, std::optional<Event>& event, std::string& message) {
  event.reset();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (const size_t hash = line.find('#'); hash != std::string_view::npos)
    line = line.substr(0, hash);
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.empty()) return true;

  if (fields[0] == "scroll") {
    ScrollEvent scroll;
    if (!ParseScroll(fields, scroll, message)) return false;
    event = scroll;
  } else if (fields[0] == "click") {
    ClickEvent click;
    if (!ParseClick(fields, click, message)) return false;
    event = click;
  } else if (fields[0] == "paint") {
    if (fields.size() != 1) {
      message = "paint takes no fields; unexpected " + Quoted(fields[1]);
      return false;
    }
    event = PaintEvent{};
  } else {
    message = "unknown event " + Quoted(fields[0]) + " (expected scroll, click or paint)";
    return false;
  }
  return true;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Splits the bytes it is fed into lines and parses each as it completes. A
// line split across two pieces is kept until its end, never beyond the limit.
class StreamParser {
 public:
  StreamParser(std::string_view fileName, const std::function<void(const Event&)>& each)
      : fileName_(fileName), each_(each) {}

  // False once a line has been refused.
  bool Feed(std::string_view piece) {
    while (!error_ && !piece.empty()) {
      if (pending_.empty()) {
        // Runs of empty lines are only counted, a block at a time where they
        // are long.
        static const std::string kBlock(256, '\n');
        size_t blank = 0;
        while (piece.size() - blank >= kBlock.size() &&
               std::memcmp(piece.data() + blank, kBlock.data(), kBlock.size()) == 0) {
          blank += kBlock.size();
        }
        while (blank < piece.size() && piece[blank] == '\n') ++blank;
        line_ += blank;
        piece.remove_prefix(blank);
        if (blank > 0) started_ = true;
        if (piece.empty()) break;
      }
      // What a line may hold before its newline: a CR, and on the first line
      // the byte-order mark, beyond the limit.
      const size_t most = kMaxLineLength + 1 + (started_ ? 0 : kByteOrderMark.size());
      const size_t end = piece.find('\n');
      if (end == std::string_view::npos) {
        if (pending_.size() + piece.size() > most) return (error_ = TooLong(line_ + 1), false);
        pending_.append(piece);
        break;
      }
      if (pending_.empty()) {
        Line(piece.substr(0, end));
      } else {
        if (pending_.size() + end > most) return (error_ = TooLong(line_ + 1), false);
        pending_.append(piece.substr(0, end));
        Line(pending_);
        pending_.clear();
      }
      piece.remove_prefix(end + 1);
    }
    return !error_;
  }

  // The last line, when the file does not end in a newline.
  bool Finish() {
    if (!error_ && !pending_.empty()) {
      Line(pending_);
      pending_.clear();
    }
    return !error_;
  }

  std::optional<ParseError>& error() { return error_; }

 private:
  void Line(std::string_view line) {
    ++line_;
    if (!started_ && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      line.remove_prefix(kByteOrderMark.size());
    }
    started_ = true;
    // The CR of a CRLF ending is allowed beyond the limit.
    std::string_view content = line;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    if (content.size() > kMaxLineLength) {
      error_ = TooLong(line_);
      return;
    }
    std::optional<Event> event;
    std::string message;
    if (!ParseLine(line, event, message)) {
      error_ = ParseError{std::string(fileName_), line_, message};
    } else if (event) {
      each_(*event);
    }
  }

  ParseError TooLong(uint64_t line) const {
    return ParseError{std::string(fileName_), line,
                      "the line is longer than " + std::to_string(kMaxLineLength) +
                          " bytes; no event needs so many"};
  }

  std::string_view fileName_;
  const std::function<void(const Event&)>& each_;
  uint64_t line_ = 0;
  bool started_ = false;
  std::string pending_;
  std::optional<ParseError> error_;
};

// The length of the UTF-8 sequence at the front of `bytes` and its code
// point, or 0 when it is not a whole, shortest-form sequence.
size_t DecodeUtf8(std::string_view bytes, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  codePoint = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  return length;
}

// Characters a terminal does not show as themselves: C1 controls, and the
// invisible and direction-changing format characters that could hide or
// reorder what a message says.
bool IsHidden(uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

std::string Hex(uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 0xF];
  return text;
}

}  // namespace

std::string FormatEvent(const Event& event) {
  if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
    return "scroll " + (scroll->bar ? std::to_string(*scroll->bar) : std::string("none")) + " " +
           std::to_string(scroll->code) + " " + std::to_string(scroll->pos);
  }
  if (const auto* click = std::get_if<ClickEvent>(&event))
    return "click " + std::to_string(click->id);
  return "paint";
}

std::string BarNamesHelp() {
  std::string text;
  for (const BarRow& bar : kBars) {
    std::string line = std::string("  ") + bar.label;
    line.resize(8, ' ');
    line += std::to_string(bar.id) + "  ";
    line += bar.plane ? std::string("turns the hypercube in the plane ") + bar.label
                      : std::string("moves the cutting space T = c of the section");
    text += line + "\n";
  }
  return text;
}

std::string ButtonNamesHelp() {
  std::string text;
  for (const ButtonRow& button : kButtons) {
    std::string line = std::string("  ") + button.caption;
    // Padded by characters, not bytes: a caption may hold an accented letter.
    size_t characters = 0;
    for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    line.append(characters < 15 ? 15 - characters : 1, ' ');
    text += line + std::to_string(button.id) + "\n";
  }
  return text;
}

std::string ParseError::ToString() const {
  if (line == 0) return Printable(file) + ": " + message;
  return Printable(file) + ":" + std::to_string(line) + ": " + message;
}

ParsedEvents ParseEvents(std::string_view text, std::string_view fileName) {
  ParsedEvents result;
  const std::function<void(const Event&)> collect = [&](const Event& event) {
    result.events.push_back(event);
  };
  StreamParser parser(fileName, collect);
  if (!parser.Feed(text) || !parser.Finish()) {
    result.events.clear();
    result.error = std::move(parser.error());
  }
  return result;
}

std::optional<ParseError> ReadEvents(const std::string& path,
                                     const std::function<void(const Event&)>& each) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : path;
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return ParseError{name, 0, std::string("cannot open: ") + std::strerror(errno)};
  StreamParser parser(name, each);
  std::array<char, 65536> buffer;
  size_t count = 0;
  bool parsed = true;
  while (parsed && (count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    parsed = parser.Feed(std::string_view(buffer.data(), count));
  }
  // A folder opens but does not read; that must not pass for an empty file.
  const bool readError = parsed && std::ferror(file) != 0;
  const int readErrno = errno;
  if (!standardInput) std::fclose(file);
  if (readError)
    return ParseError{name, 0, std::string("cannot read: ") + std::strerror(readErrno)};
  if (parsed) parser.Finish();
  return std::move(parser.error());
}

ParsedEvents ReadEvents(const std::string& path) {
  ParsedEvents result;
  result.error = ReadEvents(path, [&](const Event& event) { result.events.push_back(event); });
  if (result.error) result.events.clear();
  return result;
}

std::string Printable(std::string_view bytes, size_t maxCharacters) {
  std::string text;
  size_t characters = 0;
  while (!bytes.empty()) {
    if (characters == maxCharacters) return text + "...";
    uint32_t c = 0;
    const size_t length = DecodeUtf8(bytes, c);
    if (length == 0) {
      text += "\\x" + Hex(static_cast<unsigned char>(bytes[0]), 2);
      bytes.remove_prefix(1);
    } else {
      if (c < 0x20 || c == 0x7F) {
        text += "\\x" + Hex(c, 2);
      } else if (c == '\\' || c == '"') {
        text += '\\';
        text += static_cast<char>(c);
      } else if (IsHidden(c)) {
        text += "\\u" + Hex(c, 4);
      } else {
        text.append(bytes.substr(0, length));
      }
      bytes.remove_prefix(length);
    }
    ++characters;
  }
  return text;
}

}  // namespace replay
