// Fuzz target: arbitrary bytes become a run of scroll messages and button
// clicks, each taken through the real handlers and checked afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fuzz/events.h"
#include "fuzz/viewer_harness.h"

namespace {
// Enough for long gestures; longer inputs only slow the search down.
constexpr size_t kMaxEvents = 200;
// Every event is checked and drawn twice; the pixels of the two frames and of
// the whole window are looked at after one event in this many and after the
// last, since rasterising costs many times the rest of an event.
constexpr size_t kPixelCheckEvery = 16;

// Messages taken through the handlers over the whole run, printed at exit
// for the run's summary.
struct EventTally {
  long long events = 0;
  int largestEntryCount = 0;
  double largestDrift = 0.0;
  ~EventTally() {
    std::fprintf(stderr, "%s: %lld events checked\n", "fuzz_events", events);
    std::fprintf(stderr, "fuzz_events: largest section %d entries, largest drift %.3e\n",
                 largestEntryCount, largestDrift);
  }
};
EventTally tally;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Event> events = DecodeEvents(data, size, kMaxEvents);
  // One harness for the whole run: making its images anew for every input
  // would cost more than the input's events.
  static ViewerHarness& harness = *new ViewerHarness;
  if (const std::string fault = harness.Restart(); !fault.empty()) {
    std::fprintf(stderr, "viewer rule broken at restart: %s\n", fault.c_str());
    std::abort();
  }
  tally.events += static_cast<long long>(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    const bool checkPixels = i % kPixelCheckEvery == 0 || i + 1 == events.size();
    const std::string fault = harness.Apply(events[i], checkPixels);
    if (!fault.empty()) {
      std::fprintf(stderr, "viewer rule broken %s\n", fault.c_str());
      std::abort();
    }
  }
  tally.largestEntryCount = std::max(tally.largestEntryCount, harness.stats().largestEntryCount);
  tally.largestDrift = std::max(tally.largestDrift, harness.stats().largestDrift);
  return 0;
}
