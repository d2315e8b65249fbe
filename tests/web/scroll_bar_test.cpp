// The browser backend's scroll bar: where its parts lie and the scroll codes
// each gesture sends, as the Win32 control sends them.
#include "platform/web/scroll_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using webfw::BarPart;
using webfw::ScrollBarModel;
using Sent = std::vector<std::pair<uint32_t, int>>;

// Drives the scroll bar model through sizes, pointer gestures, keys and the wheel, and compares
// the codes it sends with the expected sequence. Each test makes its own Bar, whose sink appends
// every code and position to `sent`, so order and repeats count as well as content. Times are
// passed in as plain numbers, so no test waits on a clock. A gesture opens with a press and closes
// with a release, and kScrollEnd comes last.
constexpr int kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkReturn = 0x0D;

// The main dialog's bar: 10 x 175 dialog units are 15 x 284 pixels.
struct Bar {
  ScrollBarModel model;
  Sent sent;

  Bar(int minimum, int maximum, int position) {
    model.SetSize(15, 284);
    model.SetRange(minimum, maximum);
    model.SetPos(position);
    // The sink captures `this`, so a Bar must stay where it was built; a copy would still record
    // into the original. It is set last, so `sent` holds only what follows the setup.
    model.SetSink([this](uint32_t code, int pos) { sent.emplace_back(code, pos); });
  }
};

TEST(WebScrollBarGeometry, ArrowsAtTheEndsThumbWithinTheTrack) {
  Bar bar(0, 720, 0);
  EXPECT_EQ(bar.model.ArrowLength(), 15);
  EXPECT_EQ(bar.model.ThumbLength(), 26);
  EXPECT_EQ(bar.model.ThumbTop(), 15);
  bar.model.SetPos(720);
  // The thumb's last place, 243: the bar's height less the lower arrow and the thumb itself.
  EXPECT_EQ(bar.model.ThumbTop(), 284 - 15 - 26);
  bar.model.SetPos(360);
  // The track is 284 - 30 = 254 pixels and the thumb takes 26, which leaves 228 to travel. Half
  // the range is 114 pixels, so the top is at 129.
  EXPECT_EQ(bar.model.ThumbTop(), 15 + (284 - 30 - 26) / 2);
}

TEST(WebScrollBarGeometry, PositionKeptWithinTheRange) {
  Bar bar(-470, 470, 0);
  // SetPos returns the position before the call, here 0, while the new one is cut to 470.
  EXPECT_EQ(bar.model.SetPos(1000), 0);
  EXPECT_EQ(bar.model.pos(), 470);
  bar.model.SetPos(-32768);
  EXPECT_EQ(bar.model.pos(), -470);
  // A new range pulls the position in as well: -470 lies below 0..100 and becomes 0.
  bar.model.SetRange(0, 100);
  EXPECT_EQ(bar.model.pos(), 0);
}

TEST(WebScrollBarGeometry, HitTestOfEachPart) {
  Bar bar(0, 720, 360);
  // At the middle position the thumb covers rows 129 to 154, so the lower trough begins at 155,
  // top + 26.
  const int top = bar.model.ThumbTop();
  const struct {
    const char* name;
    int x, y;
    BarPart part;
    // clang-format off
  } rows[] = {
      {"up arrow, first pixel", 0, 0, BarPart::kLineUp},
      {"up arrow, last pixel", 14, 14, BarPart::kLineUp},
      {"trough above the thumb", 7, top - 1, BarPart::kPageUp},
      {"thumb, first pixel", 7, top, BarPart::kThumb},
      {"thumb, last pixel", 7, top + 25, BarPart::kThumb},
      {"trough below the thumb", 7, top + 26, BarPart::kPageDown},
      {"down arrow, first pixel", 7, 284 - 15, BarPart::kLineDown},
      {"down arrow, last pixel", 7, 283, BarPart::kLineDown},
      {"left of the bar", -1, 100, BarPart::kNone},
      {"right of the bar", 15, 100, BarPart::kNone},
      {"below the bar", 7, 284, BarPart::kNone},
  };
  // clang-format on
  for (const auto& row : rows) {
    EXPECT_EQ(bar.model.HitTest(row.x, row.y), row.part) << row.name;
  }
}

TEST(WebScrollBarPointer, ArrowsAndTroughSendTheirCodeThenTheEnd) {
  const struct {
    const char* name;
    int y;
    uint32_t code;
  } rows[] = {{"up arrow", 5, kScrollLineUp},
              {"down arrow", 280, kScrollLineDown},
              {"trough above", 20, kScrollPageUp},
              {"trough below", 250, kScrollPageDown}};
  for (const auto& row : rows) {
    Bar bar(0, 720, 100);
    bar.model.PointerDown(7, row.y, 1000);
    EXPECT_EQ(bar.model.pressed(), bar.model.HitTest(7, row.y)) << row.name;
    bar.model.PointerUp();
    // Line and page codes carry position 0; only the thumb codes report a real one.
    EXPECT_EQ(bar.sent, (Sent{{row.code, 0}, {kScrollEnd, 0}})) << row.name;
    EXPECT_EQ(bar.model.pressed(), BarPart::kNone) << row.name;
    // A negative time means that no repeat is pending.
    EXPECT_LT(bar.model.NextRepeat(), 0) << row.name;
  }
}

TEST(WebScrollBarPointer, HeldArrowRepeatsAfterTheFirstDelayAndPausesOffThePart) {
  Bar bar(0, 720, 0);
  bar.model.PointerDown(7, 280, 1000);
  EXPECT_EQ(bar.model.NextRepeat(), 1000 + ScrollBarModel::kFirstRepeatMs);
  // The next repeat is counted from the time passed in, not from the time the last one was due.
  bar.model.Repeat(1400);
  EXPECT_EQ(bar.model.NextRepeat(), 1400 + ScrollBarModel::kRepeatMs);
  bar.model.PointerMove(7, 100);  // off the arrow: the repeat pauses
  // Sends nothing while the pointer is off the arrow. The three line codes expected below come
  // from the press and from the repeats at 1400 and 1500.
  bar.model.Repeat(1450);
  bar.model.PointerMove(7, 282);  // back on it
  bar.model.Repeat(1500);
  bar.model.PointerUp();
  EXPECT_EQ(
      bar.sent,
      (Sent{{kScrollLineDown, 0}, {kScrollLineDown, 0}, {kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(WebScrollBarPointer, ThumbDragTracksEachNewPositionThenReportsIt) {
  Bar bar(0, 720, 0);
  const int grip = bar.model.ThumbTop() + 10;
  bar.model.PointerDown(7, grip, 0);
  EXPECT_TRUE(bar.model.dragging());
  bar.model.PointerMove(7, grip);        // no move, nothing sent
  // 57 of 228 pixels over a range of 720 gives 720 / 4 = 180. The same move again sends nothing,
  // as the position is unchanged.
  bar.model.PointerMove(30, grip + 57);  // a quarter of the 228-pixel span; off the bar counts too
  bar.model.PointerMove(30, grip + 57);
  bar.model.PointerMove(7, grip + 1000);  // past the end: the maximum
  bar.model.PointerUp();
  EXPECT_EQ(bar.sent, (Sent{{kScrollThumbTrack, 180},
                            {kScrollThumbTrack, 720},
                            {kScrollThumbPosition, 720},
                            {kScrollEnd, 0}}));
  // The thumb stays where the program put it.
  EXPECT_EQ(bar.model.pos(), 0);
}

TEST(WebScrollBarPointer, DragFromAnOffsetGripKeepsTheOffset) {
  Bar bar(-470, 470, 0);
  const int top = bar.model.ThumbTop();
  bar.model.PointerDown(7, top + 3, 0);
  // The thumb moves by the pointer's shift since the press, not to the pointer. One pixel is 940 /
  // 228 = 4.12 positions, which rounds to -4 going up.
  bar.model.PointerMove(7, top + 3 - 1);  // one pixel up from the middle
  bar.model.PointerUp();
  // A fatal check, because the lines below index into `sent`. The three entries are the track, the
  // final position and the end.
  ASSERT_EQ(bar.sent.size(), 3u);
  EXPECT_EQ(bar.sent[0].first, static_cast<uint32_t>(kScrollThumbTrack));
  EXPECT_EQ(bar.sent[0].second, -4);  // 940 over 228 pixels, rounded
}

TEST(WebScrollBarPointer, SecondPressDuringAGestureIsIgnored) {
  Bar bar(0, 720, 0);
  bar.model.PointerDown(7, 280, 0);
  // This press lands on the up arrow, yet the first gesture goes on. The second release finds
  // nothing pressed and sends no second end.
  bar.model.PointerDown(7, 5, 10);
  bar.model.PointerUp();
  bar.model.PointerUp();
  EXPECT_EQ(bar.sent, (Sent{{kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(WebScrollBarKeys, EachKeyItsCodeAndTheReleaseTheEnd) {
  const struct {
    int key;
    uint32_t code;
  } rows[] = {{kVkUp, kScrollLineUp},      {kVkLeft, kScrollLineUp},  {kVkDown, kScrollLineDown},
              {kVkRight, kScrollLineDown}, {kVkPrior, kScrollPageUp}, {kVkNext, kScrollPageDown},
              {kVkHome, kScrollTop},       {kVkEnd, kScrollBottom}};
  // Holding a key sends its code again for each KeyDown, but the end comes only once, with the
  // release.
  for (const auto& row : rows) {
    Bar bar(0, 720, 0);
    EXPECT_TRUE(bar.model.KeyDown(row.key));
    EXPECT_TRUE(bar.model.KeyDown(row.key));  // the key's auto-repeat
    EXPECT_TRUE(bar.model.KeyUp(row.key));
    EXPECT_EQ(bar.sent, (Sent{{row.code, 0}, {row.code, 0}, {kScrollEnd, 0}})) << row.key;
  }
}

TEST(WebScrollBarKeys, OtherKeysAreNotTheBars) {
  Bar bar(0, 720, 0);
  EXPECT_FALSE(bar.model.KeyDown(kVkReturn));
  EXPECT_FALSE(bar.model.KeyUp(kVkReturn));
  EXPECT_FALSE(bar.model.KeyUp(kVkDown));  // a release with no press
  EXPECT_TRUE(bar.sent.empty());
}

TEST(WebScrollBarWheel, ANotchIsALineAndItsEnd) {
  Bar bar(0, 720, 0);
  // `true` is a notch down and `false` one up. A notch has no release, so each sends its own end
  // at once.
  bar.model.Wheel(true);
  bar.model.Wheel(false);
  EXPECT_EQ(bar.sent,
            (Sent{{kScrollLineDown, 0}, {kScrollEnd, 0}, {kScrollLineUp, 0}, {kScrollEnd, 0}}));
}

}  // namespace
