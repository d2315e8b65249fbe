// The dialog core's scroll bar: where its parts lie and the scroll codes each
// gesture sends, as the Win32 control sends them; the end of a gesture when
// something else takes the input; the wheel; the blinking thumb.
#include "platform/core/scroll_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dlgcore;
using Sent = std::vector<std::pair<uint32_t, int>>;

// The Win32 codes as uint32_t, the type of the first half of a Sent entry, so that the expected
// lists can be written in braces without narrowing.
constexpr uint32_t kScrollLineUp = SB_LINEUP, kScrollLineDown = SB_LINEDOWN;
constexpr uint32_t kScrollPageUp = SB_PAGEUP, kScrollPageDown = SB_PAGEDOWN;
constexpr uint32_t kScrollThumbTrack = SB_THUMBTRACK, kScrollThumbPosition = SB_THUMBPOSITION;
constexpr uint32_t kScrollTop = SB_TOP, kScrollBottom = SB_BOTTOM, kScrollEnd = SB_ENDSCROLL;

// The main dialog's bar: 10 x 175 dialog units are 15 x 284 pixels.
struct Bar {
  ScrollBar model;
  Sent sent;

  // The range is set before the position, which would otherwise be clamped to the old range. The
  // sink keeps a pointer to this object, so a Bar must stay where it was built and not be copied
  // or moved.
  Bar(int minimum, int maximum, int position) {
    model.SetSize(15, 284);
    model.SetRange(minimum, maximum);
    model.SetPos(position);
    model.SetSink([this](UINT code, int pos) { sent.emplace_back(code, pos); });
  }
};

TEST(CoreScrollBarGeometry, ArrowsAtTheEndsThumbWithinTheTrack) {
  Bar bar(0, 720, 0);
  EXPECT_EQ(bar.model.ArrowLength(), 15);
  // The two arrows leave 284 - 30 = 254 pixels of track, and a thumb of 26 leaves 228 to travel.
  // The drag tests below work with that span.
  EXPECT_EQ(bar.model.ThumbLength(), 26);
  EXPECT_EQ(bar.model.ThumbStart(), 15);
  bar.model.SetPos(720);
  // At the maximum the thumb touches the down arrow: it starts at 243 and ends just before 269.
  EXPECT_EQ(bar.model.ThumbStart(), 284 - 15 - 26);
  bar.model.SetPos(360);
  // Half the range is half the travel: 15 + 114 = 129.
  EXPECT_EQ(bar.model.ThumbStart(), 15 + (284 - 30 - 26) / 2);
}

TEST(CoreScrollBarGeometry, PositionKeptWithinTheRange) {
  Bar bar(-470, 470, 0);
  // SetPos returns the position it replaces, here 0, while the stored one is clamped to 470.
  EXPECT_EQ(bar.model.SetPos(1000), 0);
  EXPECT_EQ(bar.model.pos(), 470);
  bar.model.SetPos(-32768);
  EXPECT_EQ(bar.model.pos(), -470);
  // A new range clamps the position as well: -470 lies below 0 and becomes 0.
  bar.model.SetRange(0, 100);
  EXPECT_EQ(bar.model.pos(), 0);
}

TEST(CoreScrollBarGeometry, HitTestOfEachPart) {
  Bar bar(0, 720, 360);
  // 129 for this position, so the thumb covers rows 129 to 154 and the down arrow rows 269 to 283.
  // Each part includes its first pixel and stops before the first of the next; the rows below test
  // both sides of these edges.
  const int top = bar.model.ThumbStart();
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

TEST(CoreScrollBarPointer, ArrowsAndTroughSendTheirCodeThenTheEnd) {
  const struct {
    const char* name;
    int y;
    uint32_t code;
  } rows[] = {{"up arrow", 5, kScrollLineUp},
              {"down arrow", 280, kScrollLineDown},
              {"trough above", 20, kScrollPageUp},
              {"trough below", 250, kScrollPageDown}};
  for (const auto& row : rows) {
    // Position 100 puts the thumb about 32 pixels below the up arrow, which leaves trough on both
    // sides: y = 20 is above it and y = 250 below. At position 0 there would be no trough above.
    Bar bar(0, 720, 100);
    bar.model.PointerDown(7, row.y, 1000);
    EXPECT_EQ(bar.model.pressed(), bar.model.HitTest(7, row.y)) << row.name;
    bar.model.PointerUp();
    // The code goes out at the press and the end at the release. The position is 0 in both,
    // although the bar stands at 100: it has a meaning for the two thumb codes alone.
    EXPECT_EQ(bar.sent, (Sent{{row.code, 0}, {kScrollEnd, 0}})) << row.name;
    EXPECT_EQ(bar.model.pressed(), BarPart::kNone) << row.name;
    // Negative means no repeat is pending.
    EXPECT_LT(bar.model.NextDue(), 0) << row.name;
  }
}

TEST(CoreScrollBarPointer, HeldArrowRepeatsAfterTheFirstDelayAndPausesOffThePart) {
  Bar bar(0, 720, 0);
  bar.model.PointerDown(7, 280, 1000);
  EXPECT_EQ(bar.model.NextDue(), 1000 + kFirstRepeatMs);
  // One millisecond short of the first delay of 400, so this must send nothing.
  bar.model.Tick(1399);  // not due yet
  bar.model.Tick(1400);
  EXPECT_EQ(bar.model.NextDue(), 1400 + kRepeatMs);
  bar.model.PointerMove(7, 100);  // off the arrow: the repeat pauses
  // The pointer is away from the arrow, so this tick sends no code, but the gesture stays open and
  // the next tick after the return sends again.
  bar.model.Tick(1450);
  bar.model.PointerMove(7, 282);  // back on it
  bar.model.Tick(1500);
  bar.model.PointerUp();
  // Three line codes: the press, the tick at 1400 and the tick at 1500.
  EXPECT_EQ(
      bar.sent,
      (Sent{{kScrollLineDown, 0}, {kScrollLineDown, 0}, {kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(CoreScrollBarPointer, ThumbDragTracksEachNewPositionThenReportsIt) {
  Bar bar(0, 720, 0);
  // Ten pixels into the thumb. The drag keeps this distance, so the moves below can be read as
  // travel of the thumb itself.
  const int grip = bar.model.ThumbStart() + 10;
  bar.model.PointerDown(7, grip, 0);
  EXPECT_TRUE(bar.model.dragging());
  bar.model.PointerMove(7, grip);        // no move, nothing sent
  // 57 of 228 pixels is a quarter, and a quarter of 720 is 180.
  bar.model.PointerMove(30, grip + 57);  // a quarter of the 228-pixel span; off the bar counts too
  // The same position as before, so no second track code.
  bar.model.PointerMove(30, grip + 57);
  bar.model.PointerMove(7, grip + 1000);  // past the end: the maximum
  bar.model.PointerUp();
  // The release reports the final position first and then the end, so a program that ignores the
  // tracking still learns where the thumb was dropped.
  EXPECT_EQ(bar.sent, (Sent{{kScrollThumbTrack, 180},
                            {kScrollThumbTrack, 720},
                            {kScrollThumbPosition, 720},
                            {kScrollEnd, 0}}));
  // The thumb stays where the program put it.
  EXPECT_EQ(bar.model.pos(), 0);
}

TEST(CoreScrollBarPointer, DragFromAnOffsetGripKeepsTheOffset) {
  Bar bar(-470, 470, 0);
  const int top = bar.model.ThumbStart();
  bar.model.PointerDown(7, top + 3, 0);
  // One pixel is worth 940 / 228 = 4.12 positions, so the thumb goes from 0 to -4. Had the grip
  // offset of 3 been lost, the jump would be larger.
  bar.model.PointerMove(7, top + 3 - 1);  // one pixel up from the middle
  bar.model.PointerUp();
  // Track, final position and end; the count is asserted because the entries are indexed next.
  ASSERT_EQ(bar.sent.size(), 3u);
  EXPECT_EQ(bar.sent[0].first, static_cast<uint32_t>(kScrollThumbTrack));
  EXPECT_EQ(bar.sent[0].second, -4);  // 940 over 228 pixels, rounded
}

TEST(CoreScrollBarPointer, SecondPressDuringAGestureIsIgnored) {
  Bar bar(0, 720, 0);
  bar.model.PointerDown(7, 280, 0);
  // On the up arrow, while the down arrow is still held: it neither sends a code nor takes the
  // gesture over.
  bar.model.PointerDown(7, 5, 10);
  bar.model.PointerUp();
  // The gesture has already ended, so this release sends no second end.
  bar.model.PointerUp();
  EXPECT_EQ(bar.sent, (Sent{{kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(CoreScrollBarKeys, EachKeyItsCodeAndTheReleaseTheEnd) {
  const struct {
    int key;
    uint32_t code;
  } rows[] = {{kVkUp, kScrollLineUp},      {kVkLeft, kScrollLineUp},  {kVkDown, kScrollLineDown},
              {kVkRight, kScrollLineDown}, {kVkPrior, kScrollPageUp}, {kVkNext, kScrollPageDown},
              {kVkHome, kScrollTop},       {kVkEnd, kScrollBottom}};
  for (const auto& row : rows) {
    Bar bar(0, 720, 0);
    EXPECT_TRUE(bar.model.KeyDown(row.key));
    // A repeated press sends its code again but opens no new gesture, so one release closes both.
    EXPECT_TRUE(bar.model.KeyDown(row.key));  // the key's auto-repeat
    EXPECT_TRUE(bar.model.KeyUp(row.key));
    EXPECT_EQ(bar.sent, (Sent{{row.code, 0}, {row.code, 0}, {kScrollEnd, 0}})) << row.key;
  }
}

TEST(CoreScrollBarKeys, OtherKeysAreNotTheBars) {
  Bar bar(0, 720, 0);
  EXPECT_FALSE(bar.model.KeyDown(kVkReturn));
  EXPECT_FALSE(bar.model.KeyUp(kVkReturn));
  // With no key held there is no gesture to end, and the bar reports the release as not its own.
  EXPECT_FALSE(bar.model.KeyUp(kVkDown));  // a release with no press
  EXPECT_TRUE(bar.sent.empty());
}

// ---------------------------------------------------------------------------
// The end of a gesture when something else takes the input.

TEST(CoreScrollBarCancel, AHeldArrowStopsWithOneEndAndRepeatsNoMore) {
  Bar bar(0, 720, 0);
  bar.model.PointerDown(7, 280, 0);
  bar.model.Cancel();
  // Cancel must clear the pressed part along with the timer, or the bar would still count as held
  // and ignore the next press.
  EXPECT_EQ(bar.model.pressed(), BarPart::kNone);
  EXPECT_LT(bar.model.NextDue(), 0);
  bar.model.Tick(2000);  // long after: no repeat
  bar.model.PointerUp();  // the release, in the box or the menu that took the input
  bar.model.Cancel();     // a second cancel: nothing more
  EXPECT_EQ(bar.sent, (Sent{{kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(CoreScrollBarCancel, AHeldKeyEndsAndThePointerWorksAgain) {
  Bar bar(0, 720, 0);
  EXPECT_TRUE(bar.model.KeyDown(kVkDown));
  bar.model.Cancel();
  EXPECT_FALSE(bar.model.keyHeld());
  EXPECT_FALSE(bar.model.KeyUp(kVkDown));  // released in the menu: nothing more
  // Proves that the cancelled key leaves nothing behind that would make the bar ignore a new
  // gesture.
  bar.model.PointerDown(7, 5, 0);
  bar.model.PointerUp();
  EXPECT_EQ(bar.sent, (Sent{{kScrollLineDown, 0},
                            {kScrollEnd, 0},
                            {kScrollLineUp, 0},
                            {kScrollEnd, 0}}));
}

TEST(CoreScrollBarCancel, ADragEndsWhereTheThumbIsWithOneEnd) {
  Bar bar(0, 720, 0);
  const int grip = bar.model.ThumbStart() + 10;
  bar.model.PointerDown(7, grip, 0);
  bar.model.PointerMove(7, grip + 57);
  bar.model.KeyDown(kVkDown);  // a key and the pointer together: one end for both
  bar.model.Cancel();
  EXPECT_FALSE(bar.model.dragging());
  // The drag is over, so moving on sends no track code.
  bar.model.PointerMove(7, grip + 100);
  // Unlike a release, the cancel sends no final thumb position: the track code of 180 was the last
  // word on where the thumb is.
  EXPECT_EQ(bar.sent, (Sent{{kScrollThumbTrack, 180}, {kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(CoreScrollBarCancel, NothingHeldSendsNothing) {
  Bar bar(0, 720, 0);
  // Cancel is tried both on an untouched bar and after a finished gesture, and neither may add an
  // end.
  bar.model.Cancel();
  bar.model.PointerDown(7, 280, 0);
  bar.model.PointerUp();
  bar.model.Cancel();
  EXPECT_EQ(bar.sent, (Sent{{kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

TEST(CoreScrollBarKeys, TheFocusLeavingEndsAHeldKey) {
  Bar bar(0, 720, 0);
  bar.model.SetFocused(true, 0);
  bar.model.KeyDown(kVkNext);
  // The key's release will go to whichever control has the focus next, so the bar has to close the
  // gesture now.
  bar.model.SetFocused(false, 10);
  EXPECT_EQ(bar.sent, (Sent{{kScrollPageDown, 0}, {kScrollEnd, 0}}));
}

// ---------------------------------------------------------------------------
// The wheel.

struct WheelRow {
  const char* name;
  std::vector<double> deltas;  // wheel units, 120 a notch, positive away
  std::vector<int> notches;    // taken by each event, negative towards the user
};

// A page pixel is worth -1.2 units, as 100 pixels make a notch of 120 towards the user. Ten events
// of 99 pixels sum to -1188, so the first takes nothing and the other nine one notch each. 1500
// units are 12.5 notches: ten are taken, two dropped and 60 units kept, and 50 more make 110,
// still short of a notch. 1250 keeps 50, so 100 more completes one.
TEST(CoreScrollBarWheel, DeltasSummedExactlyWholeNotchesTakenAtMostTenAnEvent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const WheelRow rows[] = {
      {"one notch away", {120}, {1}},
      {"one notch towards", {-120}, {-1}},
      {"300 pixels of a page are three notches", {WheelUnitsOfPage(300, 0)}, {-3}},
      {"1000 pixels are ten", {WheelUnitsOfPage(1000, 0)}, {-10}},
      {"ten events of 99 pixels as their sum", std::vector<double>(10, WheelUnitsOfPage(99, 0)),
       {0, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"a line-mode event of 3e5 lines takes ten, not millions", {WheelUnitsOfPage(3e5, 1)}, {-10}},
      {"a page-mode event likewise", {WheelUnitsOfPage(-3e5, 2)}, {10}},
      {"smooth 40 three times is one notch", {40, 40, 40}, {0, 0, 1}},
      {"a zero keeps what was summed", {60, 0, 60}, {0, 0, 1}},
      {"a turn the other way starts afresh", {100, -100, -20}, {0, 0, -1}},
      {"whole notches beyond the cap are dropped", {1500, 50}, {10, 0}},
      {"the part of a notch left over stays", {1250, 100}, {10, 1}},
      {"not a number, infinities: nothing", {nan, inf, -inf, 120}, {0, 0, 0, 1}},
  };
  for (const WheelRow& row : rows) {
    // A new bar for each row, as the leftover part of a notch would otherwise run into the next
    // one.
    Bar bar(0, 720, 0);
    std::vector<int> taken;
    Sent want;
    for (double delta : row.deltas) {
      const std::size_t before = bar.sent.size();
      const int notches = bar.model.Wheel(delta);
      // Every notch sends two entries, a line code and its end, so half the growth is the number
      // of notches.
      const int sent = static_cast<int>(bar.sent.size() - before) / 2;
      EXPECT_EQ(notches, sent) << row.name;
      // Wheel returns a count without a sign, so the direction is put back from the delta. For a
      // NaN the comparison is false, but the count is 0 and the sign does not matter.
      taken.push_back(delta > 0 ? sent : -sent);
    }
    for (int n : row.notches) {
      for (int i = 0; i < std::abs(n); ++i) {
        // Away from the user scrolls up, towards the user scrolls down, and each notch is closed
        // by its own end.
        want.emplace_back(n > 0 ? kScrollLineUp : kScrollLineDown, 0);
        want.emplace_back(kScrollEnd, 0);
      }
    }
    EXPECT_EQ(taken, row.notches) << row.name;
    EXPECT_EQ(bar.sent, want) << row.name;
  }
}

TEST(CoreScrollBarWheel, HalfPixelStepsAddUp) {
  // 240 events of half a pixel: 144 units, one notch, never lost to rounding.
  Bar bar(0, 720, 0);
  // Each event is worth 0.6 units, far below a notch, so the bar has to keep the fraction between
  // events. After the one notch 24 units are left.
  for (int i = 0; i < 240; ++i) bar.model.Wheel(WheelUnitsOfPage(0.5, 0));
  EXPECT_EQ(bar.sent, (Sent{{kScrollLineDown, 0}, {kScrollEnd, 0}}));
}

// ---------------------------------------------------------------------------
// The blinking thumb.

TEST(CoreScrollBarBlink, AFocusedThumbInvertsEveryBlinkTime) {
  Bar bar(0, 720, 0);
  EXPECT_FALSE(bar.model.thumbInverted());
  EXPECT_LT(bar.model.NextDue(), 0);
  // Focus starts with the thumb inverted at once, and the first change is due one blink time
  // later.
  bar.model.SetFocused(true, 100);
  EXPECT_TRUE(bar.model.thumbInverted());
  EXPECT_EQ(bar.model.NextDue(), 100 + kBlinkMs);
  // Tick returns whether the look changed, which tells the caller to redraw.
  EXPECT_FALSE(bar.model.Tick(100 + kBlinkMs - 1));
  EXPECT_TRUE(bar.model.Tick(100 + kBlinkMs));
  EXPECT_FALSE(bar.model.thumbInverted());
  EXPECT_TRUE(bar.model.Tick(100 + 2 * kBlinkMs + 20));  // late: the next phase keeps the beat
  EXPECT_TRUE(bar.model.thumbInverted());
  // Counted from the due time and not from the late tick: 3 blink times after the start, without
  // the 20 milliseconds of delay.
  EXPECT_EQ(bar.model.NextDue(), 100 + 3 * kBlinkMs);
  // Losing the focus restores the normal thumb whatever the phase was, and stops the timer.
  bar.model.SetFocused(false, 2000);
  EXPECT_FALSE(bar.model.thumbInverted());
  EXPECT_LT(bar.model.NextDue(), 0);
  EXPECT_TRUE(bar.sent.empty());  // blinking sends nothing
}

}  // namespace
