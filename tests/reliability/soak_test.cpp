// The soak: a long run of random gestures through the real handlers, each
// message ending in a frame, with every rule of the event harness checked
// after each one; then "Inicializar" must bring back the reset pose exactly.
// Run with --events=N to change the length (one million by default).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "fuzz/events.h"
#include "fuzz/viewer_harness.h"
#include "viewer/bars.h"
#include "viewer/controls.h"

namespace {

int64_t gEventCount = 1000000;
// The whole-image checks cost more than everything else; they run on every
// message of one gesture in this many.
constexpr int64_t kPixelCheckEvery = 997;

// Makes gestures as a user would with the real bars: arrow clicks held for a
// while, thumb drags, trough clicks, the buttons, and now and then a message
// from no control or with a code no bar sends. Never "Inicializar", so that
// the drift of a million turns piles up.
class GestureSource {
 public:
  explicit GestureSource(uint64_t seed) : random_(seed) {}

  void Next(const Viewer& viewer, std::vector<Event>& out) {
    out.clear();
    const BarRow& row = kBars[Uniform(0, kBarCount - 1)];
    const int bar = row.id;
    const int kind = Uniform(0, 99);
    if (kind < 45) {
      const uint32_t code = Uniform(0, 1) == 0 ? kScrollLineUp : kScrollLineDown;
      for (int i = Uniform(1, 8); i > 0; --i) out.push_back(MakeScroll(bar, code));
      out.push_back(MakeScroll(bar, kScrollEnd));
    } else if (kind < 75) {
      const int32_t from = PositionInView(viewer.view, row);
      const int32_t to = Uniform(row.minimum, row.maximum);
      const int steps = Uniform(1, 10);
      for (int i = 1; i <= steps; ++i) {
        out.push_back(MakeScroll(bar, kScrollThumbTrack, from + (to - from) * i / steps));
      }
      out.push_back(MakeScroll(bar, kScrollThumbPosition, to));
      out.push_back(MakeScroll(bar, kScrollEnd));
    } else if (kind < 85) {
      constexpr uint32_t kTrough[] = {kScrollPageUp, kScrollPageDown, kScrollTop, kScrollBottom};
      out.push_back(MakeScroll(bar, kTrough[Uniform(0, 3)]));
      out.push_back(MakeScroll(bar, kScrollEnd));
    } else if (kind < 95) {
      constexpr int kButtons[] = {IDC_PROYECCION, IDC_SECCION, IDC_AMBOS};
      out.push_back(ClickEvent{kButtons[Uniform(0, 2)]});
    } else if (kind < 98) {
      ScrollEvent odd{bar, static_cast<uint32_t>(Uniform(9, 1000)), 0};
      if (Uniform(0, 1) == 0) {
        odd.bar = Uniform(0, 1) == 0 ? std::optional<int>() : std::optional<int>(IDC_AMBOS);
        odd.code = kScrollLineDown;
      }
      out.push_back(odd);
    } else {
      out.push_back(PaintEvent{});
    }
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::mt19937_64 random_;
};

TEST(Soak, RandomGesturesKeepEveryRuleAndResetIsExact) {
  ViewerHarness harness;
  GestureSource source(20261218);
  std::vector<Event> gesture;
  int64_t gestures = 0;
  while (harness.stats().events < gEventCount) {
    source.Next(harness.viewer(), gesture);
    const bool checkPixels = gestures++ % kPixelCheckEvery == 0;
    for (const Event& event : gesture) {
      const std::string fault = harness.Apply(event, checkPixels);
      ASSERT_EQ(fault, "");
    }
  }
  const HarnessStats stats = harness.stats();
  const std::string fault = harness.Apply(ClickEvent{IDC_INICIALIZAR}, true);
  EXPECT_EQ(fault, "");

  std::printf("soak: %lld events, %lld frames, %lld turns\n", static_cast<long long>(stats.events),
              static_cast<long long>(stats.frames), static_cast<long long>(stats.turnsSinceReset));
  std::printf("soak: largest drift of a vertex's distance from 400: %.3e (allowed %.3e)\n",
              stats.largestDrift, DriftBound(stats.turnsSinceReset));
  std::printf("soak: largest section: %d entries, %d points; farthest line end %.3f px\n",
              stats.largestEntryCount, stats.largestPointCount, stats.farthestLineEnd);
  RecordProperty("events", std::to_string(stats.events));
  RecordProperty("largest_drift", std::to_string(stats.largestDrift));
  RecordProperty("largest_entries", std::to_string(stats.largestEntryCount));

  // Every event's checks held (the loop stops at the first fault); what is
  // left to see is that a long random run does cut the hypercube in general
  // position.
  EXPECT_GE(stats.largestEntryCount, 30);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--events=", 9) == 0) {
      char* end = nullptr;
      const long long count = std::strtoll(argv[i] + 9, &end, 10);
      if (*end != '\0' || count <= 0) {
        std::fprintf(stderr, "--events needs a positive count, not '%s'\n", argv[i] + 9);
        return 2;
      }
      gEventCount = count;
    } else {
      std::fprintf(stderr, "unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
