// The scroll bar of the browser backend as plain C++: its parts, where they
// lie, and the gestures of a pointer and of the keys, turned into the scroll
// codes of the Win32 control. The page only draws what this reports.
#pragma once

#include <cstdint>
#include <functional>

#include "viewer/controls.h"

namespace webfw {

enum class BarPart : int {
  kNone = 0,
  kLineUp = 1,
  kPageUp = 2,
  kThumb = 3,
  kPageDown = 4,
  kLineDown = 5
};

// A vertical bar of width x height pixels with the Win32 control's gestures:
// an arrow sends SB_LINEUP/SB_LINEDOWN, the trough SB_PAGEUP/SB_PAGEDOWN, both
// repeated while held over the same part; a thumb drag sends SB_THUMBTRACK for
// each new position and SB_THUMBPOSITION at the release; every gesture ends
// with SB_ENDSCROLL. The thumb moves only when the program sets the position.
class ScrollBarModel {
 public:
  using Sink = std::function<void(uint32_t code, int position)>;

  static constexpr int kFirstRepeatMs = 400;
  static constexpr int kRepeatMs = 50;
  static constexpr int kMinThumb = 26;

  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetSink(Sink sink) { sink_ = std::move(sink); }

  // The position is kept within the range, as the Win32 control keeps it.
  int SetPos(int position);
  void SetRange(int minimum, int maximum);
  int pos() const { return pos_; }
  int minimum() const { return min_; }
  int maximum() const { return max_; }

  int ArrowLength() const;
  int ThumbLength() const;
  int ThumbTop() const;
  BarPart HitTest(int x, int y) const;
  // The part held down now, or kNone.
  BarPart pressed() const { return part_; }
  bool dragging() const { return dragging_; }

  // Pointer gestures, in the bar's own pixels, with the time in milliseconds.
  void PointerDown(int x, int y, double now);
  void PointerMove(int x, int y);
  void PointerUp();
  // Auto-repeat: when the next repeat is due (negative when none), and the
  // repeat itself.
  double NextRepeat() const { return repeatAt_; }
  void Repeat(double now);

  // A key of the focused bar (a virtual-key code); false when the bar takes
  // no such key. The release of a key it took ends the gesture.
  bool KeyDown(int virtualKey);
  bool KeyUp(int virtualKey);
  // One notch of the wheel: a line up or down, then the end of the gesture.
  void Wheel(bool down);

 private:
  int PositionAt(int y) const;
  void Send(uint32_t code, int position) {
    if (sink_) sink_(code, position);
  }

  Sink sink_;
  int width_ = 0;
  int height_ = 0;
  int min_ = 0;
  int max_ = 0;
  int pos_ = 0;
  BarPart part_ = BarPart::kNone;
  uint32_t repeatCode_ = 0;
  double repeatAt_ = -1;
  int pointerX_ = 0;
  int pointerY_ = 0;
  bool dragging_ = false;
  int dragOffset_ = 0;
  int trackPosition_ = 0;
  int keyHeld_ = 0;
};

}  // namespace webfw
