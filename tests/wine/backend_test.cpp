// The Win32 backend of the framework layer, in process: modal dialogs from
// templates and their results, message routing with the Win32 packing, bound
// and unbound controls, strings, the system menu, painting and nested dialogs.
// Runs under Wine with the templates of backend_test.rc.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "tests/wine/window_pixels.h"

namespace {

constexpr UINT kTestDialog = 4000;
constexpr UINT kInnerDialog = 4001;
constexpr UINT kTestString = 4002;
constexpr UINT kTextDialog = 4005;
constexpr int kText = 800;
constexpr int kBoundBar = 500;
constexpr int kLooseBar = 501;
constexpr int kButton = 600;
constexpr int kEdit = 700;
// What DoModal returns when the guard ended a dialog nobody closed.
constexpr int kStuck = 77;

// Timer callback that OnInitDialog arms for 10 seconds. Ending the dialog with 77 makes DoModal
// return a value that no test expects, so a test whose steps failed to close its dialog fails
// instead of hanging the run.
void CALLBACK EndStuckDialog(HWND hwnd, UINT, UINT_PTR, DWORD) { ::EndDialog(hwnd, kStuck); }

// Posts rather than sends: a command queued from OnInitDialog is handled after that handler has
// returned and the modal loop runs, in the order posted. Tests therefore queue IDOK last, behind
// the messages they want handled first. The zero lParam means no control handle comes with the
// command.
void PostCommand(HWND hwnd, int id, int notification = BN_CLICKED) {
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, notification), 0);
}

// A dialog of template 4000 that records what reaches its handlers and runs
// the test's steps from OnInitDialog, the button and the first paint.
class TestDlg : public CDialog {
 public:
  using Step = std::function<void(TestDlg&)>;
  explicit TestDlg(Step onInit, UINT templateId = kTestDialog, CWnd* parent = nullptr)
      : CDialog(templateId, parent), onInit_(std::move(onInit)) {}

  static const MessageMap* GetThisMessageMap() {
    using Map = MessageMapFor<TestDlg>;
    // Static storage is required, since kMap keeps a pointer to this array and GetThisMessageMap
    // hands out the address of kMap.
    static constexpr MessageMapEntry kEntries[] = {
        Map::VScroll<&TestDlg::OnVScroll>(),
        Map::Clicked<kButton, &TestDlg::OnButton>(),
        Map::SysCommand<&TestDlg::OnSysCommand>(),
        Map::Paint<&TestDlg::OnPaint>(),
    };
    static constexpr MessageMap kMap{&CDialog::GetThisMessageMap, kEntries, std::size(kEntries)};
    return &kMap;
  }
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

  // The base handler comes first because the steps use m_bar as an already bound control. The
  // guard timer is armed before the step runs, so a step that returns early without posting
  // anything is still covered. Each TestDlg arms its own timer, a nested one too.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(m_hWnd, 1, 10000, &EndStuckDialog);
    if (onInit_) onInit_(*this);
    return TRUE;
  }
  // Binds the bar to its member and exchanges the edit text. The same code serves both directions:
  // UpdateData(FALSE) writes m_text to the edit, and the pass made by OnOK reads it back.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, kBoundBar, m_bar);
    DDX_Text(pDX, kEdit, m_text);
  }

  // One recorded WM_VSCROLL. The id is taken while the message is being handled, because after
  // DoModal the bar is detached and even m_bar answers 0 for its id; the pointer is kept for
  // comparing addresses.
  struct Scroll {
    UINT code;
    int position;
    CScrollBar* bar;
    int barId;
  };
  std::vector<Scroll> scrolls;
  int buttonPresses = 0;
  std::vector<UINT> sysCommands;
  // Runs at every press of the button, unlike onPaint, which is used up by the first paint.
  Step onButton;
  Step onPaint;
  CScrollBar m_bar;
  CString m_text;

 private:
  void OnVScroll(UINT code, int position, CScrollBar* bar) override {
    scrolls.push_back({code, position, bar, bar != nullptr ? bar->GetDlgCtrlID() : 0});
    CDialog::OnVScroll(code, position, bar);
  }
  void OnButton() {
    ++buttonPresses;
    if (onButton) onButton(*this);
  }
  // The system uses the low four bits of a WM_SYSCOMMAND id, so they are masked off before
  // comparing: 0x0013 & 0xFFF0 is 0x0010 and stops here. Other ids go on to Default(), without
  // which SC_CLOSE would be recorded but would not close the dialog.
  void OnSysCommand(UINT id, std::intptr_t) {
    sysCommands.push_back(id);
    if ((id & 0xFFF0) != 0x0010) Default();
  }
  // Default() paints first, so the step draws over a finished background and finds the update
  // region already handled.
  void OnPaint() {
    Default();
    if (onPaint) {
      // The step is moved out and the member cleared before the call, so a paint caused by the
      // step itself does not run it again. The local copy keeps the function alive while it runs,
      // and the explicit nullptr is needed because a moved-from std::function has no specified
      // content.
      Step step = std::move(onPaint);
      onPaint = nullptr;
      step(*this);
    }
  }

  Step onInit_;
};

struct ResultCase {
  const char* name;
  int command;
  int expected;
};

class DoModalResult : public testing::TestWithParam<ResultCase> {};

TEST_P(DoModalResult, IsWhatEndedTheDialog) {
  const ResultCase& c = GetParam();
  // For kButton the path is the posted command, OnButton, then the onButton step below, which ends
  // the dialog with 7. IDOK and IDCANCEL do not reach that step and end with their own ids.
  TestDlg dlg([&](TestDlg& d) { PostCommand(d.m_hWnd, c.command); });
  dlg.onButton = [](TestDlg& d) { d.EndDialog(7); };
  EXPECT_EQ(dlg.DoModal(), c.expected);
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";
}

// clang-format off
const ResultCase kResults[] = {
    {"IdokEndsWithIdok", IDOK, IDOK},
    {"IdcancelEndsWithIdcancel", IDCANCEL, IDCANCEL},
    {"HandlerEndsWithItsOwnValue", kButton, 7},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Commands, DoModalResult, testing::ValuesIn(kResults),
                         [](const testing::TestParamInfo<ResultCase>& info) {
                           // GoogleTest takes letters, digits and underscores in these names, so
                           // the names in kResults have no spaces.
                           return std::string(info.param.name);
                         });

TEST(Dialog, MissingTemplateGivesMinusOne) {
  CDialog dlg(9999);
  EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(Dialog, CloseCommandOfTheSystemMenuEndsWithIdcancel) {
  // The posted command passes through OnSysCommand, which records it and hands it to Default();
  // that turns it into a close, and the dialog ends with IDCANCEL.
  TestDlg dlg([](TestDlg& d) { PostMessageA(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(dlg.sysCommands.size(), 1u);
  EXPECT_EQ(dlg.sysCommands[0], static_cast<UINT>(SC_CLOSE));
}

TEST(Routing, VScrollArrivesSignExtendedWithItsBar) {
  TestDlg dlg([](TestDlg& d) {
    const LPARAM bound = reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, kBoundBar));
    const LPARAM loose = reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, kLooseBar));
    // The position travels in the high 16 bits of wParam and is read as signed: 0x8000 arrives as
    // -32768, 0x7FFF as 32767 and 0xFFFF as -1. The code in the low 16 bits stays unsigned, so
    // 0xFFFF arrives as 65535.
    PostMessageA(d.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0x8000), bound);
    PostMessageA(d.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0x7FFF), loose);
    PostMessageA(d.m_hWnd, WM_VSCROLL, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(dlg.scrolls.size(), 3u);
  EXPECT_EQ(dlg.scrolls[0].code, static_cast<UINT>(SB_THUMBTRACK));
  EXPECT_EQ(dlg.scrolls[0].position, -32768);
  EXPECT_EQ(dlg.scrolls[0].bar, &dlg.m_bar) << "the bound member, not a copy";
  EXPECT_EQ(dlg.scrolls[1].position, 32767);
  ASSERT_NE(dlg.scrolls[1].bar, nullptr) << "an unbound bar still comes as an object";
  EXPECT_EQ(dlg.scrolls[1].barId, kLooseBar);
  EXPECT_EQ(dlg.scrolls[2].code, 0xFFFFu);
  EXPECT_EQ(dlg.scrolls[2].position, -1);
  EXPECT_EQ(dlg.scrolls[2].bar, nullptr) << "no sending control";
}

TEST(Routing, OnlyBnClickedOfTheRightIdReachesTheButtonHandler) {
  // Two of the four commands count: the plain click and the one with the extra high bit, which
  // MAKEWPARAM cuts back to 600. The double click has the right id but another notification, and
  // 601 is another id.
  TestDlg dlg([](TestDlg& d) {
    PostCommand(d.m_hWnd, kButton, BN_CLICKED);
    PostCommand(d.m_hWnd, kButton, BN_DOUBLECLICKED);
    PostCommand(d.m_hWnd, kButton + 1, BN_CLICKED);
    PostCommand(d.m_hWnd, kButton | 0x10000, BN_CLICKED);  // MAKEWPARAM keeps the low 16 bits
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.buttonPresses, 2);
}

TEST(Routing, RealButtonClickReachesTheHandler) {
  TestDlg dlg([](TestDlg& d) {
    // The button answers BM_CLICK by sending WM_COMMAND to the dialog itself, with BN_CLICKED and
    // its own handle. IDOK is queued behind it, so the press is counted before the dialog ends.
    PostMessageA(::GetDlgItem(d.m_hWnd, kButton), BM_CLICK, 0, 0);
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.buttonPresses, 1);
}

// A 20 x 20 square as a frame draws it: white border, dark grey inside, copied
// to (left, top) of the window.
void DrawBorderedSquare(DrawingSurface& surface, int left, int top) {
  // The order matters: the window surface is opened before the canvas is made, the square is drawn
  // on the canvas and copied while both exist, and they are released in reverse. The pen is
  // deleted last, when the canvas it was selected into is gone.
  const DrawingSurface::Pen white = surface.CreatePen(kWhite);
  surface.OpenWindowSurface();
  surface.CreateCanvas(40, 40);
  surface.SelectPen(white);
  surface.SelectBackgroundBrush();
  surface.DrawRectangle(0, 0, 20, 20);
  surface.CopyToWindow(20, 20, left, top);
  surface.ReleaseCanvas();
  surface.ReleaseWindowSurface();
  surface.DeletePen(white);
}

TEST(Routing, DefaultInsidePaintHasPaintedBeforeTheHandlerGoesOn) {
  // Both start with values that the checks below reject, so the test cannot pass if the paint step
  // never ran.
  BOOL stillInvalid = TRUE;
  COLORREF framePixel = 0;
  TestDlg dlg([](TestDlg&) {});
  dlg.onPaint = [&](TestDlg& d) {
    stillInvalid = GetUpdateRect(d.m_hWnd, nullptr, FALSE);
    // A frame surface draws into the client area after the background.
    DrawBorderedSquare(d.GetWindowSurface(), 5, 6);
    HDC dc = GetDC(d.m_hWnd);
    // One pixel in from the corner at (5, 6) lies past the one-pixel white border, so (6, 7) must
    // show the fill.
    framePixel = GetPixel(dc, 5 + 1, 6 + 1);
    ReleaseDC(d.m_hWnd, dc);
    d.EndDialog(IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(stillInvalid) << "Default() validated the update region at once";
  EXPECT_EQ(framePixel, RGB(64, 64, 64)) << "the dark grey fill inside the border";
}

struct WrapCase {
  const char* name;
  const char* text;
  const char* widthOf;  // the control is as wide as this text
  std::vector<std::string> lines;
};

// A static text of a dialog breaks its lines at spaces only, as Windows lays
// it out (Wine's own layout also breaks after "/" and "-"): each case must
// show the pixels of a plain static text given the expected lines.
TEST(Controls, StaticTextBreaksAtSpacesAndALongWordBeforeASlash) {
  const std::vector<WrapCase> cases = {
      {"a hyphenated name stays whole",
       "uno hypercube-1.0-windows",
       "hypercube-1.0-windows",
       {"uno", "hypercube-1.0-windows"}},
      {"an address stays whole",
       "ver en file:///C:/aa/bb.html",
       "file:///C:/aa/bb.html",
       {"ver en", "file:///C:/aa/bb.html"}},
      {"the spaces at a break hang past the edge",
       "una frase corta",
       "una frase",
       {"una frase", "corta"}},
      {"an address wider than the line breaks before a slash",
       "ver en file:///C:/aaaa/bbbb/cccc/dddd/eeee.html y",
       "file:///C:/aaaa/bbbb/cccc/dd",
       {"ver en", "file:///C:/aaaa/bbbb/cccc", "/dddd/eeee.html y"}},
      {"a word with no slash breaks where it overflows",
       "ab 0123456789abcdef",
       "0123456789",
       {"ab", "0123456789", "abcdef"}},
      {"an indent stays and a line feed breaks", "  uno\ndos", "  uno dos", {"  uno", "dos"}},
  };
  // Gathered while the dialog is painting and reported after it has closed, so that one wrong case
  // does not hide the others.
  std::vector<std::string> failures;
  TestDlg dlg([](TestDlg&) {}, kTextDialog);
  dlg.onPaint = [&](TestDlg& d) {
    HWND text = GetDlgItem(d.m_hWnd, kText);
    // An ASSERT in a lambda leaves just the lambda. EndDialog is then not reached, the guard ends
    // the dialog with 77, and the check on DoModal fails as well.
    ASSERT_NE(text, nullptr);
    const auto font = reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0));
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10,
                                 d.m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(plain, nullptr);
    // A control made with CreateWindowEx does not take the dialog's font, and without the same
    // font the pixels could not match.
    SendMessageA(plain, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HDC dc = GetDC(text);
    HGDIOBJ kept = SelectObject(dc, font);
    const auto widthOf = [dc](const std::string& s) {
      SIZE size{};
      GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &size);
      return static_cast<int>(size.cx);
    };
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    for (const WrapCase& c : cases) {
      const int width = widthOf(c.widthOf);
      // Room for four lines; the longest case has three, so nothing is cut off at the bottom.
      const int height = 4 * metrics.tmHeight;
      std::string joined;
      for (const std::string& line : c.lines) {
        // A line wider than the control would be broken again by the plain control, and the
        // reference would no longer show the expected lines.
        EXPECT_LE(widthOf(line), width)
            << c.name << ": the expected line \"" << line << "\" must fit";
        joined += line + "\n";
      }
      joined.pop_back();
      SetWindowPos(text, nullptr, 4, 4, width, height, SWP_NOZORDER);
      // Below the first control with a gap of 4 pixels: that one ends at 4 + height and this one
      // starts at 8 + height, so neither paints over the other.
      SetWindowPos(plain, nullptr, 4, 8 + height, width, height, SWP_NOZORDER);
      SetWindowTextA(text, c.text);
      SetWindowTextA(plain, joined.c_str());
      EXPECT_EQ(GetWindowTextLengthA(text), static_cast<int>(std::string(c.text).size()))
          << c.name << ": the text itself stays as it is";
      // RDW_UPDATENOW paints before the call returns, so the pixels read next belong to this case
      // and not to the previous one.
      for (HWND control : {text, plain})
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      if (ReadWindowPixels(d.m_hWnd, 4, 4, width, height) !=
          ReadWindowPixels(d.m_hWnd, 4, 8 + height, width, height))
        failures.push_back(c.name);
    }
    SelectObject(dc, kept);
    ReleaseDC(text, dc);
    d.EndDialog(IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  for (const std::string& name : failures) ADD_FAILURE() << "shown otherwise: " << name;
}

TEST(Strings, LoadStringGivesWindows1252AndFailsCleanly) {
  CString text("before");
  EXPECT_TRUE(text.LoadString(kTestString));
  EXPECT_EQ(text.str(), "Secci\xF3n \xF1");
  EXPECT_FALSE(text.LoadString(4003));
  EXPECT_TRUE(text.IsEmpty()) << "a missing string leaves the text empty";
}

TEST(Controls, ScrollBarOperationsOnTheBoundMember) {
  int previous = -1;
  int position = 0;
  int clamped = 0;
  int minimum = 0;
  int maximum = 0;
  TestDlg dlg([&](TestDlg& d) {
    d.m_bar.SetScrollRange(-470, 470, TRUE);
    previous = d.m_bar.SetScrollPos(-235, TRUE);
    position = d.m_bar.GetScrollPos();
    d.m_bar.GetScrollRange(&minimum, &maximum);
    // Far outside the range on purpose. The position is then read with the Win32 call, so the
    // check sees what the control holds and not a value kept by the wrapper.
    d.m_bar.SetScrollPos(9999, TRUE);
    clamped = ::GetScrollPos(::GetDlgItem(d.m_hWnd, kBoundBar), SB_CTL);
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(position, -235);
  EXPECT_EQ(minimum, -470);
  EXPECT_EQ(maximum, 470);
  EXPECT_EQ(clamped, 470) << "the control keeps its position within its range";
}

TEST(Controls, BoundMembersDetachWhenTheDialogClosesAndBindAgain) {
  std::vector<int> boundIds;
  // The same object is run twice and the step notes the bar's id each time. The second run can
  // bind m_bar only to a new window, since the first window is gone by then.
  TestDlg dlg([&](TestDlg& d) {
    boundIds.push_back(d.m_bar.GetDlgCtrlID());
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_bar.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_bar.GetDlgCtrlID(), 0);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(boundIds, (std::vector<int>{kBoundBar, kBoundBar}));
}

TEST(Controls, GetDlgItemGivesTheBoundMemberOrAKeptObject) {
  CWnd* bound = nullptr;
  CWnd* loose = nullptr;
  CWnd* looseAgain = nullptr;
  // Starts as a non-null dummy, as fromNull does, so the null checks at the end prove that the
  // calls returned null.
  CWnd* missing = reinterpret_cast<CWnd*>(1);
  CScrollBar* fromNull = reinterpret_cast<CScrollBar*>(1);
  int looseId = 0;
  TestDlg dlg([&](TestDlg& d) {
    bound = d.GetDlgItem(kBoundBar);
    loose = d.GetDlgItem(kLooseBar);
    looseAgain = d.GetDlgItem(kLooseBar);
    looseId = loose != nullptr ? loose->GetDlgCtrlID() : 0;
    missing = d.GetDlgItem(12345);
    fromNull = CScrollBar::FromHandle(nullptr);
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(bound, &dlg.m_bar);
  EXPECT_NE(loose, nullptr);
  EXPECT_EQ(loose, looseAgain);
  EXPECT_EQ(looseId, kLooseBar);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(fromNull, nullptr);
}

TEST(Controls, TextExchangeBothWaysAndWindowText) {
  std::string shown;
  std::string caption;
  TestDlg dlg([&](TestDlg& d) {
    d.m_text = "Proyecci\xF3n";
    d.UpdateData(FALSE);
    char buffer[64] = {};
    GetDlgItemTextA(d.m_hWnd, kEdit, buffer, sizeof buffer);
    shown = buffer;
    // Changes the control behind the member's back: m_text still holds the first text here, and
    // becomes "leido" when IDOK reads the controls.
    SetDlgItemTextA(d.m_hWnd, kEdit, "leido");
    d.SetWindowText("INSTRUCCIONES");
    caption = d.GetWindowText().str();
    PostCommand(d.m_hWnd, IDOK);  // OnOK reads the controls back
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "Proyecci\xF3n");
  EXPECT_EQ(dlg.m_text.str(), "leido");
  EXPECT_EQ(caption, "INSTRUCCIONES");
}

TEST(SystemMenu, AppendedItemsAndTheirCommands) {
  int before = 0;
  int after = 0;
  char last[64] = {};
  UINT lastId = 0;
  UINT separatorType = 0;
  TestDlg dlg([&](TestDlg& d) {
    // FALSE asks for the window's own copy of the system menu, which can be changed; TRUE would
    // reset it. If none comes back, the step returns without posting IDOK and the guard makes the
    // test fail.
    CMenu* menu = d.GetSystemMenu(FALSE);
    if (menu == nullptr) return;
    EXPECT_EQ(CMenu::FromHandle(menu->m_hMenu), menu) << "one object per menu";
    before = GetMenuItemCount(menu->m_hMenu);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 0x0010, "&Acerca de orvix...");
    after = GetMenuItemCount(menu->m_hMenu);
    GetMenuStringA(menu->m_hMenu, static_cast<UINT>(after - 1), last, sizeof last, MF_BYPOSITION);
    lastId = GetMenuItemID(menu->m_hMenu, after - 1);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu->m_hMenu, static_cast<UINT>(after - 2), TRUE, &info);
    separatorType = info.fType;
    // The low bits are set on purpose: the handler must get the id as sent, 0x0013, and still
    // treat it as item 0x0010.
    PostMessageA(d.m_hWnd, WM_SYSCOMMAND, 0x0013, 0);
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(after, before + 2);
  EXPECT_STREQ(last, "&Acerca de orvix...");
  EXPECT_EQ(lastId, 0x0010u);
  EXPECT_NE(separatorType & MFT_SEPARATOR, 0u);
  EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{0x0013}));
}

TEST(Windows, SurfaceOfAnObjectWithNoWindowDrawsNowhere) {
  // The surface of no window must not fall back to the screen's DC.
  CWnd loose;
  HDC screen = GetDC(nullptr);
  // The screen pixel where the square's fill would land if the surface drew at screen coordinates:
  // (5, 6) plus one for the border.
  const COLORREF before = GetPixel(screen, 5 + 1, 6 + 1);
  DrawBorderedSquare(loose.GetWindowSurface(), 5, 6);
  const COLORREF after = GetPixel(screen, 5 + 1, 6 + 1);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(before, CLR_INVALID);
  ASSERT_NE(before, RGB(64, 64, 64)) << "the screen must not show the square's grey already";
  EXPECT_EQ(after, before);
}

TEST(Windows, ClientRectIconicAndMetrics) {
  RECT expected{};
  CRect got;
  BOOL iconic = TRUE;
  TestDlg dlg([&](TestDlg& d) {
    ::GetClientRect(d.m_hWnd, &expected);
    d.GetClientRect(&got);
    iconic = d.IsIconic();
    PostCommand(d.m_hWnd, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // A client rectangle starts at (0, 0), so its right and bottom equal its width and height.
  EXPECT_EQ(got.Width(), expected.right);
  EXPECT_EQ(got.Height(), expected.bottom);
  EXPECT_FALSE(iconic);
  EXPECT_EQ(CWnd::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CXICON));
}

TEST(Nesting, InnerDialogIsOwnedByTheMainWindowWhichTakesNoInput) {
  CWinApp app;
  bool ownedByOuter = false;
  BOOL outerEnabledDuring = TRUE;
  BOOL outerEnabledAfter = FALSE;
  TestDlg outer([](TestDlg& d) { PostCommand(d.m_hWnd, kButton); });
  // Must be set before the inner dialog opens, because that dialog is given no parent and takes
  // its owner from here.
  app.m_pMainWnd = &outer;
  outer.onButton = [&](TestDlg& d) {
    // Runs a second modal loop inside the outer dialog's button handler. Owner and enabled state
    // are noted while the inner dialog is open, and the enabled state again once DoModal has
    // returned.
    TestDlg inner(
        [&](TestDlg& i) {
          ownedByOuter = GetWindow(i.m_hWnd, GW_OWNER) == d.m_hWnd;
          outerEnabledDuring = IsWindowEnabled(d.m_hWnd);
          PostCommand(i.m_hWnd, IDOK);
        },
        kInnerDialog);
    EXPECT_EQ(inner.DoModal(), IDOK);
    outerEnabledAfter = IsWindowEnabled(d.m_hWnd);
    d.EndDialog(IDOK);
  };
  EXPECT_EQ(outer.DoModal(), IDOK);
  // The outer dialog is declared after app and so destroyed before it; clearing the pointer keeps
  // app from holding the address of a dead object.
  app.m_pMainWnd = nullptr;
  EXPECT_TRUE(ownedByOuter) << "a dialog without a parent is owned by the main window";
  EXPECT_FALSE(outerEnabledDuring);
  EXPECT_TRUE(outerEnabledAfter);
}

TEST(Application, LoadIconOfAMissingResourceIsNull) {
  CWinApp app;
  EXPECT_EQ(app.LoadIcon(4242), nullptr);
  // Constructing a CWinApp is enough to make it the current application; no run call is needed.
  EXPECT_EQ(AfxGetApp(), &app);
}

}  // namespace
