// The user's and the window's messages as plain values, and the decoding of
// arbitrary bytes into a run of them, so that fuzzing and the soak share one
// description of what can arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class EventKind : uint8_t { kScroll, kProyeccion, kSeccion, kAmbos, kInicializar, kPaint };

struct Event {
  EventKind kind = EventKind::kPaint;
  // Scroll messages only: the code, the thumb position and the sending
  // control's id (empty when the message names no control).
  uint32_t code = 0;
  int32_t pos = 0;
  std::optional<int> barId;
};

inline Event MakeScroll(std::optional<int> barId, uint32_t code, int32_t pos = 0) {
  return Event{EventKind::kScroll, code, pos, barId};
}

inline Event MakeButton(EventKind kind) { return Event{kind, 0, 0, std::nullopt}; }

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

// One line for a failure message, e.g. "scroll id=1003 code=5 pos=-7".
std::string Describe(const Event& event);
