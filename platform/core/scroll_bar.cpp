// The dialog core's scroll bar: geometry, hit testing, and the gestures of
// the pointer, the keys and the wheel as scroll codes.
#include "platform/core/scroll_bar.h"

#include <algorithm>
#include <cmath>

namespace dlgcore {
namespace {

// A value's pixel offset within `span` pixels, rounded to the nearest pixel.
int PixelOf(int minimum, int maximum, int value, int span) {
  const long long range = static_cast<long long>(maximum) - minimum;
  if (range <= 0 || span <= 0) return 0;
  const long long offset = std::clamp<long long>(value - static_cast<long long>(minimum), 0, range);
  return static_cast<int>((offset * span + range / 2) / range);
}

// The value a pixel offset stands for, rounded to the nearest value.
int ValueOf(int minimum, int maximum, int pixel, int span) {
  const long long range = static_cast<long long>(maximum) - minimum;
  if (range <= 0 || span <= 0 || pixel <= 0) return minimum;
  if (pixel >= span) return maximum;
  return static_cast<int>(minimum + (range * pixel + span / 2) / span);
}

double Earliest(double a, double b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

void ScrollBar::SetSize(int width, int height, bool vertical) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  vertical_ = vertical;
}

void ScrollBar::SetPartLengths(int arrow, int thumb) {
  arrowLength_ = arrow;
  thumbLength_ = thumb;
}

int ScrollBar::SetPos(int position) {
  const int previous = pos_;
  pos_ = std::clamp(position, min_, max_);
  return previous;
}

void ScrollBar::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, max_);
}

int ScrollBar::ArrowLength() const {
  const int arrow = arrowLength_ >= 0 ? arrowLength_ : Thickness();
  return std::min(arrow, Length() / 2);
}

int ScrollBar::ThumbLength() const {
  const int track = Length() - 2 * ArrowLength();
  return std::min(thumbLength_ >= 0 ? thumbLength_ : kThumbLength, std::max(0, track));
}

int ScrollBar::ThumbStart() const {
  const int track = Length() - 2 * ArrowLength();
  return ArrowLength() + PixelOf(min_, max_, pos_, track - ThumbLength());
}

BarPart ScrollBar::HitTest(int x, int y) const {
  const int along = Along(x, y);
  const int across = Across(x, y);
  if (across < 0 || across >= Thickness() || along < 0 || along >= Length()) return BarPart::kNone;
  const int arrow = ArrowLength();
  if (along < arrow) return BarPart::kLineUp;
  if (along >= Length() - arrow) return BarPart::kLineDown;
  const int start = ThumbStart();
  if (along < start) return BarPart::kPageUp;
  if (along < start + ThumbLength()) return BarPart::kThumb;
  return BarPart::kPageDown;
}

int ScrollBar::PositionAt(int along) const {
  const int track = Length() - 2 * ArrowLength();
  return ValueOf(min_, max_, along - dragOffset_ - ArrowLength(), track - ThumbLength());
}

void ScrollBar::PointerDown(int x, int y, double now) {
  if (part_ != BarPart::kNone) return;  // one gesture at a time
  pointerX_ = x;
  pointerY_ = y;
  part_ = HitTest(x, y);
  switch (part_) {
    case BarPart::kLineUp:
      repeatCode_ = SB_LINEUP;
      break;
    case BarPart::kLineDown:
      repeatCode_ = SB_LINEDOWN;
      break;
    case BarPart::kPageUp:
      repeatCode_ = SB_PAGEUP;
      break;
    case BarPart::kPageDown:
      repeatCode_ = SB_PAGEDOWN;
      break;
    case BarPart::kThumb:
      dragOffset_ = Along(x, y) - ThumbStart();
      dragging_ = true;
      trackPosition_ = pos_;
      return;
    case BarPart::kNone:
      return;
  }
  repeatAt_ = now + kFirstRepeatMs;
  Send(repeatCode_, 0);
}

void ScrollBar::PointerMove(int x, int y) {
  if (part_ == BarPart::kNone) return;
  pointerX_ = x;
  pointerY_ = y;
  if (!dragging_) return;
  const int position = PositionAt(Along(x, y));
  if (position != trackPosition_) {
    trackPosition_ = position;
    Send(SB_THUMBTRACK, position);
  }
}

void ScrollBar::PointerUp() {
  if (part_ == BarPart::kNone) return;
  const bool dragged = dragging_;
  part_ = BarPart::kNone;
  dragging_ = false;
  repeatAt_ = -1;
  if (dragged) Send(SB_THUMBPOSITION, trackPosition_);
  Send(SB_ENDSCROLL, 0);
}

bool ScrollBar::KeyDown(int virtualKey) {
  UINT code = 0;
  switch (virtualKey) {
    case kVkUp:
    case kVkLeft:
      code = SB_LINEUP;
      break;
    case kVkDown:
    case kVkRight:
      code = SB_LINEDOWN;
      break;
    case kVkPrior:
      code = SB_PAGEUP;
      break;
    case kVkNext:
      code = SB_PAGEDOWN;
      break;
    case kVkHome:
      code = SB_TOP;
      break;
    case kVkEnd:
      code = SB_BOTTOM;
      break;
    default:
      return false;
  }
  if (std::find(keysHeld_.begin(), keysHeld_.end(), virtualKey) == keysHeld_.end())
    keysHeld_.push_back(virtualKey);
  Send(code, 0);
  return true;
}

bool ScrollBar::KeyUp(int virtualKey) {
  const auto held = std::find(keysHeld_.begin(), keysHeld_.end(), virtualKey);
  if (held == keysHeld_.end()) return false;
  keysHeld_.erase(held);
  Send(SB_ENDSCROLL, 0);
  return true;
}

int ScrollBar::Wheel(double delta) {
  if (!std::isfinite(delta) || delta == 0) return 0;
  if ((delta > 0 && wheel_ < 0) || (delta < 0 && wheel_ > 0)) wheel_ = 0;
  wheel_ += delta;
  const double whole = std::trunc(wheel_ / kWheelNotch);
  // The part of a notch left over stays for the next event; whole notches
  // beyond the cap are dropped with the event.
  wheel_ -= whole * kWheelNotch;
  const int notches = static_cast<int>(std::min<double>(std::fabs(whole), kMaxNotchesPerEvent));
  const UINT code = whole > 0 ? SB_LINEUP : SB_LINEDOWN;
  for (int i = 0; i < notches; ++i) {
    Send(code, 0);
    Send(SB_ENDSCROLL, 0);
  }
  return notches;
}

void ScrollBar::Cancel() {
  const bool running = part_ != BarPart::kNone || !keysHeld_.empty();
  part_ = BarPart::kNone;
  dragging_ = false;
  repeatAt_ = -1;
  keysHeld_.clear();
  if (running) Send(SB_ENDSCROLL, 0);
}

void ScrollBar::SetFocused(bool focused, double now) {
  if (focused == focused_) return;
  focused_ = focused;
  inverted_ = focused;
  blinkAt_ = focused ? now + kBlinkMs : -1;
  // Keys held while the focus leaves end with it.
  if (!focused && !keysHeld_.empty()) {
    keysHeld_.clear();
    Send(SB_ENDSCROLL, 0);
  }
}

double ScrollBar::NextDue() const { return Earliest(repeatAt_, blinkAt_); }

bool ScrollBar::Tick(double now) {
  bool changed = false;
  if (blinkAt_ >= 0 && blinkAt_ <= now) {
    inverted_ = !inverted_;
    // Due times step on from the last one, so a late tick does not drift.
    while (blinkAt_ <= now) blinkAt_ += kBlinkMs;
    changed = true;
  }
  if (part_ != BarPart::kNone && !dragging_ && repeatAt_ >= 0 && repeatAt_ <= now) {
    repeatAt_ = now + kRepeatMs;
    // As on Win32, the repeat pauses while the pointer is off its part.
    if (HitTest(pointerX_, pointerY_) == part_) Send(repeatCode_, 0);
  }
  return changed;
}

double WheelUnitsOfPage(double deltaY, int deltaMode) {
  // A page's wheel event: pixels (mode 0), lines (1) or pages (2), positive
  // towards the user. 100 pixels, 3 lines or a third of a page is a notch.
  const double perUnit = deltaMode == 1 ? 40.0 : deltaMode == 2 ? 360.0 : 1.2;
  return -deltaY * perUnit;
}

}  // namespace dlgcore
