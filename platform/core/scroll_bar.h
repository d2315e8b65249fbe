// The scroll-bar control of the dialog core, without a toolkit: where its
// parts lie, and the gestures of a pointer, of the keys and of the wheel
// turned into the scroll codes of the Win32 control. Time comes in as an
// argument (milliseconds on any steady clock), so nothing here waits.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/framework.h"

namespace dlgcore {

enum class BarPart : int {
  kNone = 0,
  kLineUp = 1,
  kPageUp = 2,
  kThumb = 3,
  kPageDown = 4,
  kLineDown = 5
};

// The Win32 control's timings: the first auto-repeat of a held part, the
// repeats after it, and the caret blink time its focused thumb blinks at.
inline constexpr int kFirstRepeatMs = 400;
inline constexpr int kRepeatMs = 50;
inline constexpr int kBlinkMs = 530;
// The wheel: 120 of delta is one notch (WHEEL_DELTA), and one event turns
// the bar by at most this many notches, however large its delta.
inline constexpr int kWheelNotch = 120;
inline constexpr int kMaxNotchesPerEvent = 10;

// Virtual-key codes of the keys the dialog core takes.
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkPrior = 0x21;
inline constexpr int kVkNext = 0x22;
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkApps = 0x5D;
inline constexpr int kVkF4 = 0x73;
inline constexpr int kVkF10 = 0x79;

// A scroll bar of width x height pixels with the Win32 control's gestures: an
// arrow sends SB_LINEUP/SB_LINEDOWN, the trough SB_PAGEUP/SB_PAGEDOWN, both
// repeated while held (after kFirstRepeatMs, then every kRepeatMs) and paused
// while the pointer is off the part they began on; a thumb drag sends
// SB_THUMBTRACK for each new position and SB_THUMBPOSITION at the release;
// every gesture ends with SB_ENDSCROLL. A key of the focused bar sends its
// code at each press and auto-repeat, and SB_ENDSCROLL at its release. The
// thumb moves only when the program sets the position.
class ScrollBar {
 public:
  using Sink = std::function<void(UINT code, int position)>;

  // The thumb's length where the view sets none.
  static constexpr int kThumbLength = 26;

  void SetSize(int width, int height, bool vertical = true);
  // The lengths along the bar of each arrow and of the thumb, for a view
  // whose toolkit draws them at other sizes (negative: the defaults, arrows
  // as long as the bar is thick).
  void SetPartLengths(int arrow, int thumb);
  void SetSink(Sink sink) { sink_ = std::move(sink); }

  // The position is kept within the range, as the Win32 control keeps it.
  int SetPos(int position);
  void SetRange(int minimum, int maximum);
  int pos() const { return pos_; }
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  bool vertical() const { return vertical_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Geometry along the bar (y of a vertical bar, x of a horizontal one).
  int ArrowLength() const;
  int ThumbLength() const;
  int ThumbStart() const;
  BarPart HitTest(int x, int y) const;
  // The part held down now (kNone when none), and whether it is the thumb.
  BarPart pressed() const { return part_; }
  bool dragging() const { return dragging_; }
  // Whether a key of the bar is held (its release will end the scroll).
  bool keyHeld() const { return !keysHeld_.empty(); }

  // Pointer gestures, in the bar's own pixels.
  void PointerDown(int x, int y, double now);
  void PointerMove(int x, int y);
  void PointerUp();
  // A key of the focused bar (a virtual-key code); false when the bar takes
  // no such key. A key held down comes again as auto-repeats (repeat true).
  bool KeyDown(int virtualKey);
  bool KeyUp(int virtualKey);
  // A wheel turn over the bar, in wheel units (kWheelNotch a notch, positive
  // away from the user). Deltas are summed exactly; each whole notch sends
  // SB_LINEUP or SB_LINEDOWN and then SB_ENDSCROLL, at most
  // kMaxNotchesPerEvent of them for one event; the notches beyond are
  // dropped. A turn the other way starts afresh. Returns the notches taken.
  int Wheel(double delta);
  // Something else took the input (a modal box, a menu, another window, a
  // hidden page): a held part or key stops, its repeats stop, and the
  // gesture ends with SB_ENDSCROLL, once. Nothing happens when none runs.
  void Cancel();

  // The focus: a focused bar's thumb blinks, inverted every kBlinkMs.
  void SetFocused(bool focused, double now);
  bool focused() const { return focused_; }
  bool thumbInverted() const { return inverted_; }

  // The timers: when the next repeat or blink falls due (negative: none),
  // and what is due at `now`. Tick returns true when the look changed.
  double NextDue() const;
  bool Tick(double now);

 private:
  int Along(int x, int y) const { return vertical_ ? y : x; }
  int Across(int x, int y) const { return vertical_ ? x : y; }
  int Length() const { return vertical_ ? height_ : width_; }
  int Thickness() const { return vertical_ ? width_ : height_; }
  int PositionAt(int along) const;
  void Send(UINT code, int position) {
    if (sink_) sink_(code, position);
  }

  Sink sink_;
  int width_ = 0;
  int height_ = 0;
  bool vertical_ = true;
  int arrowLength_ = -1;
  int thumbLength_ = -1;
  int min_ = 0;
  int max_ = 0;
  int pos_ = 0;
  BarPart part_ = BarPart::kNone;
  UINT repeatCode_ = 0;
  double repeatAt_ = -1;
  int pointerX_ = 0;
  int pointerY_ = 0;
  bool dragging_ = false;
  int dragOffset_ = 0;
  int trackPosition_ = 0;
  std::vector<int> keysHeld_;
  double wheel_ = 0;  // wheel units not yet taken as a notch
  bool focused_ = false;
  bool inverted_ = false;
  double blinkAt_ = -1;
};

// A page's wheel event (DOM deltaY and deltaMode: 0 pixels, 1 lines, 2
// pages) in wheel units: 100 pixels, 3 lines or a third of a page a notch.
double WheelUnitsOfPage(double deltaY, int deltaMode);

}  // namespace dlgcore
