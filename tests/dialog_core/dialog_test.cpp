// The dialog core on the program's own templates: the controls as the
// templates make them, the handles, the bar names, and the keyboard of the
// Win32 dialog manager (Tab, the arrow walk, Enter, Esc, Space, the
// system-menu keys), with no toolkit and no clock of its own.
#include "platform/core/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources/embedded.h"
#include "res/resource.h"

namespace {

using namespace dlgcore;

// The members are built in this order and destroyed in reverse: the dialog holds on to the object
// it is given, so the object must come first and outlive it. The window handles live as long as
// this struct.
struct Open {
  CDialog object;
  Dialog dialog;
  explicit Open(UINT templateId)
      : object(templateId), dialog(object, resources::EmbeddedResources(), templateId) {}
};

struct ControlRow {
  const char* name;
  UINT templateId;
  // Position in the template, which is also the position in controls().
  int index;
  int id;
  Kind kind;
  // Left, top, width and height in pixels, after the conversion from dialog units: a bar of 10 x
  // 175 units becomes 15 x 284.
  Rect rect;
  const char* shown;  // nullptr: not compared
};

TEST(CoreDialog, ControlsAsTheTemplatesMakeThem) {
  // clang-format off
  const ControlRow rows[] = {
      {"main Cerrar, the default button", IDD_MAIN_DIALOG, 0, IDOK, Kind::kPushButton, {708, 505, 75, 23}, "Cerrar"},
      {"main bar YZ", IDD_MAIN_DIALOG, 1, IDC_ROT_YZ, Kind::kScrollBar, {617, 133, 15, 284}, nullptr},
      {"main group MODO", IDD_MAIN_DIALOG, 10, IDC_STATIC, Kind::kGroupBox, {20, 24, 92, 138}, "MODO"},
      {"the axes bitmap takes its own size", IDD_MAIN_DIALOG, 18, IDC_STATIC, Kind::kImage, {578, 447, 75, 72}, nullptr},
      {"about icon: 32 x 32", IDD_ABOUTBOX, 0, IDC_STATIC, Kind::kImage, {12, 7, 32, 32}, nullptr},
      {"about Aceptar", IDD_ABOUTBOX, 3, IDOK, Kind::kPushButton, {315, 10, 75, 23}, "Aceptar"},
  };
  // clang-format on
  for (const ControlRow& row : rows) {
    Open open(row.templateId);
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_LT(static_cast<std::size_t>(row.index), open.dialog.controls().size()) << row.name;
    const Control& control = *open.dialog.controls()[row.index];
    EXPECT_EQ(control.index, row.index) << row.name;
    EXPECT_EQ(control.id, row.id) << row.name;
    EXPECT_EQ(control.kind, row.kind) << row.name;
    EXPECT_EQ(control.rect, row.rect) << row.name;
    // A null pointer must not reach the string comparison, so such rows skip it.
    if (row.shown != nullptr) {
      EXPECT_EQ(control.Shown(), row.shown) << row.name;
    }
    // The picture is shown at its own size, so the control's rectangle has to match it in both
    // directions.
    if (row.kind == Kind::kImage) {
      EXPECT_EQ(control.picture.width, row.rect.width) << row.name;
      EXPECT_EQ(control.picture.height, row.rect.height) << row.name;
    }
  }
  Open main(IDD_MAIN_DIALOG);
  // Indexes 0 to 18, the numbering that the arrow walk below relies on.
  EXPECT_EQ(main.dialog.controls().size(), 19u);
  EXPECT_EQ(main.dialog.width(), 794);
  EXPECT_EQ(main.dialog.height(), 548);
  EXPECT_TRUE(main.dialog.Find(IDOK)->defaultButton);
}

// One "&" is dropped and the character after it kept, while "&&" gives a single "&". So "&&&x"
// reads as "&&" then "&x" and shows "&x", and a lone "&" at the end vanishes.
TEST(CoreDialog, TheMarkerOfAStaticText) {
  const struct {
    const char* text;
    const char* shown;
  } rows[] = {{"&Acerca", "Acerca"}, {"a && b", "a & b"}, {"fin&", "fin"}, {"&&&x", "&x"}, {"", ""}};
  for (const auto& row : rows) EXPECT_EQ(StripPrefix(row.text), row.shown) << row.text;
}

TEST(CoreDialog, BarsAreNamedAfterTheWordsOverThem) {
  Open open(IDD_MAIN_DIALOG);
  const std::pair<int, const char*> rows[] = {
      {IDC_TRS, "TRS"},      {IDC_ROT_YZ, "YZ"}, {IDC_ROT_XZ, "XZ"}, {IDC_ROT_XY, "XY"},
      {IDC_ROT_ZT, "ZT"},    {IDC_ROT_YT, "YT"}, {IDC_ROT_XT, "XT"}};
  for (const auto& [id, name] : rows) EXPECT_EQ(open.dialog.Find(id)->name, name) << id;
}

TEST(CoreDialog, HandlesNameLiveWindowsOnlyAndAreNeverReused) {
  HWND dialog = nullptr;
  HWND bar = nullptr;
  HMENU menu = nullptr;
  {
    // The inner scope destroys the first dialog while its three handle values stay in the outer
    // variables, to be looked up again afterwards.
    Open open(IDD_MAIN_DIALOG);
    dialog = open.dialog.handle();
    bar = open.dialog.Find(IDC_ROT_XY)->handle;
    menu = open.dialog.menuObject().m_hMenu;
    EXPECT_EQ(open.object.m_hWnd, dialog);
    EXPECT_EQ(DialogOf(dialog), &open.dialog);
    EXPECT_EQ(ControlOf(bar), open.dialog.Find(IDC_ROT_XY));
    EXPECT_EQ(MenuOwner(menu), &open.dialog);
    // An unbound bar's object is kept, the same for each asking.
    CScrollBar* temporary = ScrollBarFor(bar);
    EXPECT_EQ(temporary, ScrollBarFor(bar));
    EXPECT_EQ(temporary->m_hWnd, bar);
    // A null handle gives a null object, not a kept temporary one.
    EXPECT_EQ(ScrollBarFor(nullptr), nullptr);
  }
  // A stale handle is looked up and not found, so callers get null instead of a pointer to a
  // destroyed window.
  EXPECT_EQ(DialogOf(dialog), nullptr);
  EXPECT_EQ(ControlOf(bar), nullptr);
  EXPECT_EQ(MenuOwner(menu), nullptr);
  // The second dialog may well sit at the address of the first, so this also shows that a handle
  // is not just the address. The old bar handle stays dead although a bar with the same id exists
  // again.
  Open again(IDD_MAIN_DIALOG);
  EXPECT_NE(again.dialog.handle(), dialog);
  EXPECT_EQ(ControlOf(bar), nullptr);
}

// Each key stroke from the focus on Cerrar, and where the focus is after it
// (template indexes: 0 Cerrar, 1 YZ, 2 XZ, 3 Proyección, 4 XY, ... 9 TRS,
// 10 MODO, 11 the bar names, 13 Ambos, 14 Inicializar, 15 Acerca,
// 16 Instrucciones, 17 INFORMACIÓN, 18 the axes).
struct WalkRow {
  int key;
  int modifiers;
  // Template index of the control that has the focus after the stroke.
  int focus;
};

// Arrows step through the controls in template order, texts and pictures included, and wrap: Up
// from 0 gives 18, Down from 18 gives 0. Tab stops at fewer of them: from bar 9 it passes 10, 11
// and 12 and lands on 13. A focused bar keeps the arrows for itself, so a row that lands on a bar
// is followed by Tab, or is the last.
TEST(CoreDialog, TabAndTheArrowWalkAsWineMeasuredThem) {
  Open open(IDD_MAIN_DIALOG);
  Dialog& d = open.dialog;
  d.SetFocus(d.FirstTabStop(), 0);
  ASSERT_EQ(d.focus()->index, 0);
  // clang-format off
  const WalkRow rows[] = {
      {kVkDown, 0, 1}, {kVkTab, 0, 3}, {kVkDown, 0, 4}, {kVkTab, kShift, 3}, {kVkTab, kShift, 0},
      {kVkUp, 0, 18}, {kVkUp, 0, 17}, {kVkUp, 0, 16}, {kVkUp, 0, 15}, {kVkUp, 0, 14},
      {kVkUp, 0, 13}, {kVkUp, 0, 12}, {kVkUp, 0, 11}, {kVkUp, 0, 10}, {kVkRight, 0, 11},
      {kVkLeft, 0, 10}, {kVkUp, 0, 9}, {kVkTab, 0, 13}, {kVkDown, 0, 14}, {kVkDown, 0, 15},
      {kVkDown, 0, 16}, {kVkDown, 0, 17}, {kVkDown, 0, 18}, {kVkDown, 0, 0}, {kVkRight, 0, 1},
  };
  // clang-format on
  int step = 0;
  // The rows form one walk: each starts where the one before it ended, so adding or moving a row
  // changes what the later ones must expect.
  for (const WalkRow& row : rows) {
    ++step;
    const KeyOutcome down = d.Key(row.key, row.modifiers, true, 0);
    // The release keeps a key from counting as held when the next row starts.
    d.Key(row.key, row.modifiers, false, 0);
    EXPECT_EQ(down.action, KeyOutcome::kTaken) << "step " << step;
    // The next check reads through this pointer, so a lost focus ends the test here.
    ASSERT_NE(d.focus(), nullptr) << "step " << step;
    EXPECT_EQ(d.focus()->index, row.focus) << "step " << step;
  }
}

struct CommandRow {
  const char* name;
  int focusId;  // 0: where OnInitDialog put it
  int key;
  int modifiers;
  KeyOutcome::Action action;
  // Compared for kCommand rows; the other actions leave it at 0.
  int id;
};

TEST(CoreDialog, KeysThatBecomeCommandsMenusAndClosing) {
  // clang-format off
  const CommandRow rows[] = {
      {"Enter on a focused bar is the default button", IDC_ROT_YZ, kVkReturn, 0, KeyOutcome::kCommand, IDOK},
      {"Enter on a button is that button", IDC_AMBOS, kVkReturn, 0, KeyOutcome::kCommand, IDC_AMBOS},
      {"Esc is IDCANCEL", IDC_AMBOS, kVkEscape, 0, KeyOutcome::kCommand, IDCANCEL},
      {"Space on a button clicks it at the release", IDC_SECCION, kVkSpace, 0, KeyOutcome::kCommand, IDC_SECCION},
      {"Shift+F10", 0, kVkF10, kShift, KeyOutcome::kSystemMenu, 0},
      {"the Menu key", IDC_ROT_XY, kVkApps, 0, KeyOutcome::kSystemMenu, 0},
      {"Alt+Space", 0, kVkSpace, kAlt, KeyOutcome::kSystemMenu, 0},
      {"Alt+F4", 0, kVkF4, kAlt, KeyOutcome::kClose, 0},
      {"a letter is nothing", 0, 'A', 0, KeyOutcome::kNone, 0},
  };
  // clang-format on
  for (const CommandRow& row : rows) {
    // A new dialog for each row, so that no focus or held key is carried over.
    Open open(IDD_MAIN_DIALOG);
    Dialog& d = open.dialog;
    d.SetFocus(row.focusId != 0 ? d.Find(row.focusId) : d.FirstTabStop(), 0);
    KeyOutcome outcome = d.Key(row.key, row.modifiers, true, 0);
    // Plain Space presses the button down and is merely taken; the command comes with the release,
    // so the outcome to compare is that of the second call. With Alt the press itself already
    // opens the system menu, hence the check on the modifiers.
    if (row.key == kVkSpace && row.modifiers == 0) {
      EXPECT_EQ(outcome.action, KeyOutcome::kTaken) << row.name;
      outcome = d.Key(row.key, 0, false, 0);
    }
    EXPECT_EQ(outcome.action, row.action) << row.name;
    if (row.action == KeyOutcome::kCommand) {
      EXPECT_EQ(outcome.id, row.id) << row.name;
      // From the control with that id; the main dialog has none for IDCANCEL.
      const Control* from = d.Find(row.id);
      // The sender is the button the command belongs to, not the focused control: Enter on bar YZ
      // reports the handle of Cerrar. Esc yields a command with a null sender.
      EXPECT_EQ(outcome.from, from != nullptr ? from->handle : nullptr) << row.name;
    }
  }
}

// The times passed in are the dialog's whole notion of time, so the test steers blinking and
// repeats by its arguments.
TEST(CoreDialog, AFocusedBarTakesItsKeysAndBlinksWhileFocused) {
  Open open(IDD_MAIN_DIALOG);
  Dialog& d = open.dialog;
  Control& bar = *d.Find(IDC_ROT_XZ);
  std::vector<UINT> codes;
  bar.bar.SetSink([&](UINT code, int) { codes.push_back(code); });
  d.SetFocus(&bar, 1000);
  EXPECT_TRUE(bar.bar.thumbInverted());
  EXPECT_EQ(d.NextDue(), 1000 + kBlinkMs);
  // Tick returns the controls whose look has changed, here the bar whose thumb has just turned
  // over.
  EXPECT_EQ(d.Tick(1000 + kBlinkMs), std::vector<Control*>{&bar});
  d.Key(kVkDown, 0, true, 1600);
  d.Key(kVkDown, 0, true, 1650);  // the key's auto-repeat
  d.Key(kVkDown, 0, false, 1700);
  d.Key(kVkHome, 0, true, 1800);
  d.SetFocus(d.Find(IDOK), 1900);  // the focus leaves with Home held: its end
  EXPECT_FALSE(bar.bar.thumbInverted());
  // A negative due time means that nothing is waiting: Cerrar has no blink of its own.
  EXPECT_LT(d.NextDue(), 0);
  // Two presses without a release between them give two line codes but one end. Home gets its end
  // from the loss of focus, as its release never comes.
  EXPECT_EQ(codes, (std::vector<UINT>{SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
}

TEST(CoreDialog, CancelModeEndsEveryBarsGesture) {
  Open open(IDD_MAIN_DIALOG);
  Dialog& d = open.dialog;
  // Both bars write into one list, so the order between them is checked too.
  std::vector<std::pair<int, UINT>> sent;
  for (int id : {IDC_ROT_XY, IDC_TRS}) {
    // The id is captured by value because the loop variable is gone by the time the bar sends.
    d.Find(id)->bar.SetSink([&sent, id](UINT code, int) { sent.emplace_back(id, code); });
  }
  Control& xy = *d.Find(IDC_ROT_XY);
  Control& trs = *d.Find(IDC_TRS);
  xy.bar.PointerDown(7, 280, 0);  // the down arrow, held
  // Moving the focus to another bar leaves the pointer's hold on XY as it is, so two gestures are
  // now open at once.
  d.SetFocus(&trs, 0);
  d.Key(kVkDown, 0, true, 0);  // and a key on another bar
  d.CancelMode();
  EXPECT_LT(d.NextDue(), kBlinkMs + 1) << "only the blink is left";
  // Long past the first repeat delay: an arrow still held would send another line code here.
  d.Tick(5000);
  // The late release of a key whose gesture was already ended must not send a second end.
  d.Key(kVkDown, 0, false, 5000);
  EXPECT_EQ(sent, (std::vector<std::pair<int, UINT>>{{IDC_ROT_XY, SB_LINEDOWN},
                                                     {IDC_TRS, SB_LINEDOWN},
                                                     {IDC_ROT_XY, SB_ENDSCROLL},
                                                     {IDC_TRS, SB_ENDSCROLL}}));
}

}  // namespace
