// The decoding of arbitrary bytes into a run of the user's and the window's
// messages, so that fuzzing and the soak share one description of what can
// arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/replay/events.h"

// The one event type of the events format (replay::Event), named here as
// the harnesses and their tests use it.
using replay::ClickEvent;
using replay::Event;
using replay::PaintEvent;
using replay::ScrollEvent;

inline Event MakeScroll(std::optional<int> barId, uint32_t code, int32_t pos = 0) {
  return ScrollEvent{barId, code, pos};
}

// Inclusive range of a bar's positions; an id that names no bar gets the
// range of a rotation bar.
struct BarRange {
  int32_t minimum;
  int32_t maximum;
};
BarRange RangeOfBar(int barId);

// Reads events from the front of `data` until it is used up. Every byte
// string decodes to some run: unknown kinds, ids, codes and positions all
// have a meaning, so the fuzzer never wastes an input. Most of the input
// space maps to gestures a real bar can make; the rest is hostile: any id
// (or none), any 32-bit code and any 32-bit position.
std::vector<Event> DecodeEvents(const uint8_t* data, size_t size, size_t maxEvents);
