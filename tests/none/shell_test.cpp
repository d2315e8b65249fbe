// The real shell on the none backend, with no display and no toolkit: the
// dialogs from their templates, routing through the message maps, the data
// exchange, the bars by id, the system menu and OnSysCommand, the modal loops
// and their owners, the minimised paint, hostile messages, and every frame
// against hypercube-render's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/none/none_backend.h"
#include "res/resource.h"
#include "res/settings.h"
#include "shell/about_dlg.h"
#include "shell/instructions_dlg.h"
#include "shell/laboratorio_address.h"
#include "shell/viewer_app.h"
#include "shell/viewer_dlg.h"
#include "tests/fixtures/input_steps.h"
#include "tests/fixtures/instructions.h"
#include "tools/replay/replay.h"

namespace {

using nonefw::DialogRecord;
using Window = dlgcore::Control;

// ---------------------------------------------------------------------------
// Running code inside a dialog's modal loop.

// Bodies waiting for the next dialog whose loop runs out of messages. A body
// runs once, inside that loop, after the dialog's first paint; the dialog is
// ended with IDCANCEL afterwards if the body did not end it. With no body
// waiting the loop gives up, and DoModal returns -1.
struct Script {
  // Bodies are taken from the front and added at the back. A body that is running has already left
  // the queue, so a body it queues for a box it is about to open is the next one taken, as long as
  // nothing else was waiting.
  std::deque<std::function<void(DialogRecord&)>> waiting;
  std::vector<HWND> visited;  // handles are never reused; records' addresses are
};

// One script is shared by the idle handler, WhenDialogOpens and the fixture. SetUp assigns a fresh
// one, so neither waiting bodies nor visited handles pass from one test to the next in the same
// process.
Script& TheScript() {
  static Script script;
  return script;
}

// Called when a dialog's loop has nothing left to deliver. True tells the loop that something was
// done and it should look at its state again; false tells it that nothing more will come, and
// DoModal then returns -1.
bool RunNextBody(DialogRecord& active) {
  Script& script = TheScript();
  // This test comes before the look at the queue. A dialog that has had its body must not take
  // another one, since what waits is meant for a dialog that has yet to open.
  for (HWND seen : script.visited) {
    if (seen == active.handle()) return false;  // its body ran and left it open
  }
  if (script.waiting.empty()) return false;
  // The body is moved out and popped before it runs because it may open a dialog of its own, whose
  // loop calls this function again. That inner call has to find its own body at the front, and the
  // running function object must not be destroyed or moved by changes to the queue.
  auto body = std::move(script.waiting.front());
  script.waiting.pop_front();
  script.visited.push_back(active.handle());
  body(active);
  // A body that ended the dialog itself, for instance by delivering a click on IDOK, keeps its
  // result; without the test IDCANCEL would be asked for on top of it.
  if (!active.ended) active.object.EndDialog(IDCANCEL);
  return true;
}

// Queues `body` for the next dialog that opens; the flag tells whether it ran.
std::shared_ptr<bool> WhenDialogOpens(std::function<void(DialogRecord&)> body) {
  // The flag is shared between the caller and the queued function, so it stays valid after the
  // body has run and its function object is gone. Most bodies capture the test's locals by
  // reference, so they have to run before that scope ends, which is why the tests call DoModal in
  // the same scope.
  auto ran = std::make_shared<bool>(false);
  TheScript().waiting.push_back([ran, body = std::move(body)](DialogRecord& dialog) {
    *ran = true;
    body(dialog);
  });
  return ran;
}

class NoneShell : public testing::Test {
 protected:
  void SetUp() override {
    TheScript() = Script{};
    // Set again for each test, because the input-steps test installs a handler that refers to a
    // player on its own stack. A later test in the same process would otherwise call into an
    // object that no longer exists.
    nonefw::SetIdleHandler(&RunNextBody);
  }
  void TearDown() override {
    // A body still waiting means that an expected dialog did not open, so its checks did not run.
    // This catches tests that don't look at the flag from WhenDialogOpens.
    EXPECT_TRUE(TheScript().waiting.empty()) << "a dialog the test waited for never opened";
    EXPECT_TRUE(nonefw::RunningDialogs().empty());
  }
};

// ---------------------------------------------------------------------------
// The main dialog with a record of its viewer events, in the events format of
// hypercube-render.

class RecordingDlg final : public CViewerDlg {
 public:
  // One line for each recorded message, in order of arrival: "click 1009", or "scroll 1008 65535
  // -123" for bar, code and position. The text can be given to RenderedFrame as it is, so the same
  // gestures are drawn by both programs.
  std::string events;
  int iconErases = 0;
  bool iconEraseHadDc = false;

  using CViewerDlg::BarById;

  std::intptr_t WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) override {
    // WM_COMMAND carries the control's id in the low 16 bits of wParam and the notification code
    // in the high 16. Just the four buttons that change the picture are written down; clicks on
    // the buttons that open a box leave no line.
    const int id = static_cast<int>(wParam & 0xFFFF);
    if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == BN_CLICKED &&
        (id == IDC_PROYECCION || id == IDC_SECCION || id == IDC_AMBOS || id == IDC_INICIALIZAR)) {
      events += "click " + std::to_string(id) + "\n";
    }
    if (message == WM_ICONERASEBKGND) {
      ++iconErases;
      // Checked when the message arrives: wParam has to carry a device context and lParam has to
      // be 0. The test reads the result after the paint, when the context itself is no longer of
      // use.
      iconEraseHadDc = wParam != 0 && lParam == 0;
    }
    // The message goes on to the real dialog after it was recorded, so the recording observes the
    // handling without changing it, and a message that opens a nested loop is written down before
    // those that follow it.
    return CViewerDlg::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnVScroll(UINT code, int pos, CScrollBar* bar) override {
    const int id = bar != nullptr ? bar->GetDlgCtrlID() : -1;
    // The position is written as the handler receives it, that is after its 16 bits were
    // sign-extended, so a position sent as -123 is recorded as -123 and not as 65413. A message
    // without a sending bar is written with "none" in place of the id.
    events += "scroll " + (bar != nullptr ? std::to_string(id) : std::string("none")) + " " +
              std::to_string(code) + " " + std::to_string(pos) + "\n";
    CViewerDlg::OnVScroll(code, pos, bar);
  }
};

// The model is reached through the class and not through a dialog object, so the state can be read
// before and after a dialog exists. This is a reference to the live state: a test that compares
// before and after has to take a copy first.
const ViewState& View() { return CViewerDlg::Model().view; }

// Null for an id the dialog has no control for. Tests that send input through the handle assert on
// the result of that call, so a wrong id shows up as a failure there.
HWND Handle(const DialogRecord& dialog, int id) {
  const Window* control = dialog.Control(id);
  return control != nullptr ? control->handle : nullptr;
}

// An id without a control gives an empty control instead of a null pointer, so a comparison in a
// test fails with a message and the process does not crash on the dereference.
const Window& Control(const DialogRecord& dialog, int id) {
  static const Window none;
  const Window* control = dialog.Control(id);
  return control != nullptr ? *control : none;
}

std::uintptr_t ScrollParam(UINT code, int pos) {
  // The position is narrowed to 16 bits before it is widened; a negative number widened directly
  // would set the bits above the high word too. For SB_THUMBPOSITION (4) and -470 the position
  // becomes 0xFE2A and the result 0xFE2A0004.
  return (code & 0xFFFFu) | (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(pos)) << 16);
}

std::uintptr_t Clicked(int id) { return static_cast<std::uintptr_t>(id) | (BN_CLICKED << 16); }

// The 400 x 400 square at (150, 70) of a dialog's client area.
replay::Image FrameOf(const DialogRecord& dialog) {
  replay::Image frame(400, 400);
  for (int y = 0; y < 400; ++y) {
    // Frame pixel (0, 0) is client pixel (150, 70), and (399, 399) is (549, 469). The result is a
    // copy, so it can be compared later, after the dialog has drawn again or closed.
    for (int x = 0; x < 400; ++x) frame.At(x, y) = dialog.Pixel(150 + x, 70 + y);
  }
  return frame;
}

// hypercube-render's last frame for an events text; an empty image on failure.
replay::Image RenderedFrame(const std::string& events) {
  // One folder per process, since ctest runs the cases side by side; it goes
  // when the process ends.
  struct Scratch {
    std::filesystem::path path;
    Scratch() {
      std::string pattern =
          (std::filesystem::path(testing::TempDir()) / "none-shell-XXXXXX").string();
      // mkdtemp writes the name it chose over the X's of the pattern, which is why it gets the
      // string's own buffer. When it fails, `path` stays empty and the destructor removes nothing.
      if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  const std::filesystem::path& dir = scratch.path;
  const std::string eventsPath = (dir / "events.txt").string();
  const std::string png = (dir / "frame.png").string();
  // The picture of an earlier call is removed first. If the renderer then writes nothing, reading
  // the file fails, and an old frame is not taken for the new one.
  std::filesystem::remove(png);
  // The stream is a temporary that closes at the end of this statement, so the events are on disk
  // before the renderer is started. Binary mode writes the line ends as they are.
  std::ofstream(eventsPath, std::ios::binary) << events;
  const std::string command =
      std::string("'") + HYPERCUBE_RENDER + "' --events '" + eventsPath + "' --png '" + png + "'";
  replay::Image image;
  std::string error;
  if (std::system(command.c_str()) != 0 || !replay::ReadPng(png, image, error)) {
    // This records a failure and lets the test go on. The empty image returned next has another
    // size than a 400 x 400 frame, so DifferingPixels gives -1 and the caller's comparison with 0
    // fails as well.
    ADD_FAILURE() << "hypercube-render failed: " << command << " " << error;
    return replay::Image();
  }
  return image;
}

int DifferingPixels(const replay::Image& a, const replay::Image& b) {
  // Images of different sizes give -1, which no test accepts as equal, rather than a count over
  // the part they share.
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
  // The mask leaves out the top byte, so two pixels with the same 24 bits of colour count as equal
  // even if the byte above them differs between the dialog's buffer and the decoded PNG.
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    count += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
  return count;
}

// Each dialog class on its own template, run modally.
template <class Dialog, class... Args>
std::intptr_t Run(Args... args) {
  Dialog dialog(args...);
  return dialog.DoModal();
}

// Functions without arguments and with one signature, so that the tables of cases can hold the
// dialog to run as a plain function pointer, although the classes and their constructors differ.
std::intptr_t RunMain() { return Run<CViewerDlg>(); }
std::intptr_t RunAbout() { return Run<CAboutDlg>(); }
// The argument types are deduced, so the cast makes the argument a CWnd* and not a std::nullptr_t.
std::intptr_t RunInstructions() { return Run<CInstructionsDlg>(static_cast<CWnd*>(nullptr)); }

// ---------------------------------------------------------------------------
// The dialogs as their templates make them.

struct DialogRow {
  const char* name;
  std::intptr_t (*run)();
  const char* caption;
  int width, height;  // client pixels
  std::size_t controls;
};

// googletest calls this overload to print the parameter in its output; without it the row would be
// shown as raw bytes.
void PrintTo(const DialogRow& row, std::ostream* out) { *out << row.name; }

class Dialogs : public NoneShell, public testing::WithParamInterface<DialogRow> {};

TEST_P(Dialogs, OpenWithCaptionSizeControlsAndFocusOnTheirIdokButton) {
  const DialogRow& row = GetParam();
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    EXPECT_EQ(dialog.core.caption(), row.caption);
    CRect client;
    dialog.object.GetClientRect(&client);
    EXPECT_EQ(client.Width(), row.width);
    EXPECT_EQ(client.Height(), row.height);
    EXPECT_EQ(dialog.core.controls().size(), row.controls);
    EXPECT_EQ(dialog.focus(), Handle(dialog, IDOK));
    EXPECT_EQ(dialog.paints, 1) << "a dialog is painted once when it shows";
  });
  // The body leaves the dialog open, so the IDCANCEL comes from RunNextBody. A -1 here would mean
  // that the dialog did not open or that its loop found no body.
  EXPECT_EQ(row.run(), IDCANCEL);
  EXPECT_TRUE(*ran);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, Dialogs,
    testing::Values(DialogRow{"main", &RunMain, "Talvendo: Orvix - Hipercubo tetradimensional", 794,
                              548, 19},
                    DialogRow{"about", &RunAbout, "Acerca de orvix", 411, 125, 4},
                    // The template says "Instrucciones"; the dialog renames itself.
                    DialogRow{"instructions", &RunInstructions, "INSTRUCCIONES", 557, 466, 2}),
    [](const testing::TestParamInfo<DialogRow>& info) { return std::string(info.param.name); });

TEST_F(NoneShell, ControlsKeepTheTemplatesPlacesInPixels) {
  struct Row {
    int id;
    const char* className;
    // Left, top, width and height in client pixels. Horizontal units are multiplied by 6 / 4 and
    // vertical ones by 13 / 8, rounded to the nearest: a width of 50 units gives 75, and a height
    // of 14 gives 22.75, so 23. Cutting off the fraction would give 22.
    nonefw::Rect rect;
  };
  // Dialog units through the 6 x 13 base units, rounded as MulDiv rounds.
  // clang-format off
  const Row rows[] = {
      {IDOK, "BUTTON", {708, 505, 75, 23}},
      {IDC_ROT_XY, "SCROLLBAR", {674, 133, 15, 284}},
      {IDC_TRS, "SCROLLBAR", {579, 133, 15, 284}},
      {IDC_PROYECCION, "BUTTON", {30, 50, 75, 23}},
  };
  // clang-format on
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.id);
      EXPECT_EQ(Control(dialog, row.id).className, row.className);
      EXPECT_EQ(Control(dialog, row.id).rect, row.rect);
    }
    EXPECT_EQ(Control(dialog, IDC_INSTRUCCIONES).text, "Instrucciones");
  });
  CViewerDlg dlg;
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

// ---------------------------------------------------------------------------
// The data exchange and the bars by id.

struct BarRow {
  int id;
  int minimum, maximum, position;  // after the reset
};

// The seven bars as the dialog opens: TRS at 0 in -470..470, the rotations in
// 0..720 at the initial pose's angles.
const BarRow kInitialBars[] = {
    {IDC_TRS, -470, 470, 0},  {IDC_ROT_YZ, 0, 720, 346}, {IDC_ROT_XZ, 0, 720, 68},
    {IDC_ROT_XY, 0, 720, 32}, {IDC_ROT_ZT, 0, 720, 0},   {IDC_ROT_YT, 0, 720, 0},
    {IDC_ROT_XT, 0, 720, 0},
};

TEST_F(NoneShell, DataExchangeBindsEachBarMemberToItsControlAndTheResetSetsThem) {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    for (const BarRow& bar : kInitialBars) {
      SCOPED_TRACE(bar.id);
      CScrollBar* member = dlg.BarById(bar.id);
      // A fatal assertion inside a body returns from the body alone. RunNextBody then ends the
      // dialog and DoModal returns, so the test goes on after the loop with its failure recorded.
      ASSERT_NE(member, nullptr);
      EXPECT_EQ(member->m_hWnd, Handle(dialog, bar.id)) << "bound to its own control";
      EXPECT_EQ(dlg.GetDlgItem(bar.id), member) << "GetDlgItem gives the bound member";
      EXPECT_EQ(member->GetDlgCtrlID(), bar.id);
      EXPECT_EQ(Control(dialog, bar.id).bar.minimum(), bar.minimum);
      EXPECT_EQ(Control(dialog, bar.id).bar.maximum(), bar.maximum);
      EXPECT_EQ(Control(dialog, bar.id).bar.pos(), bar.position);
    }
    // A control no member is bound to gets an object of the backend's.
    CWnd* button = dlg.GetDlgItem(IDC_AMBOS);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_hWnd, Handle(dialog, IDC_AMBOS));
    EXPECT_EQ(dlg.GetDlgItem(IDC_AMBOS), button) << "the same object each time";
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
  // Once the dialog has closed, the members hold no handle, while the C++ object lives on. That
  // lets the same object be opened a second time below.
  for (const BarRow& bar : kInitialBars) EXPECT_EQ(dlg.BarById(bar.id)->m_hWnd, nullptr) << bar.id;

  // A second opening binds the members to the new dialog's controls.
  HWND xyAgain = nullptr;
  auto again = WhenDialogOpens([&](DialogRecord& dialog) {
    xyAgain = Handle(dialog, IDC_ROT_XY);
    EXPECT_EQ(dlg.BarById(IDC_ROT_XY)->m_hWnd, xyAgain);
  });
  dlg.DoModal();
  EXPECT_TRUE(*again);
  // The handle has to be a real one, or the comparison inside the body could have passed with null
  // on both sides.
  EXPECT_NE(xyAgain, nullptr);
}

TEST_F(NoneShell, TheViewerReachesEachBarByItsIdAndNoOther) {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    for (const BarRow& bar : kInitialBars) {
      SCOPED_TRACE(bar.id);
      // The calls go through the ScrollBars base, whose functions take the control's id.
      ScrollBars& bars = dlg;
      // No bar has the range -3 to 97 of its own, so a maximum of 97 marks the bar that was just
      // set. The loop over the others looks for that mark to see whether the call reached a wrong
      // bar too.
      bars.SetScrollRange(bar.id, -3, 97);
      bars.SetScrollPos(bar.id, 41);
      EXPECT_EQ(Control(dialog, bar.id).bar.minimum(), -3);
      EXPECT_EQ(Control(dialog, bar.id).bar.maximum(), 97);
      EXPECT_EQ(Control(dialog, bar.id).bar.pos(), 41);
      bars.SetScrollPos(bar.id, 500);  // the control keeps within its range
      EXPECT_EQ(Control(dialog, bar.id).bar.pos(), 97);
      for (const BarRow& other : kInitialBars) {
        if (other.id != bar.id) {
          EXPECT_NE(Control(dialog, other.id).bar.maximum(), 97) << other.id;
        }
      }
      // The bar's own range is put back before the next round, which would otherwise find the
      // maximum of 97 on this bar and take it for a call that went astray.
      bars.SetScrollRange(bar.id, bar.minimum, bar.maximum);
    }
    // Ids that name no bar reach nothing.
    for (int id : {IDC_PROYECCION, IDOK, 0, -1, 999}) EXPECT_EQ(dlg.BarById(id), nullptr) << id;
    ScrollBars& bars = dlg;
    // The id belongs to a button. The call has to pass without effect and must not store a
    // position in a control that is no scroll bar.
    bars.SetScrollPos(IDC_PROYECCION, 5);
    EXPECT_EQ(Control(dialog, IDC_PROYECCION).bar.pos(), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

TEST_F(NoneShell, InstructionsShowTheFixtureTextAndReadItBackOnOk) {
  std::string error;
  const std::string expected =
      fixtures::ReadInstructions(INSTRUCTIONS_FIXTURE, HELP_TEXT_ADDRESS, &error);
  ASSERT_FALSE(expected.empty()) << error;
  // Twice: the second opening builds the text anew rather than appending.
  for (int opening = 0; opening < 2; ++opening) {
    CInstructionsDlg dlg(nullptr);
    auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
      EXPECT_EQ(dialog.core.caption(), "INSTRUCCIONES");
      EXPECT_EQ(Control(dialog, IDC_TEXTO).text, expected);
      EXPECT_EQ(dlg.m_strTexto.str(), expected);
      // OK reads the control back into the member.
      dialog.Control(IDC_TEXTO)->text = "leído de vuelta";
      // The click is posted, so nothing is read back until DeliverPending runs. The text written
      // above stands for a user's edit, and its accented letter shows that bytes outside ASCII
      // come back unchanged.
      ASSERT_TRUE(nonefw::Click(Handle(dialog, IDOK)));
      nonefw::DeliverPending();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(*ran);
    // The member has the new text after the dialog closed with IDOK. The next round makes a new
    // object and expects the fixture's text again, so the edit must not outlast its dialog.
    EXPECT_EQ(dlg.m_strTexto.str(), "leído de vuelta");
  }
}

// ---------------------------------------------------------------------------
// Routing through the message maps.

struct ScrollRow {
  const char* name;
  int bar;  // 0: no sending control; -1: a handle that names no window
  UINT code;
  int pos;
  // For the TRS bar one arrow step is 5: from 0, SB_LINEUP gives -5. Moving this bar also turns
  // the section on, so the rows that change the offset expect 1 in `section`.
  int cutOffset;  // the state after it
  // The angle in the model, which can lie outside the bar's range. An arrow step is 4: from the
  // initial 32, SB_LINEDOWN gives 36 and SB_LINEUP gives 28.
  int xy;
  // What the control shows, kept within 0 to 720. It differs from `xy` in the row that sends
  // -0x8000: the model takes -32768 and the bar stops at 0.
  int xyBar;
  int yt;
  int section;
};

void PrintTo(const ScrollRow& row, std::ostream* out) { *out << row.name; }

class Scrolls : public NoneShell, public testing::WithParamInterface<ScrollRow> {};

TEST_P(Scrolls, ReachTheHandlerThroughTheMapAndTheFrameFollows) {
  const ScrollRow& row = GetParam();
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    // The row's number becomes the lParam of the message: a control's real handle, 0 when no
    // control sends it, or a value that is not the handle of a window. The last two must not move
    // anything or fail.
    const std::intptr_t from = row.bar > 0
                                   ? reinterpret_cast<std::intptr_t>(Handle(dialog, row.bar))
                               : row.bar == 0 ? 0
                                              : 0x12345678;
    const int framesBefore = dialog.framesCopied;
    ASSERT_TRUE(nonefw::Post(dialog.handle(), WM_VSCROLL, ScrollParam(row.code, row.pos), from));
    // A gesture on a scroll bar finishes with SB_ENDSCROLL. That message moves nothing but is
    // drawn like the first, which is why two more frames are expected below.
    ASSERT_TRUE(nonefw::Post(dialog.handle(), WM_VSCROLL, ScrollParam(SB_ENDSCROLL, 0), from));
    nonefw::DeliverPending();
    EXPECT_EQ(View().cutOffset, row.cutOffset);
    EXPECT_EQ(View().rotationPos[IndexOf(RotationPlane::XY)], row.xy);
    EXPECT_EQ(View().rotationPos[IndexOf(RotationPlane::YT)], row.yt);
    EXPECT_EQ(View().showSection, row.section);
    EXPECT_EQ(Control(dialog, IDC_ROT_XY).bar.pos(), row.xyBar)
        << "the bar shows the angle, within its range";
    // The offset is expected unchanged on the bar because the offsets in the table lie within its
    // range of -470 to 470; there is no separate column as there is for XY.
    EXPECT_EQ(Control(dialog, IDC_TRS).bar.pos(), row.cutOffset);
    EXPECT_EQ(dialog.framesCopied, framesBefore + 2) << "each scroll message ends in a frame";
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame(dlg.events)), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

// The rows cover the arrows, the thumb, the trough, which leaves the angle at 32, and the two ends
// of the allowed values. The last three rows name a sender that is not one of the seven bars, and
// the state has to stay as it was when the dialog opened.
INSTANTIATE_TEST_SUITE_P(
    Routing, Scrolls,
    testing::Values(
        ScrollRow{"XyArrowDown", IDC_ROT_XY, SB_LINEDOWN, 0, 0, 36, 36, 0, 0},
        ScrollRow{"XyArrowUp", IDC_ROT_XY, SB_LINEUP, 0, 0, 28, 28, 0, 0},
        ScrollRow{"YtThumbTrack", IDC_ROT_YT, SB_THUMBTRACK, 100, 0, 32, 32, 100, 0},
        ScrollRow{"XyTroughMovesNothing", IDC_ROT_XY, SB_PAGEDOWN, 0, 0, 32, 32, 0, 0},
        ScrollRow{"TrsArrowUpTurnsTheSectionOn", IDC_TRS, SB_LINEUP, 0, -5, 32, 32, 0, 1},
        ScrollRow{"TrsThumbAtTheLimit", IDC_TRS, SB_THUMBPOSITION, -470, -470, 32, 32, 0, 1},
        // Positions travel in 16 bits and arrive sign-extended.
        ScrollRow{"XyThumbAtTheTopOf16Bits", IDC_ROT_XY, SB_THUMBTRACK, -0x8000, 0, -0x8000, 0, 0,
                  0},
        ScrollRow{"FromNoControl", 0, SB_LINEDOWN, 0, 0, 32, 32, 0, 0},
        ScrollRow{"FromAButton", IDC_AMBOS, SB_LINEDOWN, 0, 0, 32, 32, 0, 0},
        ScrollRow{"FromAHandleOfNoWindow", -1, SB_LINEDOWN, 0, 0, 32, 32, 0, 0}),
    [](const testing::TestParamInfo<ScrollRow>& info) { return std::string(info.param.name); });

struct ClickRow {
  const char* name;
  std::vector<int> clicks;  // 0: one step down on the XY bar
  int projection;
  int section;
};

void PrintTo(const ClickRow& row, std::ostream* out) { *out << row.name; }

class Clicks : public NoneShell, public testing::WithParamInterface<ClickRow> {};

TEST_P(Clicks, SwitchThePicturesAndTheFrameEqualsTheRenderers) {
  const ClickRow& row = GetParam();
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    for (int click : row.clicks) {
      if (click == 0) {
        ASSERT_TRUE(nonefw::Scroll(Handle(dialog, IDC_ROT_XY), SB_LINEDOWN, 0));
        ASSERT_TRUE(nonefw::Scroll(Handle(dialog, IDC_ROT_XY), SB_ENDSCROLL, 0));
      } else {
        ASSERT_TRUE(nonefw::Click(Handle(dialog, click)));
      }
      // Messages are delivered after each click, so the next one meets the state the previous one
      // left, as with a user who sees the picture change between clicks.
      nonefw::DeliverPending();
    }
    EXPECT_EQ(View().showProjection, row.projection);
    EXPECT_EQ(View().showSection, row.section);
    // back() needs at least one click in the row. In the row that ends with the reset, the 0 has
    // moved XY from 32 to 36, so finding 32 again shows that both the bar and the model were
    // reset.
    if (row.clicks.back() == IDC_INICIALIZAR) {
      EXPECT_EQ(Control(dialog, IDC_ROT_XY).bar.pos(), 32);
      EXPECT_EQ(View().rotationPos[IndexOf(RotationPlane::XY)], 32);
    }
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame(dlg.events)), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

// The dialog opens with the projection on and the section off. IDC_AMBOS sets both to on, whereas
// IDC_SECCION flips its own: after Ambos it turns the section off again, which gives 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Routing, Clicks,
    testing::Values(
        ClickRow{"ProyeccionTurnsTheProjectionOff", {IDC_PROYECCION}, 0, 0},
        ClickRow{"SeccionTurnsTheSectionOn", {IDC_SECCION}, 1, 1},
        ClickRow{"AmbosAfterProyeccionTurnsBothOn", {IDC_PROYECCION, IDC_AMBOS}, 1, 1},
        ClickRow{"SeccionAfterAmbosLeavesTheProjection", {IDC_AMBOS, IDC_SECCION}, 1, 0},
        ClickRow{
            "InicializarAfterGestures", {IDC_AMBOS, IDC_PROYECCION, 0, IDC_INICIALIZAR}, 1, 0}),
    [](const testing::TestParamInfo<ClickRow>& info) { return std::string(info.param.name); });

TEST_F(NoneShell, MessagesNoMapHandlesGetDefaultHandlingAndChangeNothing) {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    const replay::Image before = FrameOf(dialog);
    // A copy of the state, as View() refers to the live model; comparing the reference with itself
    // later would find no change whatever the messages did.
    const ViewState view = View();
    // An unknown command and the help command (the application's map) change
    // nothing and end nothing; nor does a notification other than BN_CLICKED.
    EXPECT_EQ(dlg.SendMessage(WM_COMMAND, Clicked(4242), 0), 0);
    EXPECT_EQ(dlg.SendMessage(WM_COMMAND, Clicked(ID_HELP), 0), 0);
    // The id is that of a button with a handler, but the high word holds 5 and not BN_CLICKED. The
    // map has to compare both halves, or this would switch the pictures.
    EXPECT_EQ(dlg.SendMessage(WM_COMMAND, IDC_AMBOS | (5u << 16), 0), 0);
    EXPECT_EQ(dlg.SendMessage(WM_CANCELMODE), 0);
    EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), 0);
    EXPECT_FALSE(dialog.ended);
    EXPECT_EQ(std::memcmp(&view, &View(), sizeof view), 0);
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), before), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

TEST_F(NoneShell, HostileScrollCodesMoveNothingAndFromTrsOnlySwitchTheSectionOn) {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    // The whole model is copied before the sweep, so the polytope and the positions can be
    // compared byte for byte after thousands of messages.
    const Viewer atStart = CViewerDlg::Model();
    for (int id : {IDC_ROT_YZ, IDC_ROT_XZ, IDC_ROT_XY, IDC_ROT_ZT, IDC_ROT_YT, IDC_ROT_XT}) {
      // The codes 0 to 8 are the ones with a meaning, so the sweep starts at 9. A step of 127
      // gives 516 codes for each of the six rotation bars, 3096 messages in total.
      for (UINT code = 9; code <= 0xFFFF; code += 127) {
        dlg.SendMessage(WM_VSCROLL, ScrollParam(code, 7),
                        reinterpret_cast<std::intptr_t>(Handle(dialog, id)));
      }
    }
    EXPECT_EQ(View().showSection, 0);
    // Every 13th code from 9 and the last: each of them ends in a frame.
    for (UINT code = 9; code <= 0xFFFF;
         code = code == 0xFFFF ? 0x10000 : std::min(code + 13, 0xFFFFu)) {
      // The loop's step makes sure that the last code is tried. From 9 in steps of 13 the codes
      // reach 65529; the next would be 65542, is held at 65535, and after that 0x10000 ends the
      // loop.
      dlg.SendMessage(WM_VSCROLL, ScrollParam(code, -123),
                      reinterpret_cast<std::intptr_t>(Handle(dialog, IDC_TRS)));
    }
    EXPECT_EQ(View().showSection, 1);
    EXPECT_EQ(std::memcmp(&CViewerDlg::Model().polytope, &atStart.polytope, sizeof(Polytope)), 0);
    EXPECT_EQ(
        std::memcmp(View().rotationPos, atStart.view.rotationPos, sizeof atStart.view.rotationPos),
        0);
    EXPECT_EQ(View().cutOffset, atStart.view.cutOffset);
    EXPECT_EQ(Control(dialog, IDC_TRS).bar.pos(), 0);
    // One message of the sweep stands for all of it in the renderer's replay.
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame("scroll 1008 65535 -123\n")), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

// ---------------------------------------------------------------------------
// The system menu and OnSysCommand.

TEST_F(NoneShell, SystemMenuEndsWithTheAboutItemAndChoosingItOpensAbout) {
  CViewerDlg dlg;
  std::string aboutCaption;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    // Guards the two reads below: the menu has to hold the separator and the item, or `size() - 2`
    // would wrap around.
    ASSERT_GE(dialog.core.menu().size(), 2u);
    const dlgcore::MenuItem& separator = dialog.core.menu()[dialog.core.menu().size() - 2];
    const dlgcore::MenuItem& about = dialog.core.menu().back();
    EXPECT_TRUE(separator.separator);
    EXPECT_EQ(about.text, "&Acerca de orvix...");
    EXPECT_EQ(about.id, std::uintptr_t(IDM_ABOUTBOX));
    // The body for the box is queued before the command is delivered, because the box runs its
    // whole modal loop inside DeliverPending. When that call returns, About has opened and closed.
    auto inner = WhenDialogOpens([&](DialogRecord& box) { aboutCaption = box.core.caption(); });
    ASSERT_TRUE(nonefw::ChooseSystemCommand(dialog, static_cast<UINT>(about.id)));
    nonefw::DeliverPending();
    EXPECT_TRUE(*inner);
    EXPECT_FALSE(dialog.ended) << "closing About leaves the main dialog open";
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
  EXPECT_EQ(aboutCaption, "Acerca de orvix");
}

TEST_F(NoneShell, EverySystemCommandWithTheAboutIdsHighBitsOpensAboutAndOthersDoNothing) {
  CViewerDlg dlg;
  int aboutOpenings = 0;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    // The low four bits of a system command are not part of its identity, so 0x0010 to 0x001F are
    // one and the same command. Each of the 16 opens a box, which is the count checked at the end.
    for (UINT id = 0x0010; id <= 0x001F; ++id) {
      auto about = WhenDialogOpens(
          [&](DialogRecord& box) { aboutOpenings += box.core.caption() == "Acerca de orvix"; });
      dlg.SendMessage(WM_SYSCOMMAND, id, 0);
      EXPECT_TRUE(*about) << "no About box for " << id;
    }
    // 0x000F and 0x0020 are the neighbours of the range on either side. Values in the 0xF000s are
    // where Windows keeps its own commands, and the last two have bits set beyond those of the
    // item's id.
    for (UINT id : {0x0000u, 0x0001u, 0x000Fu, 0x0020u, 0x00F0u, 0xF000u, 0xF010u, 0xF030u, 0xFFFFu,
                    0xFFFFFFFFu}) {
      dlg.SendMessage(WM_SYSCOMMAND, id, 0);
      EXPECT_FALSE(dialog.ended) << id;
      EXPECT_EQ(nonefw::ActiveDialog(), &dialog) << id;
    }
    dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(dialog.ended);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(*ran);
  EXPECT_EQ(aboutOpenings, 16);
}

// While one information box is open, a request for another (either button,
// the system-menu item) is dropped; every request would otherwise nest one
// more modal loop. Once the box has closed, the request opens a box again.
TEST_F(NoneShell, RequestsForABoxWhileOneIsOpenAreIgnored) {
  // A request as a raw message, so that one loop can both send it at once and post it. Three ways
  // to open and three to request make nine pairs.
  struct Way {
    const char* name;
    UINT message;
    std::uintptr_t wParam;
    const char* caption;
  };
  // clang-format off
  const Way ways[] = {
      {"About button", WM_COMMAND, Clicked(IDC_ACERCA), "Acerca de orvix"},
      {"Instructions button", WM_COMMAND, Clicked(IDC_INSTRUCCIONES), "INSTRUCCIONES"},
      {"About item", WM_SYSCOMMAND, IDM_ABOUTBOX, "Acerca de orvix"},
  };
  // clang-format on
  for (const Way& open : ways) {
    for (const Way& request : ways) {
      SCOPED_TRACE(std::string(open.name) + ", then " + request.name);
      CViewerDlg dlg;
      int nested = 0;
      auto ran = WhenDialogOpens([&](DialogRecord& main) {
        auto box = WhenDialogOpens([&](DialogRecord& inner) {
          EXPECT_EQ(inner.core.caption(), open.caption);
          // A body for the box each request might open inside this one.
          for (int i = 0; i < 100; ++i) {
            // SendMessage runs the handler before it returns. If the request opened a box, that
            // box takes this body and raises the count; if it was dropped, the body still waits at
            // the back.
            WhenDialogOpens([&](DialogRecord&) { ++nested; });
            dlg.SendMessage(request.message, request.wParam, 0);
            // Takes away the body that was not used. Left in the queue, it would be run by the box
            // opened for `again` further down.
            if (!TheScript().waiting.empty()) TheScript().waiting.pop_back();
          }
          // A thousand posted at once, as another process would.
          for (int i = 0; i < 1000; ++i) {
            // Posting reaches the main window even though it takes no user input under a box, so
            // the dialog's own guard is what is tested here. A thousand stays below the queue's
            // limit, so each post is accepted.
            ASSERT_TRUE(nonefw::Post(main.handle(), request.message, request.wParam));
          }
          nonefw::DeliverPending();
          // The main dialog and the one box: the thousand requests have been delivered and dropped
          // by now.
          EXPECT_EQ(nonefw::RunningDialogs().size(), 2u);
          EXPECT_EQ(nonefw::ActiveDialog(), &inner);
          EXPECT_FALSE(inner.ended);
        });
        ASSERT_TRUE(nonefw::Post(main.handle(), open.message, open.wParam));
        nonefw::DeliverPending();
        EXPECT_TRUE(*box);
        // With the box closed, the same request has to open one again. This fails if the guard
        // stays set after the first box.
        auto again = WhenDialogOpens(
            [&](DialogRecord& later) { EXPECT_EQ(later.core.caption(), request.caption); });
        ASSERT_TRUE(nonefw::Post(main.handle(), request.message, request.wParam));
        nonefw::DeliverPending();
        EXPECT_TRUE(*again);
      });
      dlg.DoModal();
      EXPECT_TRUE(*ran);
      EXPECT_EQ(nested, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Modal loops and their owners.

struct ClosingRow {
  // Put together at run time from the dialog and the way, such as "MainByIdok", so it is a string
  // the row owns and not a pointer to a literal.
  std::string name;
  std::intptr_t (*run)();
  int way;  // 0 IDOK button, 1 Enter, 2 Esc, 3 close box
  int result;
};

void PrintTo(const ClosingRow& row, std::ostream* out) { *out << row.name; }

class Closing : public NoneShell, public testing::WithParamInterface<ClosingRow> {};

TEST_P(Closing, EachWayEndsTheDialogWithItsResult) {
  const ClosingRow& row = GetParam();
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    switch (row.way) {
      case 0:
        ASSERT_TRUE(nonefw::Click(Handle(dialog, IDOK)));
        break;
      case 1:
        ASSERT_TRUE(nonefw::PressKey(dialog, nonefw::Press::kEnter));
        break;
      case 2:
        ASSERT_TRUE(nonefw::PressKey(dialog, nonefw::Press::kEscape));
        break;
      default:
        ASSERT_TRUE(nonefw::ChooseSystemCommand(dialog, SC_CLOSE));
        break;
    }
    nonefw::DeliverPending();
    // Checked inside the body because RunNextBody ends an open dialog with IDCANCEL. Without this
    // check, the rows that expect IDCANCEL would pass even if Esc or the close box did nothing.
    EXPECT_TRUE(dialog.ended);
  });
  EXPECT_EQ(row.run(), row.result);
  EXPECT_TRUE(*ran);
}

// Builds the twelve cases, three dialogs by four ways. The first two ways, the button and Enter,
// give IDOK; the other two, Esc and the close box, give IDCANCEL.
std::vector<ClosingRow> ClosingRows() {
  const std::pair<const char*, std::intptr_t (*)()> dialogs[] = {
      {"Main", &RunMain}, {"About", &RunAbout}, {"Instructions", &RunInstructions}};
  const char* const ways[] = {"ByIdok", "ByEnter", "ByEsc", "ByCloseBox"};
  std::vector<ClosingRow> rows;
  for (const auto& [name, run] : dialogs) {
    for (int way = 0; way < 4; ++way)
      rows.push_back({std::string(name) + ways[way], run, way, way < 2 ? IDOK : IDCANCEL});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Closing, testing::ValuesIn(ClosingRows()),
                         [](const testing::TestParamInfo<ClosingRow>& info) {
                           return info.param.name;
                         });

TEST_F(NoneShell, InitInstanceRunsTheMainDialogThatOwnsTheBoxesItOpens) {
  CWnd* mainDuringRun = nullptr;
  bool mainTookInputUnderAbout = true;
  bool mainTookInputUnderInstructions = true;
  int paintsAfterBoxes = 0;
  std::string events;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    mainDuringRun = theApp.m_pMainWnd;
    EXPECT_EQ(&dialog.object, static_cast<CDialog*>(mainDuringRun));
    auto about = WhenDialogOpens([&](DialogRecord& box) {
      EXPECT_EQ(box.owner, &dialog) << "a box without a parent is owned by the main window";
      // Click returns false when the window takes no input. The answer is kept and checked after
      // the run, and the section still being off later shows that the refused click was not held
      // back and delivered when the box closed.
      mainTookInputUnderAbout = nonefw::Click(Handle(dialog, IDC_AMBOS));
    });
    ASSERT_TRUE(nonefw::Click(Handle(dialog, IDC_ACERCA)));
    nonefw::DeliverPending();
    EXPECT_TRUE(*about);
    auto instructions = WhenDialogOpens([&](DialogRecord& box) {
      EXPECT_EQ(box.owner, &dialog);
      mainTookInputUnderInstructions = nonefw::Scroll(Handle(dialog, IDC_ROT_XY), SB_LINEDOWN, 0);
    });
    // Counted from here, so the paints of the About box before it are left out and the difference
    // belongs to the Instructions box.
    const int paintsBefore = dialog.paints;
    ASSERT_TRUE(nonefw::Click(Handle(dialog, IDC_INSTRUCCIONES)));
    nonefw::DeliverPending();
    EXPECT_TRUE(*instructions);
    paintsAfterBoxes = dialog.paints - paintsBefore;
    EXPECT_TRUE(dialog.takesInput) << "input comes back when the box closes";
    EXPECT_EQ(View().showSection, 0);
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame("")), 0);
    ASSERT_TRUE(nonefw::Click(Handle(dialog, IDOK)));
  });
  // In MFC, FALSE tells the framework that the application is done and no message loop should
  // follow: the dialog's modal loop was the whole run.
  EXPECT_EQ(theApp.InitInstance(), FALSE);
  EXPECT_TRUE(*ran);
  EXPECT_NE(mainDuringRun, nullptr);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_FALSE(mainTookInputUnderAbout) << "the main dialog takes no input while a box is open";
  EXPECT_FALSE(mainTookInputUnderInstructions);
  EXPECT_EQ(paintsAfterBoxes, 1) << "what the box uncovers is painted again";
}

TEST_F(NoneShell, ALoopThatWaitsForInputThatNeverComesEndsWithMinusOne) {
  CAboutDlg dlg;
  testing::internal::CaptureStderr();
  // No body is queued, so RunNextBody returns false at once and the loop gives up. The report has
  // to name the dialog by its caption; it is captured so that it can be checked.
  EXPECT_EQ(dlg.DoModal(), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Acerca de orvix"), std::string::npos) << said;
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(NoneShell, MessagesForAWindowThatIsGoneAreRefusedOrDropped) {
  HWND kept = nullptr;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    kept = dialog.handle();
    // Posted now, for after the dialog has ended: never delivered.
    ASSERT_TRUE(nonefw::Post(kept, WM_COMMAND, Clicked(IDC_AMBOS), 0));
    // The body returns with the command above still in the queue. The loop sees the dialog as
    // ended before it delivers anything more, and the handle is forgotten together with its
    // messages.
    dialog.object.EndDialog(IDOK);
  });
  CViewerDlg dlg;
  const ViewState before = View();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(*ran);
  EXPECT_FALSE(nonefw::Post(kept, WM_PAINT));
  EXPECT_EQ(nonefw::DialogOf(kept), nullptr);
  EXPECT_EQ(dlgcore::DialogOf(kept), nullptr);
  // Run once more after the dialog is gone: had the command stayed in the queue, it would be
  // delivered now, to a window that no longer exists.
  nonefw::DeliverPending();
  EXPECT_EQ(View().showSection, before.showSection);
}

// ---------------------------------------------------------------------------
// Painting.

TEST_F(NoneShell, FirstFrameEqualsTheRenderersAndTouchesOnlyItsSquare) {
  CViewerDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame("")), 0);
    EXPECT_EQ(dialog.lastCopy, (nonefw::Rect{150, 70, 400, 400}));
    EXPECT_EQ(dialog.Pixel(149, 69), nonefw::kFaceColour) << "the default paint's background";
    // A copy of the client area, for the next command draws over the same buffer.
    const std::vector<std::uint32_t> before = dialog.client();
    dlg.SendMessage(WM_COMMAND, Clicked(IDC_AMBOS), 0);  // a frame outside a paint
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < dialog.core.height(); ++y) {
      for (int x = 0; x < dialog.core.width(); ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * dialog.core.width() + x;
        // Each changed pixel is counted on one side of the square, whose columns run from 150 to
        // 549 and whose rows run from 70 to 469. Pixels outside it must stay as the default paint
        // left them.
        if (before[at] == dialog.client()[at]) continue;
        (x >= 150 && x < 550 && y >= 70 && y < 470 ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(dialog.Pixel(150, 70), PackRgb(kWhite));
    EXPECT_EQ(dialog.Pixel(549, 469), PackRgb(kWhite));
    EXPECT_EQ(dialog.Pixel(151, 71), PackRgb(kDarkGrey));
    // The event is written by hand because this dialog is the plain one, which keeps no recording;
    // 1009 is the button clicked above.
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame("click 1009\n")), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

TEST_F(NoneShell, MinimisedPaintErasesForTheIconDrawsItCentredThenTheFrame) {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    EXPECT_EQ(dlg.iconErases, 0);
    ASSERT_TRUE(nonefw::ChooseSystemCommand(dialog, SC_MINIMIZE));
    nonefw::DeliverPending();
    EXPECT_TRUE(dlg.IsIconic());
    EXPECT_EQ(dlg.iconErases, 1);
    EXPECT_TRUE(dlg.iconEraseHadDc) << "the paint DC goes with WM_ICONERASEBKGND";
    // Centred: (794 - 32 + 1) / 2, (548 - 32 + 1) / 2, inside the square,
    // which the frame drawn after the paint covers again.
    EXPECT_EQ(dialog.iconsDrawn, 1);
    // The division drops the fraction: 763 / 2 is 381 and 517 / 2 is 258.
    EXPECT_EQ(dialog.lastIcon, (nonefw::Rect{381, 258, 32, 32}));
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame("")), 0);
    ASSERT_TRUE(nonefw::ChooseSystemCommand(dialog, SC_RESTORE));
    nonefw::DeliverPending();
    EXPECT_FALSE(dlg.IsIconic());
    EXPECT_EQ(dlg.iconErases, 1);
    EXPECT_EQ(dialog.iconsDrawn, 1) << "a restored paint draws no icon";
    EXPECT_EQ(DifferingPixels(FrameOf(dialog), RenderedFrame("")), 0);
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
}

// ---------------------------------------------------------------------------
// Resources.

TEST_F(NoneShell, MissingResourcesGiveMinusOneFalseAndNull) {
  CDialog missing(999);
  testing::internal::CaptureStderr();
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dialog 999"), std::string::npos);
  EXPECT_EQ(missing.m_hWnd, nullptr);
  // Starts with text in it, so that the check for an empty string shows that a failed load clears
  // what was there before.
  CString text = "left over";
  EXPECT_EQ(text.LoadString(999), FALSE);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(text.LoadString(IDS_ABOUTBOX), TRUE);
  EXPECT_EQ(text.str(), "&Acerca de orvix...");
  // Captured to keep the report out of the test's output; its text is not checked here. The
  // repeated load at the end must give the same handle and not a new icon for each call.
  testing::internal::CaptureStderr();
  EXPECT_EQ(AfxGetApp()->LoadIcon(999), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(AfxGetApp()->LoadIcon(IDR_MAINFRAME), nullptr);
  EXPECT_EQ(AfxGetApp()->LoadIcon(IDR_MAINFRAME), AfxGetApp()->LoadIcon(IDR_MAINFRAME));
}

// The icon shows the image the Qt and web backends show too: of the group's
// 32 x 32 images (1, 8 and 4 bits a pixel), the one of the most colours.
TEST(NoneIcons, TheIconShowsTheImageOfTheMostColours) {
  const resources::IconGroup group = nonefw::Resources().iconGroup(IDR_MAINFRAME);
  ASSERT_EQ(group.images.size(), 3u);
  const resources::IconImage& eightBit = group.images[1];
  // Fixes which image is which before they are compared: index 1 has 8 bits and index 2 has 4. If
  // the resource's order changed, the test would stop here and not compare the wrong pair.
  ASSERT_EQ(eightBit.bitCount, 8);
  const resources::Pixels* shown = nonefw::IconPicture(nonefw::IconFor(IDR_MAINFRAME));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->argb, eightBit.pixels.argb);
  EXPECT_NE(shown->argb, group.images[2].pixels.argb)
      << "the 4-bit image differs from the 8-bit one";
}

// ---------------------------------------------------------------------------
// The steps of tests/fixtures/input_steps.txt, played as a user gives them to
// the dialog on top: the focus and the frame after each.

class InputPlayer {
 public:
  // Plays one action on the dialog that takes the input now.
  void Play(DialogRecord& active, const fixtures::InputAction& action) {
    using fixtures::InputAction;
    switch (action.kind) {
      case InputAction::kStroke:
        nonefw::Stroke(active, fixtures::VirtualKey(action.key), Modifiers(action));
        return;
      case InputAction::kKeyDown:
      case InputAction::kKeyUp:
        nonefw::Key(active, fixtures::VirtualKey(action.key), Modifiers(action),
                    action.kind == InputAction::kKeyDown);
        return;
      case InputAction::kPress:
        // The point is in the dialog's client pixels, while the bar expects it relative to its own
        // corner. For a bar at (674, 133), a press at (680, 140) arrives as (6, 7). A press beside
        // the bars does nothing.
        if (const Window* bar = BarAt(active, action.x, action.y)) {
          // Remembered because the release goes to the bar that was pressed, wherever the pointer
          // is by then; the release action's own position is not looked at.
          held_ = bar->handle;
          nonefw::PointerDown(bar->handle, action.x - bar->rect.x, action.y - bar->rect.y);
        }
        return;
      case InputAction::kRelease:
        if (held_ != nullptr) nonefw::PointerUp(held_);
        held_ = nullptr;
        return;
      case InputAction::kWheel:
        // A wheel notch is 120 units, as in Windows, so two notches are sent as 240. The bar is
        // the one under the pointer, whether or not it has the focus.
        if (const Window* bar = BarAt(active, action.x, action.y))
          nonefw::Wheel(bar->handle, action.notches * 120.0);
        return;
    }
  }

  // The actions still to play; a dialog that opens meanwhile takes them in
  // its own loop (the idle handler).
  std::deque<fixtures::InputAction> pending;

  // Needed when an action opens a box: the DeliverPending that started it does not return until
  // the box closes, so the loop in the test cannot go on. The box's loop runs dry, calls this, and
  // the next action of the step is played on the box. With nothing pending, the usual bodies run.
  bool Idle(DialogRecord& active) {
    if (pending.empty()) return RunNextBody(active);
    // Copied and taken off the queue before it is played, since playing it may open a dialog whose
    // loop comes back here for the action after it.
    const fixtures::InputAction next = pending.front();
    pending.pop_front();
    Play(active, next);
    return true;
  }

 private:
  static int Modifiers(const fixtures::InputAction& action) {
    return action.shift ? dlgcore::kShift : 0;
  }
  static const Window* BarAt(const DialogRecord& dialog, int x, int y) {
    for (const auto& control : dialog.core.controls()) {
      const nonefw::Rect& r = control->rect;
      // The right and bottom edges are outside, so a bar at x 674 with a width of 15 is hit from
      // 674 to 688.
      if (control->kind == dlgcore::Kind::kScrollBar && x >= r.x && x < r.x + r.width &&
          y >= r.y && y < r.y + r.height)
        return control.get();
    }
    return nullptr;
  }
  HWND held_ = nullptr;
};

TEST_F(NoneShell, InputStepsFocusAndFramesAsOnEveryBackend) {
  std::string error;
  const std::vector<fixtures::InputStep> steps = fixtures::ReadInputSteps(INPUT_STEPS, &error);
  ASSERT_TRUE(error.empty()) << error;
  InputPlayer player;
  // Replaces the fixture's handler for this test. The player is captured by reference and is
  // declared first, so it outlives the dialog whose loop calls it.
  nonefw::SetIdleHandler([&player](DialogRecord& active) { return player.Idle(active); });
  RecordingDlg dlg;
  std::vector<std::pair<int, replay::Image>> frames;
  std::vector<std::string> events;  // hypercube-render's, after each step
  auto ran = WhenDialogOpens([&](DialogRecord& dialog) {
    ASSERT_EQ(dialog.core.focus()->index, 0);
    for (const fixtures::InputStep& step : steps) {
      const std::string where = std::string(INPUT_STEPS) + ":" + std::to_string(step.line) + " (" +
                                step.actionsText + ")";
      // Cleared so that the comparison at the end of the step sees just what this step caused.
      dlg.events.clear();
      player.pending.assign(step.actions.begin(), step.actions.end());
      // The queue is read anew in each round, because a box opened by one action may have consumed
      // the following ones through Idle.
      while (!player.pending.empty()) {
        const fixtures::InputAction next = player.pending.front();
        player.pending.pop_front();
        player.Play(dialog, next);
        nonefw::DeliverPending();
      }
      ASSERT_FALSE(dialog.ended) << where;
      ASSERT_NE(dialog.core.focus(), nullptr) << where;
      EXPECT_EQ(dialog.core.focus()->index, step.focus) << where;
      std::string expected;
      for (const std::string& event : step.events) expected += event + "\n";
      // The scroll codes by number, as the recording writes them.
      static const char* const kCodes[] = {"SB_LINEUP",   "SB_LINEDOWN",      "SB_PAGEUP",
                                           "SB_PAGEDOWN", "SB_THUMBPOSITION", "SB_THUMBTRACK",
                                           "SB_TOP",      "SB_BOTTOM",        "SB_ENDSCROLL"};
      // The array's index is the code's value, so SB_LINEDOWN becomes 1 and SB_ENDSCROLL becomes
      // 8. No name is contained in another, so the order of replacement does not matter, and the
      // search ends because the digits put in hold no name.
      for (int code = 0; code < 9; ++code) {
        for (std::size_t at; (at = expected.find(kCodes[code])) != std::string::npos;)
          expected.replace(at, std::strlen(kCodes[code]), std::to_string(code));
      }
      EXPECT_EQ(dlg.events, expected) << where;
      // The events add up over the steps because the renderer begins from the opening state on
      // each run: the frame after step 3 needs the events of steps 1, 2 and 3.
      events.push_back((events.empty() ? std::string() : events.back()) + expected);
      frames.emplace_back(step.line, FrameOf(dialog));
    }
  });
  dlg.DoModal();
  EXPECT_TRUE(*ran);
  // A failed assertion in the body leaves the loop early, with fewer frames than steps. Stopping
  // here keeps the pairs of frame and events complete.
  ASSERT_EQ(frames.size(), steps.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(DifferingPixels(frames[i].second, RenderedFrame(events[i])), 0)
        << "after input_steps.txt:" << frames[i].first;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The help text's address for a program started from a given file.

TEST(LaboratorioAddress, ConfiguredAddressIsNamedAsItIs) {
  // Named as configured, even where a page lies beside the program.
  const std::string home = "https://hipercubo.example.net/a b/laboratorio/?x=1&y=2#z";
  EXPECT_EQ(LaboratorioAddress("/opt/hc/bin/hypercube", ProgramPaths::kPosix, home), home);
  EXPECT_EQ(LaboratorioAddress(AfxGetProgramFile(), ProgramPaths::kPosix, home), home);
  EXPECT_EQ(LaboratorioAddress("C:\\hc\\hypercube.exe", ProgramPaths::kWindows, home), home);
}

TEST(LaboratorioAddress, ThePageBesideTheProgramWhereverItWasStarted) {
  if (std::string(HYPERCUBE_LABORATORIO_FROM_PROGRAM) != "../share/hypercube/laboratorio/index.html")
    GTEST_SKIP() << "not the default installation layout";
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("laboratorio-address-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  const std::string installed = std::string("file://") + HYPERCUBE_LABORATORIO_INSTALLED;
  struct Row {
    const char* name;
    std::string prefix;  // made with the page below it, when not empty
    std::string program;
    ProgramPaths paths;
    std::string expected;
  };
  const std::string root = scratch.string();
  const Row rows[] = {
      {"a prefix given at install time", root + "/casa/.local", root + "/casa/.local/bin/hypercube",
       ProgramPaths::kPosix, "file://" + root + "/casa/.local/share/hypercube/laboratorio/index.html"},
      {"spaces, # and & in the folder are escaped, accents stay", root + "/Ana María/a b#c&d",
       root + "/Ana María/a b#c&d/bin/hypercube", ProgramPaths::kPosix,
       "file://" + root + "/Ana%20María/a%20b%23c%26d/share/hypercube/laboratorio/index.html"},
      {"a program whose prefix has no page names the installed one", "", root + "/solo/bin/hypercube",
       ProgramPaths::kPosix, installed},
      {"no program path names the installed page", "", "", ProgramPaths::kPosix, installed},
      {"the zip's folder on a drive", "",
       "C:\\Usuarios\\Ana María\\hypercube-1.0-windows\\hypercube.exe", ProgramPaths::kWindows,
       "file:///C:/Usuarios/Ana%20María/hypercube-1.0-windows/laboratorio/index.html"},
      {"the zip's folder on a network share", "", "\\\\servidor\\programas\\hypercube.exe",
       ProgramPaths::kWindows, "file://servidor/programas/laboratorio/index.html"},
      {"Wine's drive of the root folder", "", "Z:\\tmp\\a&b\\hypercube.exe", ProgramPaths::kWindows,
       "file:///Z:/tmp/a%26b/laboratorio/index.html"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.prefix.empty()) {
      const fs::path page = fs::path(row.prefix) / "share/hypercube/laboratorio/index.html";
      fs::create_directories(page.parent_path());
      std::ofstream(page) << "<!DOCTYPE html>";
      fs::create_directories(fs::path(row.prefix) / "bin");
    }
    EXPECT_EQ(LaboratorioAddress(row.program, row.paths, ""), row.expected);
  }
  fs::remove_all(scratch);
}

// The suite's own program, in the build folder's bin/, finds the page the
// build folder keeps there for ./run.
TEST(LaboratorioAddress, TheBuildFoldersProgramNamesTheBuildFoldersPage) {
  EXPECT_EQ(LaboratorioAddress(), HELP_TEXT_ADDRESS);
  const std::string address = HELP_TEXT_ADDRESS;
  if (address.rfind("file://", 0) == 0) {
    EXPECT_TRUE(std::filesystem::is_regular_file(address.substr(7))) << address;
  }
}
