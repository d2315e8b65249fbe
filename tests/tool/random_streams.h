// Random event streams for the tool suite: thumb drags across whole ranges,
// hostile 16-bit and 32-bit thumb positions, arrow steps, trough and key codes,
// high codes, foreign senders, the buttons and the reset, and paints; the same
// for a given seed everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tools/replay/events.h"
#include "viewer/bars.h"
#include "viewer/buttons.h"

namespace tooltest {

inline std::vector<replay::Event> RandomStream(uint32_t seed, size_t length) {
  std::mt19937 random(seed);
  const auto uniform = [&](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random);
  };
  std::vector<replay::Event> events;
  while (events.size() < length) {
    const BarRow& bar = kBars[uniform(0, kBarCount - 1)];
    switch (uniform(0, 7)) {
      case 0: {  // a drag of the thumb, a few units a message
        int64_t pos = uniform(bar.minimum, bar.maximum);
        const int64_t target = uniform(bar.minimum, bar.maximum);
        while (pos != target && events.size() < length) {
          const int64_t step = std::min<int64_t>(std::llabs(target - pos), uniform(1, 12));
          pos += target > pos ? step : -step;
          events.push_back(replay::ScrollEvent{bar.id, 5, static_cast<int32_t>(pos)});
        }
        events.push_back(replay::ScrollEvent{bar.id, 4, static_cast<int32_t>(pos)});
        events.push_back(replay::ScrollEvent{bar.id, 8, 0});
        break;
      }
      case 1:  // hostile thumb positions
        events.push_back(replay::ScrollEvent{
            bar.id, static_cast<uint32_t>(uniform(4, 5)),
            static_cast<int32_t>(uniform(0, 3) == 0 ? uniform(INT32_MIN, INT32_MAX)
                                                    : uniform(-32768, 65535))});
        break;
      case 2: {  // arrow steps, past the ends too
        const uint32_t code = static_cast<uint32_t>(uniform(0, 1));
        for (int64_t n = uniform(1, 60); n > 0; --n) {
          events.push_back(replay::ScrollEvent{bar.id, code, 0});
        }
        break;
      }
      case 3:  // trough, Home and End, the end of a gesture, codes beyond them
        events.push_back(replay::ScrollEvent{
            bar.id, static_cast<uint32_t>(uniform(0, 1) ? uniform(2, 8) : uniform(9, UINT32_MAX)),
            static_cast<int32_t>(uniform(-100, 100))});
        break;
      case 4:  // a message from no bar, or from a control that is no bar
        events.push_back(replay::ScrollEvent{
            uniform(0, 1) ? std::optional<int>() : std::optional<int>(uniform(-5, 1020)),
            static_cast<uint32_t>(uniform(0, 8)), static_cast<int32_t>(uniform(-500, 500))});
        break;
      case 5:
      case 6:
        events.push_back(replay::ClickEvent{kButtons[uniform(0, kButtonCount - 1)].id});
        break;
      default:
        events.push_back(replay::PaintEvent{});
        break;
    }
  }
  events.resize(length);
  return events;
}

inline std::string EventsText(const std::vector<replay::Event>& events, size_t from = 0,
                              size_t to = SIZE_MAX) {
  std::string text;
  for (size_t i = from; i < std::min(to, events.size()); ++i) {
    text += replay::FormatEvent(events[i]) + "\n";
  }
  return text;
}

}  // namespace tooltest
