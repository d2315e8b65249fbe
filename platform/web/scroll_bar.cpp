// The browser backend's scroll bar: geometry, hit testing, pointer and key
// gestures as scroll codes.
#include "platform/web/scroll_bar.h"

#include <algorithm>

namespace webfw {

namespace {

// Win32 virtual-key codes that KeyDown maps; the arrow keys of both axes drive the one vertical
// bar.
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;

// A value's pixel offset within `span` pixels, rounded to the nearest pixel.
int PixelOf(int minimum, int maximum, int value, int span) {
  // Widened before subtracting, since a range from a large negative minimum to a large maximum
  // overflows int.
  const long long range = static_cast<long long>(maximum) - minimum;
  if (range <= 0 || span <= 0) return 0;
  const long long offset = std::clamp<long long>(value - static_cast<long long>(minimum), 0, range);
  return static_cast<int>((offset * span + range / 2) / range);
}

// The value a pixel offset stands for, rounded to the nearest value.
int ValueOf(int minimum, int maximum, int pixel, int span) {
  const long long range = static_cast<long long>(maximum) - minimum;
  // Both ends are answered before the division, so a drag beyond the track holds at the minimum or
  // maximum.
  if (range <= 0 || span <= 0 || pixel <= 0) return minimum;
  if (pixel >= span) return maximum;
  return static_cast<int>(minimum + (range * pixel + span / 2) / span);
}

}  // namespace

int ScrollBarModel::SetPos(int position) {
  const int previous = pos_;
  pos_ = std::clamp(position, min_, max_);
  return previous;
}

void ScrollBarModel::SetRange(int minimum, int maximum) {
  min_ = minimum;
  // An inverted range collapses to its minimum, which keeps min_ <= max_ as std::clamp requires.
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, max_);
}

// On a short bar the arrows share the height: 16 x 20 gives two of 10 and no track.
int ScrollBarModel::ArrowLength() const { return std::min(width_, height_ / 2); }

int ScrollBarModel::ThumbLength() const {
  const int track = height_ - 2 * ArrowLength();
  // The thumb has a fixed length, whatever the range, and shrinks only when the track is shorter.
  return std::min(kMinThumb, std::max(0, track));
}

int ScrollBarModel::ThumbTop() const {
  const int track = height_ - 2 * ArrowLength();
  // At 16 x 200, range 0 to 90 and position 45, the thumb travels 168 - 26 = 142 pixels; the
  // offset is 71 and the top 87.
  return ArrowLength() + PixelOf(min_, max_, pos_, track - ThumbLength());
}

BarPart ScrollBarModel::HitTest(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return BarPart::kNone;
  const int arrow = ArrowLength();
  if (y < arrow) return BarPart::kLineUp;
  if (y >= height_ - arrow) return BarPart::kLineDown;
  const int top = ThumbTop();
  if (y < top) return BarPart::kPageUp;
  if (y < top + ThumbLength()) return BarPart::kThumb;
  return BarPart::kPageDown;
}

int ScrollBarModel::PositionAt(int y) const {
  const int track = height_ - 2 * ArrowLength();
  // Inverse of ThumbTop: in that bar, a thumb grabbed 5 pixels down and held at y = 92 gives pixel
  // 71, hence 45 again.
  return ValueOf(min_, max_, y - dragOffset_ - ArrowLength(), track - ThumbLength());
}

void ScrollBarModel::PointerDown(int x, int y, double now) {
  // One gesture at a time: a second press, or one during a held key, is ignored.
  if (part_ != BarPart::kNone || keyHeld_ != 0) return;
  pointerX_ = x;
  pointerY_ = y;
  part_ = HitTest(x, y);
  switch (part_) {
    case BarPart::kLineUp:
      repeatCode_ = kScrollLineUp;
      break;
    case BarPart::kLineDown:
      repeatCode_ = kScrollLineDown;
      break;
    case BarPart::kPageUp:
      repeatCode_ = kScrollPageUp;
      break;
    case BarPart::kPageDown:
      repeatCode_ = kScrollPageDown;
      break;
    case BarPart::kThumb:
      // Keeping the grab point stops the thumb from jumping under the pointer.
      dragOffset_ = y - ThumbTop();
      dragging_ = true;
      // Starting from the current position, a press without movement sends no track code.
      trackPosition_ = pos_;
      return;
    case BarPart::kNone:
      return;
  }
  repeatAt_ = now + kFirstRepeatMs;
  Send(repeatCode_, 0);
}

void ScrollBarModel::PointerMove(int x, int y) {
  if (part_ == BarPart::kNone) return;
  // Recorded without a drag too, because Repeat tests where the pointer is now.
  pointerX_ = x;
  pointerY_ = y;
  if (!dragging_) return;
  const int position = PositionAt(y);
  if (position != trackPosition_) {
    trackPosition_ = position;
    Send(kScrollThumbTrack, position);
  }
}

void ScrollBarModel::PointerUp() {
  if (part_ == BarPart::kNone) return;
  // The state is cleared before anything is sent, so the sink already finds the bar idle.
  const bool dragged = dragging_;
  part_ = BarPart::kNone;
  dragging_ = false;
  repeatAt_ = -1;
  if (dragged) Send(kScrollThumbPosition, trackPosition_);
  Send(kScrollEnd, 0);
}

void ScrollBarModel::Repeat(double now) {
  if (part_ == BarPart::kNone || dragging_ || repeatAt_ < 0) return;
  // Counted from now, not from the missed due time, so a late call causes no burst of repeats.
  repeatAt_ = now + kRepeatMs;
  // As on Win32, the repeat pauses while the pointer is off the part it began on.
  if (HitTest(pointerX_, pointerY_) == part_) Send(repeatCode_, 0);
}

bool ScrollBarModel::KeyDown(int virtualKey) {
  uint32_t code = 0;
  switch (virtualKey) {
    case kVkUp:
    case kVkLeft:
      code = kScrollLineUp;
      break;
    case kVkDown:
    case kVkRight:
      code = kScrollLineDown;
      break;
    case kVkPrior:
      code = kScrollPageUp;
      break;
    case kVkNext:
      code = kScrollPageDown;
      break;
    case kVkHome:
      code = kScrollTop;
      break;
    case kVkEnd:
      code = kScrollBottom;
      break;
    default:
      return false;
  }
  // The key is taken but not recorded as held, so its release sends no end code.
  if (part_ != BarPart::kNone) return true;  // the pointer's gesture goes first
  // A second key replaces the first, and only the latest one's release ends the gesture.
  keyHeld_ = virtualKey;
  Send(code, 0);
  return true;
}

bool ScrollBarModel::KeyUp(int virtualKey) {
  if (keyHeld_ == 0 || virtualKey != keyHeld_) return false;
  keyHeld_ = 0;
  Send(kScrollEnd, 0);
  return true;
}

void ScrollBarModel::Wheel(bool down) {
  // Ignored during a press, whose gesture the end code below would otherwise cut short.
  if (part_ != BarPart::kNone) return;
  Send(down ? kScrollLineDown : kScrollLineUp, 0);
  Send(kScrollEnd, 0);
}

}  // namespace webfw
