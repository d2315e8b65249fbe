// The events-file parser: one event a line, numbers read strictly, and the
// first bad line refused with its file, line number and reason.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <limits>

#include "tools/replay/replay.h"
#include "viewer/control_ids.h"

namespace replay {

namespace {

constexpr std::array<std::string_view, 9> kScrollCodeNames = {
    "SB_LINEUP",        "SB_LINEDOWN",   "SB_PAGEUP", "SB_PAGEDOWN", "SB_THUMBPOSITION",
    "SB_THUMBTRACK",    "SB_TOP",        "SB_BOTTOM", "SB_ENDSCROLL"};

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

// A field as the message shows it: quoted, and cut short so that a runaway
// line does not flood the terminal.
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() > kShown) return "\"" + std::string(text.substr(0, kShown)) + "...\"";
  return "\"" + std::string(text) + "\"";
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
      message = std::string(event) + " " + std::string(name) + " " + Quoted(field) +
                " is not an integer";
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
    message = "scroll needs BAR CODE POS; " + std::string(kNames[fields.size() - 1]) +
              " is missing";
    return false;
  }
  if (fields.size() > 4) {
    message = "scroll takes BAR CODE POS only; unexpected " + Quoted(fields[4]);
    return false;
  }

  if (fields[1] == "none") {
    event.bar.reset();
  } else {
    int32_t bar = 0;
    if (ParseNumber(fields[1], bar) == NumberStatus::kNotANumber) {
      message = "scroll BAR " + Quoted(fields[1]) + " is neither an integer nor \"none\"";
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
  int32_t id = 0;
  if (!ReadNumber("click", "ID", fields[1], kInt32Range, id, message)) return false;
  if (id != IDC_PROYECCION && id != IDC_SECCION && id != IDC_AMBOS && id != IDC_INICIALIZAR) {
    message = "click ID " + std::to_string(id) +
              " is not a viewer button (1002, 1007, 1009 or 1010)";
    return false;
  }
  event.id = id;
  return true;
}

}  // namespace

std::string ParseError::ToString() const {
  if (line == 0) return file + ": " + message;
  return file + ":" + std::to_string(line) + ": " + message;
}

ParsedEvents ParseEvents(std::string_view text, std::string_view fileName) {
  ParsedEvents result;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.empty() || fields[0][0] == '#') continue;

    std::string message;
    bool ok = false;
    if (fields[0] == "scroll") {
      ScrollEvent event;
      ok = ParseScroll(fields, event, message);
      if (ok) result.events.emplace_back(event);
    } else if (fields[0] == "click") {
      ClickEvent event;
      ok = ParseClick(fields, event, message);
      if (ok) result.events.emplace_back(event);
    } else if (fields[0] == "paint") {
      ok = fields.size() == 1;
      if (ok) {
        result.events.emplace_back(PaintEvent{});
      } else {
        message = "paint takes no fields; unexpected " + Quoted(fields[1]);
      }
    } else {
      message = "unknown event " + Quoted(fields[0]) + " (expected scroll, click or paint)";
    }
    if (!ok) {
      result.events.clear();
      result.error = ParseError{std::string(fileName), lineNumber, message};
      return result;
    }
  }
  return result;
}

ParsedEvents ReadEvents(const std::string& path) {
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : path;
  ParsedEvents failed;
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    failed.error = ParseError{name, 0, std::string("cannot open: ") + std::strerror(errno)};
    return failed;
  }
  std::string text;
  char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  // A folder opens but does not read; that must not pass for an empty file.
  const bool readError = std::ferror(file) != 0;
  const int readErrno = errno;
  if (!standardInput) std::fclose(file);
  if (readError) {
    failed.error = ParseError{name, 0, std::string("cannot read: ") + std::strerror(readErrno)};
    return failed;
  }
  return ParseEvents(text, name);
}

}  // namespace replay
