// Fuzz target: arbitrary text given to the events-file parser. A refused
// text must name its first bad line and say why; an accepted one must write
// back and read again to the same events, and its events must keep the
// viewer's rules when they are played.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/events.h"
#include "fuzz/viewer_harness.h"
#include "tools/replay/replay.h"
#include "viewer/control_ids.h"

namespace {

constexpr std::string_view kFileName = "input.events";
// Played events per input; parsing, not playing, is what this target tests.
constexpr size_t kMaxPlayed = 64;

// Texts accepted and refused, and events taken through the handlers, over
// the whole run; printed at exit for the run's summary.
struct EventTally {
  long long accepted = 0;
  long long refused = 0;
  long long events = 0;
  ~EventTally() {
    std::fprintf(stderr, "fuzz_events_file: %lld events checked\n", events);
    std::fprintf(stderr, "fuzz_events_file: %lld texts accepted, %lld refused\n", accepted,
                 refused);
  }
};
EventTally tally;

[[noreturn]] void Fail(const std::string& what, std::string_view text) {
  std::fprintf(stderr, "events-file rule broken: %s\n--- input (%zu bytes)\n%.*s\n---\n",
               what.c_str(), text.size(), static_cast<int>(std::min<size_t>(text.size(), 2000)),
               text.data());
  std::abort();
}

// Where each line starts, as the parser counts lines: a final line without a
// newline still counts, an empty text has none.
std::vector<size_t> LineStarts(std::string_view text) {
  std::vector<size_t> starts;
  size_t start = 0;
  while (start < text.size()) {
    starts.push_back(start);
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return starts;
}

std::string Write(const std::vector<replay::Event>& events) {
  std::string text;
  for (const replay::Event& event : events) text += replay::FormatEvent(event) + "\n";
  return text;
}

void CheckRefusal(std::string_view text, const replay::ParsedEvents& parsed) {
  const replay::ParseError& error = *parsed.error;
  const std::vector<size_t> starts = LineStarts(text);
  if (!parsed.events.empty()) Fail("a refused text still gave events", text);
  if (error.file != kFileName) Fail("the error names file '" + error.file + "'", text);
  if (error.line < 1 || static_cast<size_t>(error.line) > starts.size()) {
    Fail("the error names line " + std::to_string(error.line) + " of " +
             std::to_string(starts.size()),
         text);
  }
  if (error.message.empty()) Fail("the error has no message", text);
  if (error.message.find('\n') != std::string::npos) Fail("the message spans lines", text);
  const std::string expected =
      std::string(kFileName) + ":" + std::to_string(error.line) + ": " + error.message;
  if (error.ToString() != expected) Fail("the error prints as '" + error.ToString() + "'", text);

  // Every line before the bad one is good, and the bad line alone is refused
  // for the same reason (after an empty line, so that it is at the start of
  // the file only where it was).
  const size_t badStart = starts[error.line - 1];
  const replay::ParsedEvents before = replay::ParseEvents(text.substr(0, badStart), kFileName);
  if (before.error) Fail("the lines before the bad line are refused as well", text);
  size_t badEnd = text.find('\n', badStart);
  if (badEnd == std::string_view::npos) badEnd = text.size();
  const std::string badLine = std::string(error.line == 1 ? "" : "\n") +
                              std::string(text.substr(badStart, badEnd - badStart));
  const replay::ParsedEvents alone = replay::ParseEvents(badLine, kFileName);
  if (!alone.error || alone.error->line != (error.line == 1 ? 1u : 2u) ||
      alone.error->message != error.message) {
    Fail("the bad line alone is not refused the same way", text);
  }
}

void CheckAcceptance(std::string_view text, const replay::ParsedEvents& parsed) {
  if (parsed.events.size() > LineStarts(text).size()) Fail("more events than lines", text);
  const std::string written = Write(parsed.events);
  const replay::ParsedEvents again = replay::ParseEvents(written, kFileName);
  if (again.error) Fail("the events written back are refused: " + again.error->ToString(), text);
  if (again.events != parsed.events) Fail("the events written back read differently", text);

  static ViewerHarness& harness = *new ViewerHarness;  // one for the run
  if (const std::string fault = harness.Restart(); !fault.empty()) Fail(fault, text);
  const size_t played = std::min(parsed.events.size(), kMaxPlayed);
  tally.events += static_cast<long long>(played);
  for (size_t i = 0; i < played; ++i) {
    const std::string fault = harness.Apply(parsed.events[i], i + 1 == played);
    if (!fault.empty()) Fail("viewer rule broken " + fault, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const replay::ParsedEvents parsed = replay::ParseEvents(text, kFileName);
  if (parsed.error) {
    ++tally.refused;
    CheckRefusal(text, parsed);
  } else {
    ++tally.accepted;
    CheckAcceptance(text, parsed);
  }
  return 0;
}
