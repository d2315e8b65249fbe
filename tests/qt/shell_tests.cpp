// The Qt shell on the offscreen platform: the three dialogs as their templates
// lay them out, the buttons, real mouse gestures on the real scroll bars, the
// system-menu item, the ways of closing, the frame against hypercube-render's,
// and hostile messages sent through the framework layer.
#define QTEST_QPA_MOUSE_HANDLING
#include <QtTest>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "res/resource.h"
#include "res/settings.h"
#include "shell/about_dlg.h"
#include "shell/instructions_dlg.h"
#include "shell/viewer_app.h"
#include "shell/viewer_dlg.h"
#include "tests/fixtures/input_steps.h"
#include "tests/fixtures/instructions.h"
#include "viewer/frame.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

using qtfw::DialogWindow;
using qtfw::ScrollBarWidget;

namespace {

// ---------------------------------------------------------------------------
// Running code inside a dialog's modal loop.

// Runs `body` with the next dialog that opens, inside its modal loop, and ends
// that dialog afterwards if `body` did not. The result tells whether it ran.
// The dialog the user works in now: the modal one on top, else the
// program's own window.
DialogWindow* TopDialog() {
  // A modal box on top wins over the main window, which stays visible underneath it. The cast
  // gives null for a modal widget that is not a DialogWindow, and the search then goes on to the
  // top-level windows.
  if (auto* modal = qobject_cast<DialogWindow*>(QApplication::activeModalWidget())) return modal;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<DialogWindow*>(widget);
    // A dialog that was told to finish can still be visible for a moment, so `ended()` is checked
    // as well. Without it, code waiting for the next dialog could be handed one that is closing.
    if (window != nullptr && window->isMainWindow() && window->isVisible() && !window->ended())
      return window;
  }
  return nullptr;
}

// Returns at once and leaves a timer that polls every 5 ms. It can fire only when an event loop
// runs, so callers arm it first and then make the blocking call (`DoModal`, a click that opens a
// box). The dialog on top at the time of the call is remembered in `before`, which lets calls
// nest: an inner one made from a body waits for a box over the present window. The shared flag
// outlives both the timer and the caller.
std::shared_ptr<bool> WhenDialogOpens(std::function<void(DialogWindow*)> body) {
  auto ran = std::make_shared<bool>(false);
  QWidget* before = TopDialog();
  auto* timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, before, body, ran, waited] {
    DialogWindow* window = TopDialog();
    // While the remembered dialog is still on top nothing new has opened. The pointer is only
    // compared here, not followed.
    if (window == nullptr || window == before || !window->isVisible()) {
      // At 5 ms a round, 2000 rounds are about ten seconds. After that `*ran` stays false, which
      // the callers check with QVERIFY.
      if (++*waited > 2000) timer->deleteLater();  // no dialog came: give up
      return;
    }
    // Stopped before `body` runs, because the body often runs event loops of its own (nested
    // boxes, menus, qWait) in which the timer would fire again and start the body a second time.
    timer->stop();
    timer->deleteLater();
    *ran = true;
    body(window);
    // A QVERIFY or QCOMPARE that fails inside `body` returns from `body` alone. This line then
    // ends the modal loop, so a failed check shows up as a failure and `DoModal` still returns to
    // the test.
    if (!window->ended()) window->Finish(IDCANCEL);
  });
  timer->start(5);
  return ran;
}

// The main dialog with a record of every scroll message and viewer button
// click it gets, in the order they came, in the events format of
// hypercube-render.
class RecordingDlg final : public CViewerDlg {
 public:
  // One WM_VSCROLL as the handler received it. `id` is empty when the message carried no control
  // handle, which is different from 0, the id seen when the handle names no window.
  struct Scroll {
    UINT code;
    int pos;
    std::optional<int> id;
  };

  std::vector<Scroll> scrolls;
  // The text to replay from the first state of the dialog. It has to hold each event since the
  // opening, so tests that clear `scrolls` between gestures leave this alone, and the step tests
  // that do clear it add the pieces up again themselves.
  QString events;
  // With false, messages are recorded but the viewer's own handler does not run, so neither the
  // model nor the bar's position is set by it.
  bool passOn = true;  // run the real handler after recording

  using CViewerDlg::BarById;

  // Notes the click before passing it on, so the record keeps the order of arrival even if
  // handling sends further messages. WM_COMMAND carries the control id in the low word of wParam
  // and the notification in the high word. The two information buttons are left out, as they open
  // boxes and have no part in the replay.
  std::intptr_t WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) override {
    const int id = static_cast<int>(wParam & 0xFFFF);
    if (message == WM_COMMAND && ((wParam >> 16) & 0xFFFF) == BN_CLICKED &&
        (id == IDC_PROYECCION || id == IDC_SECCION || id == IDC_AMBOS || id == IDC_INICIALIZAR)) {
      events += QStringLiteral("click %1\n").arg(id);
    }
    return CViewerDlg::WindowProc(message, wParam, lParam);
  }

 protected:
  // Also records before handling. `code` is written as a number, so one step down on a bar gives a
  // line ending in "1 0" when the position sent is 0, SB_LINEDOWN being 1.
  void OnVScroll(UINT code, int pos, CScrollBar* bar) override {
    std::optional<int> id;
    if (bar != nullptr) id = bar->GetDlgCtrlID();
    scrolls.push_back({code, pos, id});
    events += QStringLiteral("scroll %1 %2 %3\n")
                  .arg(id ? QString::number(*id) : QStringLiteral("none"))
                  .arg(code)
                  .arg(pos);
    if (passOn) CViewerDlg::OnVScroll(code, pos, bar);
  }
};

// Null when the control with this id is of another class, so pass the id of a scroll bar; callers
// use the result unchecked.
ScrollBarWidget* Bar(DialogWindow* window, int id) {
  return qobject_cast<ScrollBarWidget*>(window->control(id));
}

QPushButton* Button(DialogWindow* window, int id) {
  return qobject_cast<QPushButton*>(window->control(id));
}

// The model is static and is read here by reference, so each call sees the state of that moment. A
// test that needs an earlier state has to copy it.
const ViewState& View() { return CViewerDlg::Model().view; }

// Drops positions and ids, so that a gesture can be compared as a plain list of codes such as
// SB_LINEDOWN, SB_ENDSCROLL.
std::vector<UINT> Codes(const std::vector<RecordingDlg::Scroll>& scrolls) {
  std::vector<UINT> codes;
  for (const auto& scroll : scrolls) codes.push_back(scroll.code);
  return codes;
}

// `grab()` has the window paint itself into a pixmap, so this shows what a paint draws and not
// what is on the screen at the moment; tests about the screen use `grabWindow` instead. The crop
// is the viewer's square, 400 by 400 at (150, 70), in the same format as `RenderedFrame` gives.
QImage FrameInWindow(DialogWindow* window) {
  return window->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(150, 70, 400, 400);
}

// hypercube-render's last frame for an events text; a null image on failure.
QImage RenderedFrame(const QString& events) {
  // The folder and both files in it go when this object does. The picture is read into memory
  // before that, in the return statement at the end.
  QTemporaryDir dir;
  if (!dir.isValid()) return QImage();
  QFile file(dir.filePath(QStringLiteral("events.txt")));
  if (!file.open(QIODevice::WriteOnly)) return QImage();
  file.write(events.toUtf8());
  // Closing writes out what is buffered; the other process must find the complete text when it
  // opens the file.
  file.close();
  const QString png = dir.filePath(QStringLiteral("frame.png"));
  QProcess render;
  render.start(QStringLiteral(HYPERCUBE_RENDER),
               {QStringLiteral("--events"), file.fileName(), QStringLiteral("--png"), png});
  // Waits up to 300000 ms, five minutes. A program that does not start, does not finish or ends
  // with a nonzero code gives the null image, and its error output goes to the test log.
  if (!render.waitForFinished(300000) || render.exitCode() != 0) {
    qWarning("hypercube-render failed: %s", render.readAllStandardError().constData());
    return QImage();
  }
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

int DifferingPixels(const QImage& a, const QImage& b) {
  // Returning -1 makes a size mismatch fail any comparison with 0. That covers a failed render
  // too: a null image is 0 by 0, the window's square 400 by 400, so the result is -1 and not "no
  // difference".
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

// Win32's MulDiv rounding of dialog units, written out for positive values.
int PixelsX(int units) { return (units * 6 + 2) / 4; }
// Adding half the divisor before the division rounds to the nearest pixel. The main Cerrar button
// at (472, 311) lands on x = (472 * 6 + 2) / 4 = 708 and y = (311 * 13 + 4) / 8 = 505; its 50 by
// 14 units become 75 by 23 pixels.
int PixelsY(int units) { return (units * 13 + 4) / 8; }

// The help-text fixture with the address the suite's own program (in the
// build folder's bin/) names: the configured home address, or else the
// Laboratorio page of the build folder; empty (and a failure) when it cannot
// be read.
QString HelpText() {
  // On failure the message is only logged and an empty string comes back; the test fails later,
  // when it compares the shown text with it.
  std::string error;
  const std::string text =
      fixtures::ReadInstructions(INSTRUCTIONS_FIXTURE, HELP_TEXT_ADDRESS, &error);
  if (text.empty()) qWarning("%s", error.c_str());
  return QString::fromStdString(text);
}

// One row of a dialog template as the window must show it.
struct ControlRow {
  // Rows are found by `index`, not by `id`, since the labels and group boxes of a template share
  // IDC_STATIC and an id lookup could not tell them apart.
  const char* name;
  int templateId;
  int index;  // place in the template
  int id;
  const char* className;
  const char* widget;  // the Qt class that stands for it
  const char* text;    // nullptr: not compared
  // A negative `cx` or `cy` is a size in pixels with its sign turned, and a positive one goes
  // through PixelsX or PixelsY. So -75 means 75 pixels as it stands, while 50 units across also
  // come to 75 pixels.
  int x, y, cx, cy;    // dialog units
  // Whether Tab stops at the control. The scroll bars are false here although they can take the
  // focus from the arrow keys.
  bool tabStop;
};

// clang-format off
const ControlRow kControls[] = {
    {"main Cerrar", IDD_MAIN_DIALOG, 0, IDOK, "BUTTON", "qtfw::PushButtonWidget", "Cerrar", 472, 311, 50, 14, true},
    {"main bar YZ", IDD_MAIN_DIALOG, 1, IDC_ROT_YZ, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 411, 82, 10, 175, false},
    {"main bar XZ", IDD_MAIN_DIALOG, 2, IDC_ROT_XZ, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 430, 82, 10, 175, false},
    {"main Proyeccion", IDD_MAIN_DIALOG, 3, IDC_PROYECCION, "BUTTON", "qtfw::PushButtonWidget", "Proyección", 20, 31, 50, 14, true},
    {"main bar XY", IDD_MAIN_DIALOG, 4, IDC_ROT_XY, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 449, 82, 10, 175, false},
    {"main bar ZT", IDD_MAIN_DIALOG, 5, IDC_ROT_ZT, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 468, 82, 10, 175, false},
    {"main bar YT", IDD_MAIN_DIALOG, 6, IDC_ROT_YT, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 487, 82, 10, 175, false},
    {"main bar XT", IDD_MAIN_DIALOG, 7, IDC_ROT_XT, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 506, 82, 10, 175, false},
    {"main Seccion", IDD_MAIN_DIALOG, 8, IDC_SECCION, "BUTTON", "qtfw::PushButtonWidget", "Sección", 20, 53, 50, 14, true},
    {"main bar TRS", IDD_MAIN_DIALOG, 9, IDC_TRS, "SCROLLBAR", "qtfw::ScrollBarWidget", nullptr, 386, 82, 10, 175, false},
    {"main group MODO", IDD_MAIN_DIALOG, 10, IDC_STATIC, "BUTTON", "qtfw::GroupBoxWidget", "MODO", 13, 15, 61, 85, false},
    {"main bar names", IDD_MAIN_DIALOG, 11, IDC_STATIC, "STATIC", "QLabel",
     "  TRS       YZ     XZ     XY    ZT     YT     XT", 379, 68, 138, 8, false},
    {"main group MOVIMIENTOS", IDD_MAIN_DIALOG, 12, IDC_STATIC, "BUTTON", "qtfw::GroupBoxWidget", "MOVIMIENTOS", 377, 52, 145, 213, false},
    {"main Ambos", IDD_MAIN_DIALOG, 13, IDC_AMBOS, "BUTTON", "qtfw::PushButtonWidget", "Ambos", 20, 75, 50, 14, true},
    {"main Inicializar", IDD_MAIN_DIALOG, 14, IDC_INICIALIZAR, "BUTTON", "qtfw::PushButtonWidget", "Inicializar", 20, 110, 50, 14, true},
    {"main Acerca", IDD_MAIN_DIALOG, 15, IDC_ACERCA, "BUTTON", "qtfw::PushButtonWidget", "Acerca de Orvix", 19, 176, 50, 14, true},
    {"main Instrucciones", IDD_MAIN_DIALOG, 16, IDC_INSTRUCCIONES, "BUTTON", "qtfw::PushButtonWidget", "Instrucciones", 19, 155, 50, 14, true},
    {"main group INFORMACION", IDD_MAIN_DIALOG, 17, IDC_STATIC, "BUTTON", "qtfw::GroupBoxWidget", "INFORMACIÓN", 13, 137, 61, 62, false},
    // An image control takes its image's size: the axes legend is 75 x 72.
    {"main axes legend", IDD_MAIN_DIALOG, 18, IDC_STATIC, "STATIC", "QLabel", nullptr, 385, 275, -75, -72, false},
    {"about icon", IDD_ABOUTBOX, 0, IDC_STATIC, "STATIC", "QLabel", nullptr, 8, 4, -32, -32, false},
    {"about name", IDD_ABOUTBOX, 1, IDC_STATIC, "STATIC", "QLabel", "Hipercubo tetradimensional", 40, 10, 119, 8, false},
    {"about credits", IDD_ABOUTBOX, 2, IDC_STATIC, "STATIC", "QLabel", nullptr, 39, 31, 165, 41, false},
    {"about Aceptar", IDD_ABOUTBOX, 3, IDOK, "BUTTON", "qtfw::PushButtonWidget", "Aceptar", 210, 6, 50, 14, true},
    {"instructions Cerrar", IDD_INSTRUCCIONES, 0, IDOK, "BUTTON", "qtfw::PushButtonWidget", "Cerrar", 316, 267, 50, 14, true},
    {"instructions text", IDD_INSTRUCCIONES, 1, IDC_TEXTO, "STATIC", "QLabel", nullptr, 14, 12, 342, 247, false},
};
// clang-format on

// Opens the dialog of a template modally and runs `body` inside it.
std::intptr_t RunTemplate(int templateId, std::function<void(DialogWindow*)> body,
                          std::shared_ptr<bool>* ran) {
  *ran = WhenDialogOpens(std::move(body));
  // The waiter above has to be armed before this switch, because `DoModal` does not return until
  // the dialog has ended. The dialog object lives inside its case and is gone on return, so `body`
  // must copy out whatever the test wants to look at afterwards.
  switch (templateId) {
    case IDD_MAIN_DIALOG: {
      CViewerDlg dlg;
      return dlg.DoModal();
    }
    case IDD_ABOUTBOX: {
      CAboutDlg dlg;
      return dlg.DoModal();
    }
    default: {
      CInstructionsDlg dlg(nullptr);
      return dlg.DoModal();
    }
  }
}

// The widgets that Tab visits, from the focus widget on, once round.
std::vector<QWidget*> TabCycle(DialogWindow* window) {
  // Follows Qt's focus chain, a ring through the window's widgets, from the focus widget back to
  // itself. The window is skipped, and so are widgets that Tab does not reach or that are hidden.
  // The result begins with the focus widget if it is a tab stop, and is empty when nothing has the
  // focus.
  std::vector<QWidget*> cycle;
  QWidget* start = window->focusWidget();
  if (start == nullptr) return cycle;
  QWidget* w = start;
  do {
    if (w != window && w->focusPolicy() & Qt::TabFocus && w->isVisible()) cycle.push_back(w);
    w = w->nextInFocusChain();
  } while (w != start && cycle.size() < 100);
  return cycle;
}

}  // namespace

// Each slot opens a dialog of its own, works in it from a body passed to WhenDialogOpens, and
// checks the rest after `DoModal` has returned. The viewer's model is static and outlives the
// dialogs, so the tests depend on a newly opened dialog setting it back: the rotations at 32 where
// XY is checked, the cut at 0, the projection on alone.
class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs slots by name: one ending in `_data` fills a table, and the slot without the
  // suffix runs once for each row of it. Both names have to change together.
  void templateControls_data();
  void templateControls();
  void dialogSizesAndCaptions_data();
  void dialogSizesAndCaptions();
  void focusAndTabOrder_data();
  void focusAndTabOrder();
  void viewerButtons_data();
  void viewerButtons();
  void informationButtonsOpenTheirDialogs();
  void instructionsText();
  void systemMenuItemOpensAbout();
  void altSpaceOpensSystemMenu();
  void closingWays_data();
  void closingWays();
  void initInstanceRunsTheDialogAndEnds();
  void arrowClick();
  void heldArrowRepeats();
  void troughClick();
  void thumbDrag();
  void barsMoveOnlyWhenTheHandlerSetsThem();
  void firstFrameMatchesRenderer();
  void gesturesFrameMatchesRenderer();
  void frameTouchesOnlyItsSquare();
  void frameOutsidePaintReachesTheScreen();
  void onlyTheDialogsOwnAreaReachesItsPaint();
  void frameBesideTheLastKeepsBoth();
  void canvasCallsShowAsTheSoftwareCanvasDraws_data();
  void canvasCallsShowAsTheSoftwareCanvasDraws();
  void framesDrawnTwiceBeforeOnePaint();
  void paintBesideTheFrameKeepsItAndMakesNoClientImage();
  void frameAtAFractionalScale();
  void minimisedPaintDrawsTheIconAndTheFrame();
  void hostileScrollMessages();
  void hostileSystemCommands();
  void boxRequestsWhileABoxIsOpen_data();
  void boxRequestsWhileABoxIsOpen();
  void missingResources();
  void keyStepsAsUnderWine();
  void inputStepsAsOnEveryBackend();
  void enterOnAFocusedBarIsTheDefaultButton();
  void barKeysRepeatAndEnd();
  void focusedBarBlinks();
  void wheelOverTheBars_data();
  void wheelOverTheBars();
  void wheelElsewhereDoesNothing();
  void staticTextWrapping_data();
  void staticTextWrapping();
  void instructionsLinesAsShown();
  void accessibleTree();
  void menuKeysOpenSystemMenu_data();
  void menuKeysOpenSystemMenu();
  void oneFramePerMessage();
  void somethingElseTakingTheInputEndsAHeldArrow_data();
  void somethingElseTakingTheInputEndsAHeldArrow();
  void aKeyHeldIntoTheMenuEndsAndTheBarStillTakesThePointer();
  void barPartsWhereTheStyleDrawsThem();
  void groupBoxPaintedInPartAsWhole();
  void barOnScreenAsItsWholePaint();
  void picturesEnlargedWithoutSmoothing();
};

// Each row carries just an index into `kControls`, and the test fetches the struct from there; a
// new control therefore needs one more line in that table and nothing here.
void ShellTest::templateControls_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kControls)); ++i)
    QTest::newRow(kControls[i].name) << i;
}

void ShellTest::templateControls() {
  QFETCH(int, row);
  const ControlRow& expected = kControls[row];
  std::shared_ptr<bool> ran;
  RunTemplate(
      expected.templateId,
      [&](DialogWindow* window) {
        // Checked before the index is used, so a template with fewer controls fails here and does
        // not read past the end of the list.
        QVERIFY(static_cast<int>(window->controls().size()) > expected.index);
        QWidget* widget = window->controls()[expected.index];
        QCOMPARE(widget->property(qtfw::kControlIdProperty).toInt(), expected.id);
        QCOMPARE(widget->property(qtfw::kControlClassProperty).toString(),
                 QString::fromLatin1(expected.className));
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()),
                 QString::fromLatin1(expected.widget));
        if (expected.text != nullptr)
          QCOMPARE(qtfw::TextOf(widget), QString::fromUtf8(expected.text));
        // The sign decides the unit: the axes legend's -75 gives 75 pixels directly, a bar's 10
        // units give (60 + 2) / 4 = 15.
        const int width = expected.cx < 0 ? -expected.cx : PixelsX(expected.cx);
        const int height = expected.cy < 0 ? -expected.cy : PixelsY(expected.cy);
        QCOMPARE(widget->geometry(),
                 QRect(PixelsX(expected.x), PixelsY(expected.y), width, height));
        QVERIFY(widget->isVisible());
        // Only the Tab part of the focus policy is compared, so a control that takes the focus by
        // other means still counts as no tab stop.
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), expected.tabStop);
      },
      &ran);
  QVERIFY(*ran);
}

void ShellTest::dialogSizesAndCaptions_data() {
  QTest::addColumn<int>("templateId");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("controls");
  // The sizes are in pixels and the last column is the number of controls, which equals the rows
  // that `kControls` has for the template: 19, 4 and 2.
  QTest::newRow("main") << IDD_MAIN_DIALOG << QSize(794, 548)
                        << QStringLiteral("Talvendo: Orvix - Hipercubo tetradimensional") << 19;
  QTest::newRow("about") << IDD_ABOUTBOX << QSize(411, 125) << QStringLiteral("Acerca de orvix")
                         << 4;
  // The template says "Instrucciones"; the dialog renames itself when it opens.
  QTest::newRow("instructions") << IDD_INSTRUCCIONES << QSize(557, 466)
                                << QStringLiteral("INSTRUCCIONES") << 2;
}

void ShellTest::dialogSizesAndCaptions() {
  QFETCH(int, templateId);
  QFETCH(QSize, size);
  QFETCH(QString, caption);
  QFETCH(int, controls);
  std::shared_ptr<bool> ran;
  RunTemplate(
      templateId,
      [&](DialogWindow* window) {
        QCOMPARE(window->size(), size);
        // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
        QCOMPARE(window->minimumSize(), size);  // a fixed size
        QCOMPARE(window->maximumSize(), size);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(static_cast<int>(window->controls().size()), controls);
      },
      &ran);
  QVERIFY(*ran);
}

void ShellTest::focusAndTabOrder_data() {
  QTest::addColumn<int>("templateId");
  QTest::addColumn<QList<int>>("tabStops");
  // The order is that of the controls in the template, with those that are no tab stops left out:
  // on the main dialog the indexes 0, 3, 8, 13, 14, 15 and 16.
  QTest::newRow("main")
      << IDD_MAIN_DIALOG
      << QList<int>{IDOK,       IDC_PROYECCION,   IDC_SECCION, IDC_AMBOS, IDC_INICIALIZAR,
                    IDC_ACERCA, IDC_INSTRUCCIONES};
  QTest::newRow("about") << IDD_ABOUTBOX << QList<int>{IDOK};
  QTest::newRow("instructions") << IDD_INSTRUCCIONES << QList<int>{IDOK};
}

void ShellTest::focusAndTabOrder() {
  QFETCH(int, templateId);
  QFETCH(QList<int>, tabStops);
  std::shared_ptr<bool> ran;
  RunTemplate(
      templateId,
      [&](DialogWindow* window) {
        // Looked at first because `TabCycle` starts from the focus widget and returns an empty
        // list when there is none.
        QVERIFY(window->focusWidget() != nullptr);
        QCOMPARE(window->focusWidget(), window->control(IDOK));  // "Cerrar" / "Aceptar"
        QList<int> cycle;
        // Ids are enough to name the widgets here, since the tab stops are buttons with ids of
        // their own.
        for (QWidget* w : TabCycle(window)) cycle << w->property(qtfw::kControlIdProperty).toInt();
        QCOMPARE(cycle, tabStops);
      },
      &ran);
  QVERIFY(*ran);
}

void ShellTest::viewerButtons_data() {
  // The clicks, in order (0 stands for one step down on the XY bar), and the
  // switches after them; the dialog opens with the projection on alone.
  QTest::addColumn<QList<int>>("clicks");
  // The switches are kept as 0 and 1, to match the `int(...)` casts in the test's comparisons.
  QTest::addColumn<int>("projection");
  QTest::addColumn<int>("section");
  QTest::newRow("Proyeccion turns the projection off") << QList<int>{IDC_PROYECCION} << 0 << 0;
  QTest::newRow("Proyeccion twice turns it on again")
      << QList<int>{IDC_PROYECCION, IDC_PROYECCION} << 1 << 0;
  QTest::newRow("Seccion turns the section on") << QList<int>{IDC_SECCION} << 1 << 1;
  QTest::newRow("Seccion twice turns it off again")
      << QList<int>{IDC_SECCION, IDC_SECCION} << 1 << 0;
  QTest::newRow("Ambos after Proyeccion turns both on")
      << QList<int>{IDC_PROYECCION, IDC_AMBOS} << 1 << 1;
  QTest::newRow("Ambos with both on changes nothing") << QList<int>{IDC_AMBOS, IDC_AMBOS} << 1 << 1;
  QTest::newRow("Seccion after Ambos leaves the projection")
      << QList<int>{IDC_AMBOS, IDC_SECCION} << 1 << 0;
  // From projection on, section off: Ambos gives 1 and 1, Proyeccion 0 and 1, the 0 moves the XY
  // bar from 32 to 36, and Inicializar must bring back 1 and 0 as well as the bar's 32.
  QTest::newRow("Inicializar after gestures")
      << QList<int>{IDC_AMBOS, IDC_PROYECCION, 0, IDC_INICIALIZAR} << 1 << 0;
}

void ShellTest::viewerButtons() {
  QFETCH(QList<int>, clicks);
  QFETCH(int, projection);
  QFETCH(int, section);
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // Stays valid through the loop, the controls living as long as the window; the arrow's
    // rectangle is asked for anew at each click.
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    for (int click : clicks) {
      if (click == 0) {
        QTest::mouseClick(xy, Qt::LeftButton, {},
                          xy->PartRect(QStyle::SC_ScrollBarAddLine).center());
        // One step on a rotation bar is 4, so a first step down takes it from 32 to 36. Checking
        // it here proves that Inicializar later has something to undo.
        QCOMPARE(dlg.BarById(IDC_ROT_XY)->GetScrollPos(), 36);
      } else {
        QTest::mouseClick(Button(window, click), Qt::LeftButton);
      }
    }
    QCOMPARE(int(View().showProjection), projection);
    QCOMPARE(int(View().showSection), section);
    // Reads the last entry, so a row with an empty list of clicks is not allowed. The bar and the
    // model are both checked, as each holds a position of its own.
    if (clicks.back() == IDC_INICIALIZAR) {
      QCOMPARE(dlg.BarById(IDC_ROT_XY)->GetScrollPos(), 32);
      QCOMPARE(View().rotationPos[IndexOf(RotationPlane::XY)], 32);
    }
    // The dialog shows the frame of exactly that state.
    QCOMPARE(DifferingPixels(FrameInWindow(window), RenderedFrame(dlg.events)), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::informationButtonsOpenTheirDialogs() {
  CViewerDlg dlg;
  QString aboutCaption;
  QString instructionsCaption;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // Armed before the click, because the click handler runs the box's modal loop and control does
    // not return from `mouseClick` until the box has closed. The body does nothing but read the
    // caption; the waiter then finishes the box.
    auto about = WhenDialogOpens([&](DialogWindow* inner) { aboutCaption = inner->windowTitle(); });
    QTest::mouseClick(Button(window, IDC_ACERCA), Qt::LeftButton);
    QVERIFY(*about);
    auto instructions = WhenDialogOpens([&](DialogWindow* inner) {
      instructionsCaption = inner->windowTitle();
      // The main dialog takes no input while the other is open.
      QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(inner));
      QCOMPARE(inner->parentWidget(), static_cast<QWidget*>(window));
    });
    QTest::mouseClick(Button(window, IDC_INSTRUCCIONES), Qt::LeftButton);
    QVERIFY(*instructions);
    QVERIFY(window->isVisible());  // closing them leaves the main dialog open
  });
  dlg.DoModal();
  QVERIFY(*ran);
  // The captions were copied out of the boxes while these were open. An empty string here would
  // mean that the body did not get as far as reading it.
  QCOMPARE(aboutCaption, QStringLiteral("Acerca de orvix"));
  QCOMPARE(instructionsCaption, QStringLiteral("INSTRUCCIONES"));
}

void ShellTest::instructionsText() {
  // Twice: the second opening builds the text anew rather than appending.
  for (int opening = 0; opening < 2; ++opening) {
    QString shown;
    QString caption;
    std::shared_ptr<bool> ran;
    RunTemplate(
        IDD_INSTRUCCIONES,
        [&](DialogWindow* window) {
          // `TextOf` gives the text of the control as the program set it. The label itself holds
          // the wrapped form with extra line breaks, which `instructionsLinesAsShown` looks at.
          shown = qtfw::TextOf(window->control(IDC_TEXTO));
          caption = window->windowTitle();
          auto* label = qobject_cast<QLabel*>(window->control(IDC_TEXTO));
          QVERIFY(label != nullptr);
          QVERIFY(label->wordWrap());
          // As plain text, characters of the help text that look like markup are shown as they are
          // and not interpreted.
          QCOMPARE(label->textFormat(), Qt::PlainText);
        },
        &ran);
    QVERIFY(*ran);
    QCOMPARE(caption, QStringLiteral("INSTRUCCIONES"));
    QCOMPARE(shown, HelpText());
    // 23 line feeds make 24 lines. Text appended at the second opening would double the count,
    // even if the fixture comparison were changed.
    QCOMPARE(shown.count(QChar(u'\n')), 23);
  }
  // An address of this machine names a page that is there.
  const QUrl address(QString::fromUtf8(HELP_TEXT_ADDRESS));
  // Applies only when the configured address is a local file; for any other address nothing is
  // looked up.
  if (address.isLocalFile())
    QVERIFY2(QFileInfo(address.toLocalFile()).isFile(), qPrintable(address.toString()));
}

void ShellTest::systemMenuItemOpensAbout() {
  CViewerDlg dlg;
  QStringList items;
  QString aboutCaption;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    auto about = WhenDialogOpens([&](DialogWindow* inner) { aboutCaption = inner->windowTitle(); });
    // The right click further down runs the menu's own loop and blocks, so the look at the menu
    // has to come from a timer that fires inside that loop. Pressing the mnemonic picks the item
    // and closes the menu, which lets the click return.
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
      QTest::keyClick(menu, Qt::Key_A);  // the item's mnemonic
    });
    // A right click in the free space between the left column and the frame.
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(130, 300));
    // The About box opens from the menu item while the waiter set above is polling, so by now the
    // box has come and gone.
    QVERIFY(*about);
    QVERIFY(window->isVisible());
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QVERIFY(items.size() >= 2);
  // Only the last two entries are compared, the separator and the added item. Whatever the system
  // menu holds before them is free to differ.
  QCOMPARE(items.mid(items.size() - 2),
           (QStringList{QStringLiteral("-"), QStringLiteral("&Acerca de orvix...")}));
  QCOMPARE(aboutCaption, QStringLiteral("Acerca de orvix"));
}

void ShellTest::altSpaceOpensSystemMenu() {
  CViewerDlg dlg;
  bool menuShown = false;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    window->activateWindow();
    // Key events and focus need an active window, and activation is asynchronous: the request
    // above only asks for it.
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto about = WhenDialogOpens([](DialogWindow*) {});
    // Runs inside the menu's loop, which `keyClick` below starts and waits for. Without the key
    // sent to it the menu would stay open and the test would hang there.
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      menuShown = true;
      QTest::keyClick(menu, Qt::Key_A);
    });
    QTest::keyClick(window, Qt::Key_Space, Qt::AltModifier);
    QVERIFY(menuShown);
    QVERIFY(*about);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::closingWays_data() {
  QTest::addColumn<int>("templateId");
  QTest::addColumn<QString>("way");
  QTest::addColumn<int>("result");
  // Three dialogs by four ways give twelve rows. The button and Enter end with IDOK, Esc and the
  // close box with IDCANCEL.
  for (int id : {IDD_MAIN_DIALOG, IDD_ABOUTBOX, IDD_INSTRUCCIONES}) {
    const QByteArray name = id == IDD_MAIN_DIALOG ? "main"
                            : id == IDD_ABOUTBOX  ? "about"
                                                  : "instructions";
    QTest::newRow((name + " by its IDOK button").constData())
        << id << QStringLiteral("button") << int(IDOK);
    QTest::newRow((name + " by Enter").constData()) << id << QStringLiteral("enter") << int(IDOK);
    QTest::newRow((name + " by Esc").constData())
        << id << QStringLiteral("escape") << int(IDCANCEL);
    QTest::newRow((name + " by the close box").constData())
        << id << QStringLiteral("close") << int(IDCANCEL);
  }
}

void ShellTest::closingWays() {
  QFETCH(int, templateId);
  QFETCH(QString, way);
  QFETCH(int, result);
  bool endedByTheWay = false;
  std::shared_ptr<bool> ran;
  const std::intptr_t returned = RunTemplate(
      templateId,
      [&](DialogWindow* window) {
        if (way == u"button") {
          QTest::mouseClick(window->control(IDOK), Qt::LeftButton);
        } else if (way == u"enter") {
          // Sent to the focus widget, as a real key would be, so the test also covers the way from
          // the focused control to the dialog.
          QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        } else if (way == u"escape") {
          QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        } else {
          window->close();
        }
        // Has to be read before the body returns. WhenDialogOpens finishes a dialog that is still
        // open with IDCANCEL, the very result expected of Esc and the close box, and so would hide
        // that the way had not worked.
        endedByTheWay = window->ended();
      },
      &ran);
  QVERIFY(*ran);
  QVERIFY(endedByTheWay);
  QCOMPARE(returned, static_cast<std::intptr_t>(result));
}

void ShellTest::initInstanceRunsTheDialogAndEnds() {
  CWnd* mainDuringRun = nullptr;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // Noted while the dialog runs, and compared at once with the owner of the window, so the test
    // does not depend on what `m_pMainWnd` holds after the run.
    mainDuringRun = theApp.m_pMainWnd;
    QCOMPARE(static_cast<CWnd*>(&window->owner()), mainDuringRun);
    QTest::mouseClick(window->control(IDOK), Qt::LeftButton);
  });
  // FALSE is the normal answer of a dialog-based MFC program: its work is over when the dialog
  // closes, and no main message loop is to follow.
  QCOMPARE(theApp.InitInstance(), FALSE);
  QVERIFY(*ran);
  QVERIFY(mainDuringRun != nullptr);
  QCOMPARE(AfxGetApp(), static_cast<CWinApp*>(&theApp));
}

void ShellTest::arrowClick() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    QTest::mouseClick(xy, Qt::LeftButton, {}, xy->PartRect(QStyle::SC_ScrollBarAddLine).center());
    // One click is two messages: the step at the press and SB_ENDSCROLL at the release.
    QCOMPARE(Codes(dlg.scrolls), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
    QCOMPARE(dlg.scrolls[0].id, std::optional<int>(IDC_ROT_XY));
    QCOMPARE(xy->value(), 36);
    QCOMPARE(View().rotationPos[IndexOf(RotationPlane::XY)], 36);

    // Empties only the list of codes, so that the next comparison holds just the TRS bar's
    // messages.
    dlg.scrolls.clear();
    ScrollBarWidget* trs = Bar(window, IDC_TRS);
    QCOMPARE(int(View().showSection), 0);
    QTest::mouseClick(trs, Qt::LeftButton, {}, trs->PartRect(QStyle::SC_ScrollBarSubLine).center());
    QCOMPARE(Codes(dlg.scrolls), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL}));
    // TRS moves by 5 and starts at 0, and its up arrow goes to the negative side. Using this bar
    // also switches the section on, hence the check for 0 before the click and for 1 after it.
    QCOMPARE(trs->value(), -5);
    QCOMPARE(View().cutOffset, -5);
    QCOMPARE(int(View().showSection), 1);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::heldArrowRepeats() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    const QPoint arrow = xy->PartRect(QStyle::SC_ScrollBarAddLine).center();
    QTest::mousePress(xy, Qt::LeftButton, {}, arrow);
    // The wait covers the delay before the first repeat and then about six repeats. How many
    // really arrive depends on timing, so the test does not ask for a fixed number.
    QTest::qWait(dlgcore::kFirstRepeatMs + 6 * dlgcore::kRepeatMs);
    QTest::mouseRelease(xy, Qt::LeftButton, {}, arrow);
    const std::vector<UINT> codes = Codes(dlg.scrolls);
    // Three codes are the least that prove a repeat: the first step, one repeated step and
    // SB_ENDSCROLL.
    QVERIFY2(codes.size() >= 3, "the held arrow sent no repeated steps");
    QCOMPARE(codes.back(), UINT(SB_ENDSCROLL));
    // Written as `i + 1 < size` so that the last code, already checked, is left out without a
    // subtraction on an unsigned size.
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) QCOMPARE(codes[i], UINT(SB_LINEDOWN));
    // All codes but SB_ENDSCROLL are steps of 4. With five codes there were four steps, and bar
    // and model must both stand at 32 + 16 = 48.
    const int steps = static_cast<int>(codes.size()) - 1;
    QCOMPARE(xy->value(), 32 + 4 * steps);
    QCOMPARE(View().rotationPos[IndexOf(RotationPlane::XY)], 32 + 4 * steps);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::troughClick() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    // The trough is split by the thumb: AddPage is the part below it and SubPage the part above.
    // The second rectangle is asked for after the first click, so it would follow the thumb if
    // that had moved.
    const QRect below = xy->PartRect(QStyle::SC_ScrollBarAddPage);
    QTest::mouseClick(xy, Qt::LeftButton, {}, below.center());
    const QRect above = xy->PartRect(QStyle::SC_ScrollBarSubPage);
    QTest::mouseClick(xy, Qt::LeftButton, {}, above.center());
    // The page codes do reach the handler, each closed by SB_ENDSCROLL; it is the handler that
    // leaves the position alone.
    QCOMPARE(Codes(dlg.scrolls),
             (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL}));
    QCOMPARE(xy->value(), 32);  // nothing moves, the thumb included
    QCOMPARE(View().rotationPos[IndexOf(RotationPlane::XY)], 32);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::thumbDrag() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* trs = Bar(window, IDC_TRS);
    const QPoint grip = trs->PartRect(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(trs, Qt::LeftButton, {}, grip);
    // Four moves of 12 pixels each, 48 in all, upwards. The release is at the point of the last
    // move, so it adds no distance of its own.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(trs, grip - QPoint(0, 12 * step));
    QTest::mouseRelease(trs, Qt::LeftButton, {}, grip - QPoint(0, 48));
    const auto& s = dlg.scrolls;
    QVERIFY(s.size() >= 3);
    QCOMPARE(s.back().code, UINT(SB_ENDSCROLL));
    // A drag sends SB_THUMBTRACK while it moves, then SB_THUMBPOSITION and SB_ENDSCROLL at the
    // release. At least three messages are needed for the index from the end to be valid, which
    // the size check above makes sure of.
    QCOMPARE(s[s.size() - 2].code, UINT(SB_THUMBPOSITION));
    // TRS starts at 0, so the first tracked position must already be below zero, and each later
    // one below the one before it.
    int previous = 0;
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
      QCOMPARE(s[i].code, UINT(SB_THUMBTRACK));
      QVERIFY2(s[i].pos < previous, "a drag upwards must give ever smaller, negative positions");
      previous = s[i].pos;
    }
    // The final position has to be the last tracked one. Otherwise the picture would jump when the
    // button is let go.
    QCOMPARE(s[s.size() - 2].pos, previous);
    QCOMPARE(trs->value(), previous);
    QCOMPARE(View().cutOffset, previous);
    QCOMPARE(int(View().showSection), 1);
    QCOMPARE(DifferingPixels(FrameInWindow(window), RenderedFrame(dlg.events)), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::barsMoveOnlyWhenTheHandlerSetsThem() {
  RecordingDlg dlg;
  dlg.passOn = false;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    QTest::mouseClick(xy, Qt::LeftButton, {}, xy->PartRect(QStyle::SC_ScrollBarAddLine).center());
    QTest::mouseClick(xy, Qt::LeftButton, {}, xy->PartRect(QStyle::SC_ScrollBarAddPage).center());
    // Measured after the two clicks and before the drag. Comparing the thumb's centre with it at
    // the end shows that the thumb went back although the pointer had moved it by 60 pixels.
    const QPoint grip = xy->PartRect(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(xy, Qt::LeftButton, {}, grip);
    QTest::mouseMove(xy, grip + QPoint(0, 30));
    QTest::mouseMove(xy, grip + QPoint(0, 60));
    QTest::mouseRelease(xy, Qt::LeftButton, {}, grip + QPoint(0, 60));
    // The arrow and the trough give two messages each, and the drag at least two more. So the bars
    // did report, and their standing still is not due to missing input.
    QVERIFY(dlg.scrolls.size() >= 6);
    QCOMPARE(xy->value(), 32);
    QCOMPARE(xy->PartRect(QStyle::SC_ScrollBarSlider).center(), grip);
    QCOMPARE(View().rotationPos[IndexOf(RotationPlane::XY)], 32);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::firstFrameMatchesRenderer() {
  CViewerDlg dlg;
  QImage shown;
  // The picture is taken inside the modal loop, since the window does not outlast it, and compared
  // outside. An empty events text makes the renderer draw its first state.
  auto ran = WhenDialogOpens([&](DialogWindow* window) { shown = FrameInWindow(window); });
  dlg.DoModal();
  QVERIFY(*ran);
  const QImage expected = RenderedFrame(QString());
  QVERIFY(!expected.isNull());
  QCOMPARE(DifferingPixels(shown, expected), 0);
}

void ShellTest::gesturesFrameMatchesRenderer() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    ScrollBarWidget* yt = Bar(window, IDC_ROT_YT);
    // Three steps take XY from 32 to 44. With the drag, the button and the TRS step that follow,
    // the replay text holds line, thumb and click events together, and their order matters for the
    // result.
    for (int i = 0; i < 3; ++i)
      QTest::mouseClick(xy, Qt::LeftButton, {}, xy->PartRect(QStyle::SC_ScrollBarAddLine).center());
    const QPoint grip = yt->PartRect(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(yt, Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 5; ++step) QTest::mouseMove(yt, grip + QPoint(0, 9 * step));
    QTest::mouseRelease(yt, Qt::LeftButton, {}, grip + QPoint(0, 45));
    QTest::mouseClick(Button(window, IDC_AMBOS), Qt::LeftButton);
    ScrollBarWidget* trs = Bar(window, IDC_TRS);
    QTest::mouseClick(trs, Qt::LeftButton, {}, trs->PartRect(QStyle::SC_ScrollBarAddLine).center());
    // Makes sure the drag had an effect. Without it the frames could agree although that part of
    // the gesture did nothing.
    QVERIFY(yt->value() > 0);
    const QImage expected = RenderedFrame(dlg.events);
    QVERIFY(!expected.isNull());
    QCOMPARE(DifferingPixels(FrameInWindow(window), expected), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::frameTouchesOnlyItsSquare() {
  CViewerDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    window->grab();  // a whole paint: background and frame
    // `copy()` takes the pixels as they are now. The click below makes the window draw a new
    // frame, and the two states have to be independent for the comparison.
    const QImage before = window->clientImage().copy();
    QTest::mouseClick(Button(window, IDC_AMBOS), Qt::LeftButton);  // a frame, outside a paint
    const QImage after = window->clientImage().copy();
    // The square ends at (549, 469), that is 150 + 399 and 70 + 399, so the corner pixels checked
    // below are its first and last.
    const QRect square(150, 70, 400, 400);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < before.height(); ++y) {
      for (int x = 0; x < before.width(); ++x) {
        if (before.pixel(x, y) == after.pixel(x, y)) continue;
        (square.contains(x, y) ? inside : outside) += 1;
      }
    }
    // Some pixel must have changed inside, or the count of 0 outside would prove nothing.
    QVERIFY(inside > 0);
    QCOMPARE(outside, 0);
    // The frame's white border runs along the square's edge.
    QCOMPARE(after.pixel(150, 70), qRgb(255, 255, 255));
    QCOMPARE(after.pixel(549, 469), qRgb(255, 255, 255));
    QCOMPARE(after.pixel(151, 71), qRgb(64, 64, 64));
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::frameBesideTheLastKeepsBoth() {
  // Two frames through the window surface, the second only partly over the
  // first: the client image and the screen show the second whole and what
  // the first left uncovered. Both lie where the viewer's frames do, clear
  // of the controls.
  CViewerDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    DrawingSurface& surface = window->canvas();
    const DrawingSurface::Pen white = surface.CreatePen(kWhite);
    // Shows the order a frame keeps: window surface opened, canvas created, drawing, copy, then
    // canvas and surface released in the opposite order. Pen and background brush are selected
    // anew after each `CreateCanvas`.
    auto frameAt = [&](int left, int top) {
      surface.OpenWindowSurface();
      surface.CreateCanvas(kCanvasSize, kCanvasSize);
      surface.SelectPen(white);
      surface.SelectBackgroundBrush();
      surface.DrawRectangle(0, 0, 100, 100);
      surface.CopyToWindow(100, 100, left, top);
      surface.ReleaseCanvas();
      surface.ReleaseWindowSurface();
    };
    // The squares cover 200 to 299 and 250 to 349 both ways, so they share the 50 by 50 pixels
    // from 250 to 299.
    frameAt(200, 200);
    frameAt(250, 250);
    // Deleted after the last frame that draws with it.
    surface.DeletePen(white);
    QTest::qWait(50);
    // Reads the window's pixels back from the window system, after the wait above has given the
    // paint its turn. `grab()` would paint anew and could not show what really reached the screen.
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage& client = window->clientImage();
    struct Probe {
      const char* what;
      QPoint at;
      QRgb colour;
    };
    // The point (299, 299) tells the order: the first frame has its white corner there, and the
    // second, drawn over it, its grey inside. Each point is checked in the client image and on the
    // screen, which are kept separately.
    for (const Probe& probe :
         {Probe{"first frame's corner", {200, 200}, qRgb(255, 255, 255)},
          Probe{"first frame's inside", {201, 201}, qRgb(64, 64, 64)},
          Probe{"first frame's far edge, under the second", {299, 299}, qRgb(64, 64, 64)},
          Probe{"second frame's corner", {250, 250}, qRgb(255, 255, 255)},
          Probe{"second frame's far corner", {349, 349}, qRgb(255, 255, 255)},
          Probe{"second frame's inside", {348, 348}, qRgb(64, 64, 64)}}) {
      QVERIFY2(client.pixel(probe.at) == probe.colour, probe.what);
      QVERIFY2(screen.pixel(probe.at) == probe.colour, probe.what);
    }
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

// Drawing calls for a window surface, as a test case gives them.
using SurfaceCalls = std::function<void(DrawingSurface&)>;
// Makes the function type known to Qt's meta-type system, which a type needs to be a column of a
// test table and to be read back with QFETCH.
Q_DECLARE_METATYPE(SurfaceCalls)

void ShellTest::canvasCallsShowAsTheSoftwareCanvasDraws_data() {
  QTest::addColumn<SurfaceCalls>("calls");
  // Each case lands inside the frame's square, clear of the controls.
  auto frame = [](DrawingSurface& surface, int size, int left, int top,
                  const std::function<void()>& drawing) {
    // The same order as a frame of the viewer. `drawing` runs between creating the canvas and
    // copying it, and `size` is the edge of the part copied, not that of the canvas.
    surface.OpenWindowSurface();
    surface.CreateCanvas(kCanvasSize, kCanvasSize);
    drawing();
    surface.CopyToWindow(size, size, left, top);
    surface.ReleaseCanvas();
    surface.ReleaseWindowSurface();
  };
  QTest::newRow("lines alone, on what the last frame left")
      << SurfaceCalls([frame](DrawingSurface& surface) {
           const DrawingSurface::Pen red = surface.CreatePen(kRed);
           surface.SelectPen(red);
           // No rectangle is drawn first, so everything between the lines comes from what the
           // canvas held before. A window canvas that keeps calls has to give the same background
           // there as one that keeps pixels.
           frame(surface, 400, 150, 70, [&] {
             surface.DrawLine(3, 5, 390, 200);
             surface.DrawLine(399, 0, 0, 399);
           });
           surface.DeletePen(red);
         });
  QTest::newRow("a smaller canvas clips the calls and the copy")
      << SurfaceCalls([](DrawingSurface& surface) {
           const DrawingSurface::Pen white = surface.CreatePen(kWhite);
           surface.OpenWindowSurface();
           // The rectangle, the line and the copy of 100 by 100 all reach beyond this 50 by 60
           // canvas, and the rectangle also starts at -5. What shows must be cut where the
           // software canvas cuts it.
           surface.CreateCanvas(50, 60);
           surface.SelectPen(white);
           surface.SelectBackgroundBrush();
           surface.DrawRectangle(-5, 10, 100, 100);
           surface.DrawLine(0, 0, 300, 300);
           surface.CopyToWindow(100, 100, 200, 90);
           surface.ReleaseCanvas();
           surface.ReleaseWindowSurface();
           surface.DeletePen(white);
         });
  QTest::newRow("a line in the spare rows, copied with them")
      << SurfaceCalls([frame](DrawingSurface& surface) {
           const DrawingSurface::Pen white = surface.CreatePen(kWhite);
           surface.SelectPen(white);
           surface.SelectBackgroundBrush();
           frame(surface, 402, 150, 70, [&] {
             surface.DrawRectangle(0, 0, 400, 400);
             surface.DrawLine(0, 401, 402, 401);
             surface.DrawLine(400, 3, 400, 300);
           });
           surface.DeletePen(white);
         });
  QTest::newRow("more calls than are kept, none painted over")
      << SurfaceCalls([frame](DrawingSurface& surface) {
           const DrawingSurface::Pen white = surface.CreatePen(kWhite);
           const DrawingSurface::Pen red = surface.CreatePen(kRed);
           // The lines alone pass the limit by 200, before the pen changes are counted. The
           // remainders spread the ends over the canvas and keep them at 400 or less: for i = 400
           // the first formula gives a line from (3, 77) to (388, 88).
           const int lines = static_cast<int>(qtfw::WindowCanvas::kMaxCalls) + 200;
           // One frame before the calls are drawn down into pixels, one after.
           frame(surface, 400, 150, 70, [&] {
             for (int i = 0; i < lines / 2; ++i) {
               surface.SelectPen(i % 3 == 0 ? red : white);
               surface.DrawLine(i % 397, (i * 7) % 389, (i * 13) % 401, (i * 5) % 383 + 3);
             }
           });
           frame(surface, 300, 200, 100, [&] {
             for (int i = lines / 2; i < lines; ++i) {
               surface.SelectPen(i % 2 == 0 ? red : white);
               surface.DrawLine((i * 3) % 401, i % 400, (i * 11) % 390, (i * 17) % 397);
             }
           });
           surface.DeletePen(red);
           surface.DeletePen(white);
         });
}

void ShellTest::canvasCallsShowAsTheSoftwareCanvasDraws() {
  // The window's canvas holds calls, not pixels; what it shows on screen and
  // copies into the client image are the software canvas's pixels for the
  // same calls, after the window's own first frame.
  QFETCH(SurfaceCalls, calls);
  CViewerDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    // Filled with the window's background and then drawn on by the reference canvas, it stands for
    // the whole window, so the same coordinates can be used in both pictures.
    QImage expected(window->size(), QImage::Format_RGB32);
    expected.fill(window->background());
    // The reference writes straight into the pixels of `expected`, which therefore has to outlive
    // it. The width of a row is passed in pixels, hence the bytes per line divided by 4, the size
    // of an RGB32 pixel.
    SoftwareCanvas reference(WindowImage{reinterpret_cast<uint32_t*>(expected.bits()),
                                         expected.width(), expected.height(),
                                         static_cast<int>(expected.bytesPerLine() / 4)});
    // A copy, so that drawing the reference frame cannot change the model of the dialog on show.
    Viewer model = CViewerDlg::Model();
    viewer::RenderFrame(model, reference);
    // The first frame goes into the reference before the calls, as it did in the window. Then the
    // same function object draws on both surfaces, which makes the two sequences identical by
    // construction.
    calls(reference);
    calls(window->canvas());
    QTest::qWait(50);
    const QRect square(150, 70, 400, 400);
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(DifferingPixels(screen.copy(square), expected.copy(square)), 0);
    // Asked before `clientImage()` in the next line, which has to hand out an image and so would
    // spoil the answer. Showing frames on the screen must do without one.
    QVERIFY(!window->hasClientImage());
    QCOMPARE(DifferingPixels(window->clientImage().copy(square), expected.copy(square)), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::framesDrawnTwiceBeforeOnePaint() {
  // Two frames before the window paints: the second covers the first, which
  // is never shown; the one paint shows the second.
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    // `SendMessage` handles each message before it returns, and no event loop runs between these
    // lines, so no paint can come in between. The frames pile up as they would in a fast run of
    // input.
    dlg.SendMessage(WM_COMMAND, IDC_SECCION | (BN_CLICKED << 16), 0);
    dlg.SendMessage(WM_COMMAND, IDC_AMBOS | (BN_CLICKED << 16), 0);
    dlg.SendMessage(WM_VSCROLL, SB_LINEDOWN,
                    reinterpret_cast<std::intptr_t>(qtfw::HandleOf(window->control(IDC_ROT_XY))));
    // Each frame covers the same square, so the ones before it are dropped and a single frame
    // waits for the paint. Keeping them all would let the list grow with each message until the
    // next paint.
    QCOMPARE(window->canvas().frames().size(), std::size_t{1});
    QTest::qWait(50);
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage expected = RenderedFrame(dlg.events);
    QVERIFY(!expected.isNull());
    // The replay holds all three messages, so the one paint has to show their sum: projection and
    // section on, and XY at 36.
    QCOMPARE(DifferingPixels(screen.copy(150, 70, 400, 400), expected), 0);
    QVERIFY(!window->hasClientImage());
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::paintBesideTheFrameKeepsItAndMakesNoClientImage() {
  // A paint of a part the frame does not cover: the dialog paints (and draws
  // a frame, shown afterwards), the part shows the background, the square
  // keeps the frame; a control's own repaint shows the background under it.
  // None of it, nor the bars' gestures, makes a client image.
  class PaintCountDlg final : public CViewerDlg {
   public:
    int paints = 0;
    std::intptr_t WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) override {
      if (message == WM_PAINT) ++paints;
      return CViewerDlg::WindowProc(message, wParam, lParam);
    }
  };
  PaintCountDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    // Leaves the viewer in a state other than the first, so that a paint which brought back the
    // first frame would be noticed.
    QTest::mouseClick(xy, Qt::LeftButton, {}, xy->PartRect(QStyle::SC_ScrollBarAddLine).center());
    QTest::qWait(50);
    auto screen = [&] {
      return window->screen()
          ->grabWindow(window->winId())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = screen();
    // A corner of the dialog's own face, clear of the controls and of the frame's square.
    const QRect free(4, 4, 8, 8);
    const QRect square(150, 70, 400, 400);
    const int paints = dlg.paints;
    const int frames = window->framesCopied();
    // `repaint` paints before it returns, so both counts can be compared right away: one WM_PAINT,
    // and one frame drawn by its handler.
    window->repaint(free);
    QCOMPARE(dlg.paints, paints + 1);
    QCOMPARE(window->framesCopied(), frames + 1);
    QWidget* names = window->controls()[11];  // the row of bar names
    // Only the label is asked to paint. The dialog's count has to stay as it was, and the label
    // must still look the same, which needs the background under its text to be filled in.
    names->update();
    QTest::qWait(50);
    QCOMPARE(dlg.paints, paints + 1);
    const QImage after = screen();
    QCOMPARE(DifferingPixels(after.copy(square), before.copy(square)), 0);
    QImage background(free.size(), QImage::Format_RGB32);
    background.fill(window->background());
    QCOMPARE(DifferingPixels(after.copy(free), background), 0);
    QCOMPARE(DifferingPixels(after.copy(names->geometry()), before.copy(names->geometry())), 0);
    QVERIFY(!window->hasClientImage());
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::frameAtAFractionalScale() {
  // At 1.5 device pixels to the pixel the frame is shown as the painter
  // shows hypercube-render's picture of it at that scale.
  CViewerDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    const qreal scale = 1.5;
    QImage shown(window->size() * scale, QImage::Format_RGB32);
    // Set before rendering, so that the painter works in the window's own coordinates and enlarges
    // them by 1.5 to fill the image.
    shown.setDevicePixelRatio(scale);
    window->render(&shown);
    const QImage frame = RenderedFrame(QString());
    QVERIFY(!frame.isNull());
    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(scale);
    expected.fill(window->background());
    QPainter(&expected).drawImage(QPoint(150, 70), frame);
    // The frame's square in device pixels: 150, 70 and 400, each times 1.5.
    const QRect square(225, 105, 600, 600);
    QCOMPARE(DifferingPixels(shown.copy(square), expected.copy(square)), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

namespace {

// The viewer's dialog, counting the WM_PAINT messages it is sent.
class PaintCountDlg final : public CViewerDlg {
 public:
  int paints = 0;
  std::intptr_t WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) override {
    if (message == WM_PAINT) ++paints;
    return CViewerDlg::WindowProc(message, wParam, lParam);
  }
  // Waits until the window has asked for no paint for a while.
  void LetPaintsSettle() {
    // Ends after five waits of 20 ms in a row with no new WM_PAINT, or after 100 rounds, about two
    // seconds. Starting `last` at -1 keeps the first round from counting as quiet, so the shortest
    // run is six rounds or 120 ms.
    for (int quiet = 0, last = -1, round = 0; quiet < 5 && round < 100; ++round) {
      QTest::qWait(20);
      quiet = paints == last ? quiet + 1 : 0;
      last = paints;
    }
  }
};

}  // namespace

void ShellTest::frameOutsidePaintReachesTheScreen() {
  // A command message moves no widget, so nothing but the frame asks for the
  // screen to change; what the screen shows is read back from the window system.
  PaintCountDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Let the paints of showing the window (focus frames included) settle.
    dlg.LetPaintsSettle();
    // Taken after the paints have settled; a late one from the opening of the window would
    // otherwise be counted against the command.
    const int paintsBefore = dlg.paints;
    dlg.SendMessage(WM_COMMAND, IDC_AMBOS | (BN_CLICKED << 16), 0);
    QTest::qWait(50);
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    // This dialog class keeps no events text, so the line is written out in the form RecordingDlg
    // uses. Its number has to be the id of the button sent above.
    QCOMPARE(DifferingPixels(screen.copy(150, 70, 400, 400),
                             RenderedFrame(QStringLiteral("click 1009\n"))),
             0);
    QCOMPARE(dlg.paints, paintsBefore);  // the frame was not painted again for this
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::onlyTheDialogsOwnAreaReachesItsPaint() {
  // A part of the window that lies wholly under shown controls is theirs to
  // paint, as a Win32 control's repaint never reaches its dialog's WM_PAINT;
  // any pixel of the dialog's own face, or under a hidden control, is the
  // dialog's.
  PaintCountDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect xy = window->control(IDC_ROT_XY)->geometry();
    const QRect xz = window->control(IDC_ROT_XZ)->geometry();
    QVERIFY(!xy.isEmpty() && !xz.isEmpty() && xy != xz);
    // A square of the face beside no control and off the frame's square.
    QRect face;
    // Looks for the first free 4 by 4 square on a grid of 2 pixels, row by row, and stops both
    // loops once `face` is set. Finding it by search keeps the test independent of the layout.
    for (int y = 0; y + 4 <= window->height() && face.isNull(); y += 2) {
      for (int x = 0; x + 4 <= window->width() && face.isNull(); x += 2) {
        const QRect square(x, y, 4, 4);
        bool free = !square.intersects(QRect(150, 70, 400, 400));
        for (QWidget* control : window->controls()) {
          free = free && !square.intersects(control->geometry());
        }
        if (free) face = square;
      }
    }
    QVERIFY(!face.isNull());
    struct Case {
      const char* what;
      QRegion region;
      bool hideThoseUnder;  // the controls under the region hidden
      bool dialogPaints;
    };
    // The last case hides the bar and nothing shows it again, so it has to stay at the end; a case
    // after it would no longer find the bar in place.
    const Case cases[] = {
        {"one bar", xy, false, false},
        {"two bars", QRegion(xy) + xz, false, false},
        {"a pixel of one bar", QRect(xy.center(), QSize(1, 1)), false, false},
        {"the face", face, false, true},
        {"a bar and the face", QRegion(xy) + face, false, true},
        {"hidden controls", xy, true, true},
    };
    for (const Case& c : cases) {
      for (QWidget* control : window->controls()) {
        if (c.hideThoseUnder && c.region.intersects(control->geometry())) control->hide();
      }
      // Hiding a control makes the window paint the place it leaves. That has to be over before
      // the count is taken, or it would be mistaken for an answer to the `update` below.
      dlg.LetPaintsSettle();
      const int before = dlg.paints;
      window->update(c.region);
      dlg.LetPaintsSettle();
      // Whether the dialog was painted is what counts, not how often, since updates may be joined
      // or split.
      QVERIFY2((dlg.paints > before) == c.dialogPaints, c.what);
    }
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::minimisedPaintDrawsTheIconAndTheFrame() {
  // A minimised window keeps its size here, so the frame drawn after the paint
  // covers the icon; what shows is that the icon branch ran, then the frame.
  class IconWatchDlg final : public CViewerDlg {
   public:
    int iconErases = 0;
    bool paintDcGiven = false;
    std::intptr_t WindowProc(UINT message, std::uintptr_t wParam, std::intptr_t lParam) override {
      if (message == WM_ICONERASEBKGND) {
        ++iconErases;
        // The message must carry the paint's device context in wParam and nothing in lParam.
        paintDcGiven = wParam != 0 && lParam == 0;
      }
      return CViewerDlg::WindowProc(message, wParam, lParam);
    }
  };
  IconWatchDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // A paint in the normal state first, to show that the icon branch is not taken then.
    window->grab();
    QCOMPARE(dlg.iconErases, 0);
    window->showMinimized();
    QVERIFY(window->isMinimized());
    const QImage shown = FrameInWindow(window);  // a paint of the minimised window
    // The grab inside FrameInWindow is one paint and gives exactly one icon erase.
    QCOMPARE(dlg.iconErases, 1);
    QVERIFY(dlg.paintDcGiven);
    QCOMPARE(DifferingPixels(shown, RenderedFrame(QString())), 0);
    window->showNormal();
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::hostileScrollMessages() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // A full copy of the viewer's state before any message, which `sameModel` compares with later.
    const Viewer atStart = CViewerDlg::Model();
    auto sameModel = [&] {
      // Compared byte by byte, so even the smallest change to a coordinate counts. The switches
      // for projection and section are left out, as TRS messages are expected to change the
      // section.
      return std::memcmp(&CViewerDlg::Model().polytope, &atStart.polytope, sizeof(Polytope)) == 0 &&
             std::memcmp(CViewerDlg::Model().view.rotationPos, atStart.view.rotationPos,
                         sizeof(atStart.view.rotationPos)) == 0 &&
             CViewerDlg::Model().view.cutOffset == atStart.view.cutOffset;
    };
    // Packs a message as Win32 does: code in the low word, position in the high word as 16 bits.
    // The position -123 travels as 0xFF85 and must come out as -123 again. A null `from` sends no
    // handle at all.
    auto send = [&](UINT code, int pos, QWidget* from) {
      const std::uintptr_t wParam = (code & 0xFFFF) | (std::uintptr_t(std::uint16_t(pos)) << 16);
      dlg.SendMessage(
          WM_VSCROLL, wParam,
          reinterpret_cast<std::intptr_t>(from != nullptr ? qtfw::HandleOf(from) : nullptr));
    };
    // No sending control, and a control that is no bar of ours.
    for (UINT code :
         {UINT(SB_LINEUP), UINT(SB_LINEDOWN), UINT(SB_THUMBTRACK), UINT(SB_THUMBPOSITION)}) {
      send(code, 100, nullptr);
      send(code, 100, Button(window, IDC_PROYECCION));
      send(code, 100, window->control(IDOK));
    }
    // A handle that names no window at all: a sender without an id.
    dlg.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0x12345678);
    QCOMPARE(dlg.scrolls.back().id, std::optional<int>(0));
    QVERIFY(sameModel());
    QCOMPARE(int(View().showSection), 0);
    // The first two records are the message without a sender and the one from a button: an empty
    // id, then the button's own. Neither may be taken for a bar.
    QCOMPARE(dlg.scrolls[0].id, std::optional<int>());
    QCOMPARE(dlg.scrolls[1].id, std::optional<int>(IDC_PROYECCION));

    // Codes above SB_ENDSCROLL move nothing; from TRS they switch the section on.
    // Every code on TRS, the bar with a side effect on any code; every 127th
    // and the last on each rotation bar.
    const std::size_t before = dlg.scrolls.size();
    for (int id : {IDC_ROT_YZ, IDC_ROT_XZ, IDC_ROT_XY, IDC_ROT_ZT, IDC_ROT_YT, IDC_ROT_XT}) {
      // From 9 in steps of 127 this gives 516 codes a bar, the last of them 65414; 0xFFFF is sent
      // separately.
      for (UINT code = 9; code <= 0xFFFF; code += 127) send(code, 7, Bar(window, id));
      send(0xFFFF, 7, Bar(window, id));
    }
    QCOMPARE(int(View().showSection), 0);
    // Kept because the sweep below adds a line for each of its codes to the events text.
    const QString beforeSweep = dlg.events;
    for (UINT code = 9; code <= 0xFFFF; ++code) send(code, -123, Bar(window, IDC_TRS));
    // The sweep alone sends 65527 codes, 9 to 65535, and the rotation bars before it about 3100,
    // so the total must lie above that number.
    QVERIFY(dlg.scrolls.size() > before + 65527);
    // The checks below show the sweep changed nothing but the section switch;
    // one of its messages stands for all of them in the renderer's replay.
    dlg.events = beforeSweep + QStringLiteral("scroll %1 %2 -123\n").arg(IDC_TRS).arg(0xFFFF);
    QVERIFY(sameModel());
    QCOMPARE(int(View().showSection), 1);
    QCOMPARE(dlg.BarById(IDC_TRS)->GetScrollPos(), 0);
    QCOMPARE(dlg.BarById(IDC_ROT_XY)->GetScrollPos(), 32);

    // The extreme 16-bit thumb positions arrive sign-extended; the handler
    // takes them unclamped and the bar keeps within its range.
    struct Extreme {
      int bar;
      int pos;
      int barShows;
    };
    // The rows build on each other. TRS ends at -1 in the model and on the bar; XY ends at -0x8000
    // in the model while its bar stops at 0; YZ has -1 in the model and 0 on its bar. The checks
    // after the loop read these last values.
    for (const Extreme& e : {Extreme{IDC_TRS, 0x7FFF, 470}, Extreme{IDC_TRS, -0x8000, -470},
                             Extreme{IDC_TRS, -1, -1}, Extreme{IDC_ROT_XY, 0x7FFF, 720},
                             Extreme{IDC_ROT_XY, -0x8000, 0}, Extreme{IDC_ROT_YZ, -1, 0}}) {
      send(SB_THUMBTRACK, e.pos, Bar(window, e.bar));
      QCOMPARE(dlg.scrolls.back().pos, e.pos);
      QCOMPARE(Bar(window, e.bar)->value(), e.barShows);
    }
    QCOMPARE(View().cutOffset, -1);
    QCOMPARE(View().rotationPos[IndexOf(RotationPlane::XY)], -0x8000);
    QCOMPARE(View().rotationPos[IndexOf(RotationPlane::YZ)], -1);

    // Still running, and showing the frame of everything it was sent.
    QVERIFY(window->isVisible());
    // Frame and replay must agree for positions far outside the bars' ranges as well, since the
    // model keeps them as sent.
    QCOMPARE(DifferingPixels(FrameInWindow(window), RenderedFrame(dlg.events)), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::hostileSystemCommands() {
  CViewerDlg dlg;
  int aboutOpenings = 0;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // The low four bits of a system command are left to the system, so all sixteen values from
    // 0x0010 to 0x001F have to be taken as the same item. A waiter is armed anew for each, as one
    // serves a single box.
    for (UINT id = 0x0010; id <= 0x001F; ++id) {
      auto about = WhenDialogOpens([&](DialogWindow* inner) {
        if (inner->windowTitle() == u"Acerca de orvix") ++aboutOpenings;
      });
      dlg.SendMessage(WM_SYSCOMMAND, id, 0);
      QVERIFY2(*about,
               qPrintable(QStringLiteral("no About box for 0x%1").arg(id, 4, 16, QChar(u'0'))));
    }
    // Other commands get default handling: nothing opens, nothing closes.
    for (UINT id : {0x0000u, 0x0001u, 0x000Fu, 0x0020u, 0x00F0u, 0xF000u, 0xF010u, 0xF020u, 0xF030u,
                    0xF120u, 0xFFFFu, 0xFFFFFFFFu}) {
      dlg.SendMessage(WM_SYSCOMMAND, id, 0);
      QVERIFY(window->isVisible());
      QVERIFY(!window->ended());
      QCOMPARE(TopDialog(), window);
    }
    // The close command ends the dialog.
    dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    QVERIFY(window->ended());
  });
  // SC_CLOSE takes the same way as the close box and so ends with IDCANCEL.
  QCOMPARE(dlg.DoModal(), std::intptr_t(IDCANCEL));
  QVERIFY(*ran);
  QCOMPARE(aboutOpenings, 16);
}

// The three ways of asking for an information box, as messages a process
// could post: the two buttons and the system-menu item.
enum BoxRequest { kAboutButton, kInstructionsButton, kAboutItem };

// Sends the message directly and does not click, because a modal box blocks mouse input to the
// main dialog, while a message still gets through. If the request opens a box, the call returns
// when that box has closed.
void RequestBox(CViewerDlg& dlg, int request) {
  switch (request) {
    case kAboutButton:
      dlg.SendMessage(WM_COMMAND, IDC_ACERCA | (BN_CLICKED << 16), 0);
      break;
    case kInstructionsButton:
      dlg.SendMessage(WM_COMMAND, IDC_INSTRUCCIONES | (BN_CLICKED << 16), 0);
      break;
    default:
      dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
      break;
  }
}

void ShellTest::boxRequestsWhileABoxIsOpen_data() {
  QTest::addColumn<int>("open");
  QTest::addColumn<int>("request");
  // Indexed with the BoxRequest values, so the order must follow the enum.
  const char* names[] = {"About button", "Instructions button", "About item"};
  for (int open : {kAboutButton, kInstructionsButton, kAboutItem}) {
    for (int request : {kAboutButton, kInstructionsButton, kAboutItem}) {
      QTest::newRow(qPrintable(QStringLiteral("%1, then %2").arg(names[open], names[request])))
          << open << request;
    }
  }
}

void ShellTest::boxRequestsWhileABoxIsOpen() {
  QFETCH(int, open);
  QFETCH(int, request);
  CViewerDlg dlg;
  int nested = 0;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    auto box = WhenDialogOpens([&](DialogWindow* inner) {
      // Ends any box that opens inside this one, so that a failure shows as
      // a count rather than as a test that never ends.
      QTimer watchdog;
      // Looks each 5 ms for a modal dialog other than the two that belong here. Such a box would
      // hold the loop below inside its own modal loop, where this timer still fires, counts it and
      // finishes it.
      QObject::connect(&watchdog, &QTimer::timeout, [&] {
        auto* top = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
        if (top != nullptr && top != inner && top != window && top->isVisible() && !top->ended()) {
          ++nested;
          top->Finish(IDCANCEL);
        }
      });
      watchdog.start(5);
      // Each call has to return at once without opening anything, a hundred times over, whichever
      // box is open and whichever is asked for.
      for (int i = 0; i < 100; ++i) RequestBox(dlg, request);
      watchdog.stop();
      QVERIFY(inner->isVisible());
      QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(inner));
    });
    RequestBox(dlg, open);
    QVERIFY(*box);
    // Once the box has closed, the same request opens one again.
    auto again = WhenDialogOpens([](DialogWindow*) {});
    // The block must end with the box. If it stayed on, this request would open nothing and the
    // waiter's flag would remain false.
    RequestBox(dlg, request);
    QVERIFY(*again);
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QCOMPARE(nested, 0);
}

void ShellTest::missingResources() {
  // A template that is not there: no window, DoModal says -1 and the error
  // names the resource.
  CDialog missing(999);
  QCOMPARE(missing.DoModal(), std::intptr_t(-1));
  QCOMPARE(missing.m_hWnd, static_cast<HWND>(nullptr));
  // Starts with text in it, to show that a failed load empties the string and does not leave the
  // old contents.
  CString text = "left over";
  QCOMPARE(text.LoadString(999), FALSE);
  QVERIFY(text.IsEmpty());
  QCOMPARE(text.LoadString(IDS_ABOUTBOX), TRUE);
  QCOMPARE(QString::fromUtf8(text.GetString()), QStringLiteral("&Acerca de orvix..."));
  QCOMPARE(AfxGetApp()->LoadIcon(999), static_cast<HICON>(nullptr));
  QVERIFY(AfxGetApp()->LoadIcon(IDR_MAINFRAME) != nullptr);
  // Two loads of one icon give the same handle, so a caller must not treat it as its own.
  QCOMPARE(AfxGetApp()->LoadIcon(IDR_MAINFRAME), AfxGetApp()->LoadIcon(IDR_MAINFRAME));  // shared
}

// ---------------------------------------------------------------------------
// The keyboard, the wheel, wrapping, accessibility and frames per message.

namespace {

// One line of the fixture: keys pressed one after the other, the control that has the focus after
// them, and the events they must cause. `line` is kept for the failure messages.
struct KeyStep {
  int line;
  QStringList keys;  // xdotool names
  int focus;         // template index
  QString events;    // hypercube-render lines, codes as numbers
};

// The steps of tests/fixtures/key_steps.txt.
std::vector<KeyStep> KeySteps() {
  // The place in this table is the code's value, SB_LINEUP being 0 and SB_ENDSCROLL 8, so the
  // order must not change.
  static const char* const kCodes[] = {"SB_LINEUP",   "SB_LINEDOWN",      "SB_PAGEUP",
                                       "SB_PAGEDOWN", "SB_THUMBPOSITION", "SB_THUMBTRACK",
                                       "SB_TOP",      "SB_BOTTOM",        "SB_ENDSCROLL"};
  std::vector<KeyStep> steps;
  QFile file(QStringLiteral(KEY_STEPS));
  // An unreadable file gives an empty list, which the test catches with its check on the number of
  // steps.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return steps;
  int number = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    ++number;
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u'|');
    if (fields.size() != 3) continue;
    // The three fields are divided by bars: keys separated by spaces, the focus index, and events
    // separated by semicolons. An event ending in "SB_LINEDOWN 0" is turned into one ending in "1
    // 0", the form that RecordingDlg writes. No code name is part of another, so the replacements
    // cannot interfere.
    KeyStep step{number, fields[0].simplified().split(u' '), fields[1].trimmed().toInt(),
                 QString()};
    for (const QString& event : fields[2].split(u';', Qt::SkipEmptyParts)) {
      QString normal = event.simplified();
      for (int code = 0; code < 9; ++code)
        normal.replace(QString::fromLatin1(kCodes[code]), QString::number(code));
      step.events += normal + u'\n';
    }
    steps.push_back(step);
  }
  return steps;
}

// An xdotool key name as a Qt key press.
bool KeyOf(const QString& name, Qt::Key* key, Qt::KeyboardModifiers* modifiers) {
  // clang-format off
  static const std::pair<const char*, Qt::Key> kKeys[] = {
      {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},
      {"Prior", Qt::Key_PageUp}, {"Next", Qt::Key_PageDown}, {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
      {"Tab", Qt::Key_Tab},     {"space", Qt::Key_Space},   {"Return", Qt::Key_Return}};
  QString base = name;
  *modifiers = Qt::NoModifier;
  // Takes off the six characters of "shift+" and reports them as a modifier. "shift+Tab" comes out
  // as Key_Backtab with Shift, since that is the key Qt delivers for it.
  if (base.startsWith(QStringLiteral("shift+"))) {
    *modifiers = Qt::ShiftModifier;
    base = base.mid(6);
  }
  for (const auto& [text, value] : kKeys) {
    if (base == QLatin1String(text)) {
      *key = value == Qt::Key_Tab && *modifiers == Qt::ShiftModifier ? Qt::Key_Backtab : value;
      return true;
    }
  }
  return false;
}

// Gives the place in the template, which the fixtures use to name the focus; -1 for a null pointer
// or a widget that is not one of the controls. An overload of the function that maps a rotation
// plane to its index.
int IndexOf(DialogWindow* window, QWidget* widget) {
  const auto& controls = window->controls();
  const auto at = std::find(controls.begin(), controls.end(), widget);
  return at != controls.end() ? static_cast<int>(at - controls.begin()) : -1;
}

// Lets the paints the window has asked for happen.
void Settle(DialogWindow* window) {
  // Several short rounds, because one paint or timer may ask for another that comes only in the
  // next pass of the loop.
  for (int round = 0; round < 4; ++round) {
    QTest::qWait(10);
    QApplication::processEvents();
  }
  (void)window;
}

}  // namespace

void ShellTest::keyStepsAsUnderWine() {
  const std::vector<KeyStep> steps = KeySteps();
  // Guards against a missing or mostly unread fixture, with which the loop would pass without
  // testing much.
  QVERIFY2(steps.size() > 20, KEY_STEPS);
  RecordingDlg dlg;
  QString expected;
  std::vector<std::pair<int, QImage>> frames;  // step line, frame after it
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(IndexOf(window, window->focusWidget()), 0);
    for (const KeyStep& step : steps) {
      const QByteArray where = QByteArray(KEY_STEPS ":") + QByteArray::number(step.line);
      // Each step is compared by itself. The full history for the replay is put together after the
      // dialog has closed.
      dlg.events.clear();
      for (const QString& name : step.keys) {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers;
        QVERIFY2(KeyOf(name, &key, &modifiers), where.constData());
        // The focus widget is asked for at each key, as the key before may have moved the focus.
        QTest::keyClick(window->focusWidget(), key, modifiers);
      }
      QVERIFY2(IndexOf(window, window->focusWidget()) == step.focus,
               qPrintable(QStringLiteral("%1: focus on control %2").arg(QString::fromLatin1(where)).arg(IndexOf(window, window->focusWidget()))));
      QVERIFY2(dlg.events == step.events, qPrintable(QString::fromLatin1(where) + QStringLiteral(": got ") + dlg.events));
      Settle(window);
      // Frames are only stored here and rendered for comparison later, so the slow outside program
      // does not run while the dialog is open.
      frames.emplace_back(step.line, FrameInWindow(window));
    }
  });
  // clang-format on
  dlg.DoModal();
  QVERIFY(*ran);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Adds up the events of all steps so far, because the renderer starts from the first state
    // each time. Frame i belongs to step i, both having been added in the same order.
    expected += steps[i].events;
    QCOMPARE(DifferingPixels(frames[i].second, RenderedFrame(expected)), 0);
  }
}

// An xdotool key name as a Qt key.
Qt::Key QtKeyOf(const std::string& name, bool shift) {
  // Knows more keys than KeyOf, among them Escape, F10, F4 and Menu. Tab with Shift becomes
  // Key_Backtab here too.
  static const std::pair<const char*, Qt::Key> kKeys[] = {
      {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},       {"Left", Qt::Key_Left},
      {"Right", Qt::Key_Right},   {"Prior", Qt::Key_PageUp},    {"Next", Qt::Key_PageDown},
      {"Home", Qt::Key_Home},     {"End", Qt::Key_End},         {"Tab", Qt::Key_Tab},
      {"space", Qt::Key_Space},   {"Return", Qt::Key_Return},   {"Escape", Qt::Key_Escape},
      {"F10", Qt::Key_F10},       {"F4", Qt::Key_F4},           {"Menu", Qt::Key_Menu}};
  for (const auto& [text, key] : kKeys) {
    if (name == text) return key == Qt::Key_Tab && shift ? Qt::Key_Backtab : key;
  }
  // Single small letters are counted on from Key_A, so "c" gives Key_A + 2. Anything else is an
  // unknown key.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return Qt::Key(Qt::Key_A + (name[0] - 'a'));
  return Qt::Key_unknown;
}

// The steps of tests/fixtures/input_steps.txt as the toolkit's input events:
// each action from the event loop (so that one a menu or a box runs takes
// its turn there), to the widget that would get it: the open menu, the box
// on top, else the focus; the pointer's to the widget under it, and its
// release to the one it was pressed on (or the open menu, which holds it).
void ShellTest::inputStepsAsOnEveryBackend() {
  std::string error;
  const std::vector<fixtures::InputStep> steps = fixtures::ReadInputSteps(INPUT_STEPS, &error);
  QVERIFY2(error.empty(), error.c_str());
  RecordingDlg dlg;
  std::vector<QImage> frames;
  std::vector<QString> expected;
  auto ran = WhenDialogOpens([&](DialogWindow* main) {
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QCOMPARE(IndexOf(main, main->focusWidget()), 0);
    for (const fixtures::InputStep& step : steps) {
      const QByteArray where = QByteArray(INPUT_STEPS ":") + QByteArray::number(step.line);
      dlg.events.clear();
      std::deque<fixtures::InputAction> pending(step.actions.begin(), step.actions.end());
      // A QPointer turns null by itself if the pressed widget is destroyed before the release, and
      // the release is then skipped. `heldAt` is in that widget's own coordinates.
      QPointer<QWidget> held;
      QPoint heldAt;
      QTimer player;
      player.setInterval(10);
      // Each action from a timer of its own: one that opens a menu or a box
      // runs that loop in its slot, and the next action's timer fires there.
      auto play = [&](const fixtures::InputAction& action) {
        QWidget* popup = QApplication::activePopupWidget();
        DialogWindow* top = TopDialog();
        // Picks who gets the keys: an open menu first, then the focus widget of the dialog on top,
        // then that dialog itself. Worked out for each action, as the one before may have opened
        // or closed something.
        QWidget* keys = popup != nullptr ? popup
                        : top != nullptr && top->focusWidget() != nullptr ? top->focusWidget()
                                                                          : top;
        const Qt::KeyboardModifiers modifiers = action.shift ? Qt::ShiftModifier : Qt::NoModifier;
        const Qt::Key key = QtKeyOf(action.key, action.shift);
        const QPoint global = main->mapToGlobal(QPoint(action.x, action.y));
        switch (action.kind) {
          case fixtures::InputAction::kStroke:
            QTest::keyClick(keys, key, modifiers);
            break;
          case fixtures::InputAction::kKeyDown:
            QTest::keyPress(keys, key, modifiers);
            break;
          case fixtures::InputAction::kKeyUp:
            QTest::keyRelease(keys, key, modifiers);
            break;
          case fixtures::InputAction::kPress: {
            // Looks for the child under the point in the dialog on top, which may be a box lying
            // over the main window; where no child is, the dialog itself takes the press.
            QWidget* under = top != nullptr ? top->childAt(top->mapFromGlobal(global)) : nullptr;
            if (under == nullptr) under = top;
            held = under;
            heldAt = under->mapFromGlobal(global);
            QTest::mousePress(under, Qt::LeftButton, {}, heldAt);
            break;
          }
          case fixtures::InputAction::kRelease:
            if (popup == nullptr && held) QTest::mouseRelease(held, Qt::LeftButton, {}, heldAt);
            held = nullptr;
            break;
          case fixtures::InputAction::kWheel: {
            QWidget* under = top != nullptr ? top->childAt(top->mapFromGlobal(global)) : nullptr;
            if (under == nullptr) under = top;
            const QPointF local = under->mapFromGlobal(QPointF(global));
            // Each notch is an event of its own with a delta of 120, the size of one wheel step in
            // Qt. The sign tells the direction, positive being away from the user.
            for (int i = 0; i < std::abs(action.notches); ++i) {
              QWheelEvent wheel(local, QPointF(global), QPoint(0, 0),
                                QPoint(0, action.notches > 0 ? 120 : -120), Qt::NoButton,
                                Qt::NoModifier, Qt::NoScrollPhase, false);
              QApplication::sendEvent(under, &wheel);
            }
            break;
          }
        }
      };
      QObject::connect(&player, &QTimer::timeout, [&] {
        if (pending.empty()) return;
        // Copied out of the queue before `pop_front` destroys it, and then copied into the lambda,
        // which runs after this slot has returned.
        const fixtures::InputAction action = pending.front();
        pending.pop_front();
        QTimer::singleShot(0, &player, [&play, action] { play(action); });
      });
      player.start();
      // A step is over when the queue is empty and no menu or box is left open. Without the last
      // two conditions the next step could start inside a loop that has not yet ended. After ten
      // seconds the step fails.
      QTRY_VERIFY_WITH_TIMEOUT(pending.empty() && QApplication::activePopupWidget() == nullptr &&
                                   TopDialog() == main,
                               10000);
      player.stop();
      QVERIFY2(IndexOf(main, main->focusWidget()) == step.focus,
               qPrintable(QStringLiteral("%1: focus on control %2")
                              .arg(QString::fromLatin1(where))
                              .arg(IndexOf(main, main->focusWidget()))));
      QString want;
      for (const std::string& event : step.events) want += QString::fromStdString(event) + u'\n';
      static const char* const kCodes[] = {"SB_LINEUP",   "SB_LINEDOWN",      "SB_PAGEUP",
                                           "SB_PAGEDOWN", "SB_THUMBPOSITION", "SB_THUMBTRACK",
                                           "SB_TOP",      "SB_BOTTOM",        "SB_ENDSCROLL"};
      for (int code = 0; code < 9; ++code)
        want.replace(QString::fromLatin1(kCodes[code]), QString::number(code));
      QVERIFY2(dlg.events == want,
               qPrintable(QString::fromLatin1(where) + QStringLiteral(": got ") + dlg.events));
      // Each entry holds the whole history up to its step, ready for a replay from the first
      // state.
      expected.push_back((expected.empty() ? QString() : expected.back()) + want);
      Settle(main);
      frames.push_back(FrameInWindow(main));
    }
  });
  dlg.DoModal();
  QVERIFY(*ran);
  // A step that failed inside the body leaves fewer frames than steps; this check reports it
  // before the pictures are compared.
  QCOMPARE(frames.size(), steps.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    QVERIFY2(DifferingPixels(frames[i], RenderedFrame(expected[i])) == 0,
             qPrintable(QStringLiteral("after input_steps.txt:%1").arg(steps[i].line)));
  }
}

void ShellTest::enterOnAFocusedBarIsTheDefaultButton() {
  std::shared_ptr<bool> ran;
  const std::intptr_t result = RunTemplate(
      IDD_MAIN_DIALOG,
      [](DialogWindow* window) {
        // From Cerrar, the arrow key moves to the next control of the template, which is the YZ
        // bar.
        QTest::keyClick(window->focusWidget(), Qt::Key_Down);
        QCOMPARE(window->focusWidget(), window->control(IDC_ROT_YZ));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        // Checked inside the body, since the waiter would otherwise finish the dialog itself and
        // hide that Enter did nothing.
        QVERIFY(window->ended());
      },
      &ran);
  QVERIFY(*ran);
  QCOMPARE(result, std::intptr_t(IDOK));
}

void ShellTest::barKeysRepeatAndEnd() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    ScrollBarWidget* bar = Bar(window, IDC_ROT_XZ);
    bar->setFocus();
    // Held: the press, two auto-repeats (each a release and a press), the release.
    QTest::keyPress(bar, Qt::Key_Down);
    for (int repeat = 0; repeat < 2; ++repeat) {
      // The last argument marks the event as an auto-repeat. The bar must not take such a release
      // for the end of the stroke, or SB_ENDSCROLL would come after each repeat and not once at
      // the end.
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(bar, &release);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(bar, &press);
    }
    QTest::keyRelease(bar, Qt::Key_Down);
    // Keys the control does not take send nothing.
    QTest::keyClick(bar, Qt::Key_A);
    QTest::keyClick(bar, Qt::Key_Insert);
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QCOMPARE(Codes(dlg.scrolls),
           (std::vector<UINT>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  for (const auto& scroll : dlg.scrolls) QCOMPARE(scroll.id, std::optional<int>(IDC_ROT_XZ));
}

void ShellTest::focusedBarBlinks() {
  // The dialog is made further down, after the waiter. That works because the waiter's timer
  // cannot fire before `DoModal` runs an event loop.
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ScrollBarWidget* bar = Bar(window, IDC_ROT_XY);
    const QRect thumb = bar->PartRect(QStyle::SC_ScrollBarSlider);
    // The thumb as it looks without focus, for comparison: the plain phases of the blinking must
    // match it exactly and the inverted ones must not.
    const QImage unfocused = bar->grab().toImage().copy(thumb);
    QVERIFY(!bar->thumbInverted());
    bar->setFocus();
    QVERIFY(bar->hasFocus());
    // Each phase as it comes: inverted, plain, inverted, plain.
    for (bool inverted : {true, false, true, false}) {
      // Waits for the phase to come and does not count on exact times; twenty blink periods are
      // the limit.
      QTRY_COMPARE_WITH_TIMEOUT(bar->thumbInverted(), inverted, 20 * dlgcore::kBlinkMs);
      QCOMPARE(bar->grab().toImage().copy(thumb) == unfocused, !inverted);
    }
    window->control(IDOK)->setFocus();
    // Losing the focus must leave the thumb plain at once, whichever phase it was in.
    QVERIFY(!bar->thumbInverted());
  });
  CViewerDlg dlg;
  dlg.DoModal();
  QVERIFY(*ran);
}

void ShellTest::wheelOverTheBars_data() {
  QTest::addColumn<int>("bar");
  QTest::addColumn<QList<int>>("deltas");
  QTest::addColumn<QList<int>>("codes");
  const QList<int> ids{IDC_TRS,    IDC_ROT_YZ, IDC_ROT_XZ, IDC_ROT_XY,
                       IDC_ROT_ZT, IDC_ROT_YT, IDC_ROT_XT};
  for (int id : ids) {
    const QByteArray name = QByteArray::number(id);
    QTest::newRow((name + " one notch away").constData())
        << id << QList<int>{120} << QList<int>{SB_LINEUP, SB_ENDSCROLL};
    QTest::newRow((name + " one notch toward").constData())
        << id << QList<int>{-120} << QList<int>{SB_LINEDOWN, SB_ENDSCROLL};
  }
  // A notch is 120, so three turns of 40 make one step. Two of them make 80 and send nothing yet;
  // -240 in one event makes two full steps, each with its own SB_ENDSCROLL.
  QTest::newRow("smooth 40 three times is one step")
      << int(IDC_ROT_XY) << QList<int>{40, 40, 40} << QList<int>{SB_LINEUP, SB_ENDSCROLL};
  QTest::newRow("smooth 40 twice is nothing yet")
      << int(IDC_ROT_XY) << QList<int>{-40, -40} << QList<int>{};
  QTest::newRow("two notches at once")
      << int(IDC_ROT_XY) << QList<int>{-240}
      << QList<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL};
  // The turn back drops the 100 collected so far, and -100 and -20 then make one step down. If the
  // 100 were kept, the sum would be -20 and nothing would be sent.
  QTest::newRow("a turn back starts afresh")
      << int(IDC_TRS) << QList<int>{100, -100, -20} << QList<int>{SB_LINEDOWN, SB_ENDSCROLL};
}

void ShellTest::wheelOverTheBars() {
  QFETCH(int, bar);
  QFETCH(QList<int>, deltas);
  QFETCH(QList<int>, codes);
  RecordingDlg dlg;
  QString events;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QWidget* focusBefore = window->focusWidget();
    ScrollBarWidget* widget = Bar(window, bar);
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    for (int delta : deltas) {
      // Sent straight to the bar, with its centre given both in its own and in screen coordinates.
      // Each delta is one event, so the amounts left over have to be kept by the bar from one
      // event to the next.
      QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(0, 0), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(widget, &wheel);
    }
    QCOMPARE(window->focusWidget(), focusBefore);  // the wheel moves no focus
    Settle(window);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(DifferingPixels(FrameInWindow(window), RenderedFrame(dlg.events)), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
  std::vector<UINT> want(codes.begin(), codes.end());
  QCOMPARE(Codes(dlg.scrolls), want);
  for (const auto& scroll : dlg.scrolls) QCOMPARE(scroll.id, std::optional<int>(bar));
}

void ShellTest::wheelElsewhereDoesNothing() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // Over the picture, over a button, over the bar names.
    for (const QPoint at : {QPoint(350, 270), QPoint(745, 516), QPoint(600, 115)}) {
      // The bare face of the dialog has no child, so the window itself is then the target, as it
      // is for the picture, which is no widget.
      QWidget* target = window->childAt(at) != nullptr ? window->childAt(at) : window;
      const QPointF local = target->mapFrom(window, QPointF(at));
      for (int delta : {120, -120, 360}) {
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(0, 0), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
      }
    }
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QVERIFY(dlg.scrolls.empty());
}

void ShellTest::staticTextWrapping_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("width");
  QTest::addColumn<QStringList>("lines");
  // Every letter and space one unit wide.
  QTest::newRow("fits") << "abc def" << 7 << QStringList{"abc def"};
  // "uno dos" is exactly 7 wide and still fits: a line may fill the width.
  QTest::newRow("breaks at the last space that fits")
      << "uno dos tres" << 7 << QStringList{"uno dos", "tres"};
  // The address is 32 letters long. After "ver " it would end at 36, over the 33 allowed, so it
  // moves to the next line whole and is not broken at a slash.
  QTest::newRow("never after a slash")
      << "ver http://www.example.org/hipercubo la" << 33
      << QStringList{"ver", "http://www.example.org/hipercubo", "la"};
  QTest::newRow("never after a hyphen")
      << "dos-tres cuatro" << 10 << QStringList{"dos-tres", "cuatro"};
  // Here no line could hold the word, so it is cut after 25 letters. The rest, with "la" after it,
  // is 10 long and goes on as an ordinary line.
  QTest::newRow("a word longer than the line breaks where it overflows")
      << "http://www.example.org/hipercubo la" << 25
      << QStringList{"http://www.example.org/hi", "percubo la"};
  QTest::newRow("and again on the next line")
      << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
  QTest::newRow("the spaces at a break go") << "uno   dos" << 4 << QStringList{"uno", "dos"};
  QTest::newRow("line feeds always break") << "a\nb c" << 10 << QStringList{"a", "b c"};
  QTest::newRow("an empty line stays") << "a\n\nb" << 10 << QStringList{"a", "", "b"};
  // Spaces are dropped only at a break that the wrapping makes. Those after a line feed belong to
  // the text, and with them the line is 11 of 12 wide.
  QTest::newRow("an indent after a line feed stays")
      << "x\n    sangria larga" << 12 << QStringList{"x", "    sangria", "larga"};
  QTest::newRow("at least a letter a line") << "ab" << 0 << QStringList{"a", "b"};
  QTest::newRow("empty") << "" << 5 << QStringList{""};
}

void ShellTest::staticTextWrapping() {
  QFETCH(QString, text);
  QFETCH(int, width);
  QFETCH(QStringList, lines);
  // The width of a part is its number of characters, which makes the cases independent of any
  // font.
  QCOMPARE(qtfw::WrapStaticText(text, width,
                                [](const QString& part) { return static_cast<int>(part.size()); }),
           lines);
}

void ShellTest::instructionsLinesAsShown() {
  QStringList shownLines;
  int width = 0;
  QFont font;
  std::shared_ptr<bool> ran;
  RunTemplate(
      IDD_INSTRUCCIONES,
      [&](DialogWindow* window) {
        auto* label = qobject_cast<QLabel*>(window->control(IDC_TEXTO));
        // The label's own text already holds the breaks that the wrapping put in, one line of text
        // for each line shown.
        shownLines = label->text().split(u'\n');
        width = label->width();
        font = label->font();
      },
      &ran);
  QVERIFY(*ran);
  const QFontMetrics metrics(font);
  const QString help = HelpText();
  // There must be more lines than the text has by itself, or the checks below would pass without
  // any wrapping having happened.
  QVERIFY(shownLines.size() > help.count(u'\n') + 1);  // some lines were wrapped
  for (const QString& line : shownLines) {
    QString source = line;
    // The label holds U+2004 where the text has a space, so it is turned back before a comparison.
    // The width is measured on the line as it is shown.
    source.replace(QChar(0x2004), QChar(u' '));
    QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(source));
    QVERIFY2(!source.endsWith(u'/') && !source.endsWith(u'-'), qPrintable(source));
  }
  // The address stays whole on one line.
  const QString address = QString::fromUtf8(HELP_TEXT_ADDRESS);
  QVERIFY(help.contains(address));
  bool whole = false;
  for (const QString& line : shownLines)
    whole = whole || QString(line).replace(QChar(0x2004), QChar(u' ')).contains(address);
  QVERIFY2(whole, qPrintable(address));
  // Joined at the breaks, the lines give the text back, the spaces at soft breaks aside.
  QString joined = shownLines.join(u'\n');
  joined.replace(QChar(0x2004), QChar(u' '));
  // `simplified()` turns each run of white space, line feeds included, into one space. That
  // removes the difference between a space in the source and a break in the window, while a lost
  // or doubled word would still be found.
  QCOMPARE(joined.simplified(), help.simplified());
}

void ShellTest::accessibleTree() {
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // A widget has the focus (and its accessible the focused state) only in
    // the active window; shown is not yet active.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    QCOMPARE(dialog->text(QAccessible::Name), window->windowTitle());
    struct Expected {
      int id;
      QAccessible::Role role;
      const char* name;
    };
    // clang-format off
    const Expected expected[] = {
        {IDOK, QAccessible::Button, "Cerrar"},           {IDC_PROYECCION, QAccessible::Button, "Proyección"},
        {IDC_SECCION, QAccessible::Button, "Sección"},    {IDC_AMBOS, QAccessible::Button, "Ambos"},
        {IDC_INICIALIZAR, QAccessible::Button, "Inicializar"}, {IDC_ACERCA, QAccessible::Button, "Acerca de Orvix"},
        {IDC_INSTRUCCIONES, QAccessible::Button, "Instrucciones"}, {IDC_TRS, QAccessible::ScrollBar, "TRS"},
        {IDC_ROT_YZ, QAccessible::ScrollBar, "YZ"},       {IDC_ROT_XZ, QAccessible::ScrollBar, "XZ"},
        {IDC_ROT_XY, QAccessible::ScrollBar, "XY"},       {IDC_ROT_ZT, QAccessible::ScrollBar, "ZT"},
        {IDC_ROT_YT, QAccessible::ScrollBar, "YT"},       {IDC_ROT_XT, QAccessible::ScrollBar, "XT"},
    };
    // clang-format on
    for (const Expected& row : expected) {
      QWidget* widget = window->control(row.id);
      QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
      QVERIFY(item != nullptr);
      QCOMPARE(item->parent()->object(), static_cast<QObject*>(window));
      QCOMPARE(item->role(), row.role);
      QCOMPARE(item->text(QAccessible::Name), QString::fromUtf8(row.name));
      // Only the bars have a value to compare; the loop goes on with the next control for the
      // buttons.
      if (row.role != QAccessible::ScrollBar) continue;
      QAccessibleValueInterface* value = item->valueInterface();
      QVERIFY(value != nullptr);
      auto* bar = Bar(window, row.id);
      QCOMPARE(value->currentValue().toInt(), bar->value());
      QCOMPARE(value->minimumValue().toInt(), bar->minimum());
      QCOMPARE(value->maximumValue().toInt(), bar->maximum());
    }
    // The thumb's place follows the program's.
    QTest::keyClick(window->focusWidget(), Qt::Key_Down);
    QTest::keyClick(window->focusWidget(), Qt::Key_Down);
    QCOMPARE(QAccessible::queryAccessibleInterface(window->control(IDC_ROT_YZ))
                 ->valueInterface()
                 ->currentValue()
                 .toInt(),
             Bar(window, IDC_ROT_YZ)->value());
    QVERIFY(QAccessible::queryAccessibleInterface(window->control(IDC_ROT_YZ))->state().focused);
    // The picture is an image over the frame square, named after the window
    // (the axes legend is the other image).
    QStringList images;
    for (int i = 0; i < dialog->childCount(); ++i) {
      QAccessibleInterface* child = dialog->child(i);
      if (child->role() != QAccessible::Graphic) continue;
      // Accessible rectangles are in screen coordinates, hence the mapping of (150, 70). The
      // comparison also keeps out the axes legend, which is the other child with this role.
      if (child->rect() == QRect(window->mapToGlobal(QPoint(150, 70)), QSize(400, 400))) {
        images << child->text(QAccessible::Name);
      }
    }
    QCOMPARE(images, QStringList{window->windowTitle()});
  });
  CViewerDlg dlg;
  dlg.DoModal();
  QVERIFY(*ran);
  // The other dialogs by their captions.
  for (int id : {IDD_ABOUTBOX, IDD_INSTRUCCIONES}) {
    QString name;
    std::shared_ptr<bool> inner;
    RunTemplate(
        id,
        [&](DialogWindow* window) {
          name = QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name);
        },
        &inner);
    QVERIFY(*inner);
    QCOMPARE(name, id == IDD_ABOUTBOX ? QStringLiteral("Acerca de orvix")
                                      : QStringLiteral("INSTRUCCIONES"));
  }
}

void ShellTest::menuKeysOpenSystemMenu_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
  QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  QTest::newRow("Alt+Space") << int(Qt::Key_Space) << int(Qt::AltModifier);
}

void ShellTest::menuKeysOpenSystemMenu() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  CViewerDlg dlg;
  QPoint menuAt;
  QPoint corner;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    corner = window->mapToGlobal(QPoint(0, 0));
    auto about = WhenDialogOpens([](DialogWindow*) {});
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      // Read while the menu is open, and compared after the dialog has closed with the window's
      // top left corner, also taken in screen coordinates.
      menuAt = menu->pos();
      QTest::keyClick(menu, Qt::Key_A);  // through WM_SYSCOMMAND to OnSysCommand: the About box
    });
    // With the focus on a bar as well as on a button.
    QTest::keyClick(window->focusWidget(), Qt::Key_Down);
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(*about);
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QCOMPARE(menuAt, corner);
}

void ShellTest::oneFramePerMessage() {
  CViewerDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Settle(window);
    // Counts the frames copied by one action. The window is given time to settle before the second
    // reading, so a frame drawn late by a paint counts too.
    auto framesOf = [&](const std::function<void()>& send) {
      const int before = window->framesCopied();
      send();
      Settle(window);
      return window->framesCopied() - before;
    };
    for (int bar :
         {IDC_TRS, IDC_ROT_YZ, IDC_ROT_XZ, IDC_ROT_XY, IDC_ROT_ZT, IDC_ROT_YT, IDC_ROT_XT}) {
      const auto handle = reinterpret_cast<std::intptr_t>(qtfw::HandleOf(window->control(bar)));
      for (UINT code = SB_LINEUP; code <= SB_ENDSCROLL; ++code) {
        const int frames = framesOf(
            [&] { dlg.SendMessage(WM_VSCROLL, code | (std::uintptr_t{200} << 16), handle); });
        // One frame for any of the codes 0 to 8, even those that move nothing. Two would mean that
        // the repaint of the bar or the dialog had drawn the picture again.
        QVERIFY2(
            frames == 1,
            qPrintable(QStringLiteral("bar %1 code %2: %3 frames").arg(bar).arg(code).arg(frames)));
      }
    }
    for (int button : {IDC_PROYECCION, IDC_SECCION, IDC_AMBOS, IDC_INICIALIZAR}) {
      const int frames =
          framesOf([&] { QTest::mouseClick(Button(window, button), Qt::LeftButton); });
      QVERIFY2(frames == 1,
               qPrintable(QStringLiteral("button %1: %2 frames").arg(button).arg(frames)));
    }
    // A key on a focused bar is two messages (the code, and SB_ENDSCROLL at
    // the release); its blinking thumb is none.
    window->control(IDOK)->setFocus();
    // Uses up the stroke that moves the focus to the YZ bar. The next one then goes to the bar
    // itself and gives SB_LINEDOWN and SB_ENDSCROLL, two frames.
    QTest::keyClick(window->focusWidget(), Qt::Key_Down);
    QCOMPARE(framesOf([&] { QTest::keyClick(window->focusWidget(), Qt::Key_Down); }), 2);
    QCOMPARE(framesOf([&] { QTest::qWait(3 * dlgcore::kBlinkMs); }), 0);
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

// The ways something else takes the input while the down arrow of a bar is
// held: the system menu (closed with Esc), the About box, another window.
void ShellTest::somethingElseTakingTheInputEndsAHeldArrow_data() {
  QTest::addColumn<int>("way");
  QTest::newRow("the system menu by Shift+F10") << 0;
  QTest::newRow("the About box") << 1;
  QTest::newRow("another window activated") << 2;
}

void ShellTest::somethingElseTakingTheInputEndsAHeldArrow() {
  QFETCH(int, way);
  RecordingDlg dlg;
  // Starts as true, so that a body which stops early at a failed check does not pass the test on
  // this value.
  bool pressedAfter = true;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    const QPoint arrow = xy->PartRect(QStyle::SC_ScrollBarAddLine).center();
    QTest::mousePress(xy, Qt::LeftButton, {}, arrow);
    if (way == 0) {
      // Shift+F10 below blocks in the menu's loop; this timer closes the menu from inside it.
      QTimer::singleShot(50, [] {
        if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_Escape);
      });
      QTest::keyClick(window->focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    } else if (way == 1) {
      // The box stays open for 50 ms before the waiter finishes it, so the held arrow has time to
      // notice that the input has gone elsewhere.
      auto about = WhenDialogOpens([](DialogWindow* box) { QTest::qWait(50); (void)box; });
      dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
      QVERIFY(*about);
    } else {
      QWidget other;
      other.setWindowTitle(QStringLiteral("otra"));
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      QTest::qWait(50);
    }
    // Long after, with nothing held any more: no repeat came, and none comes.
    QTest::qWait(dlgcore::kFirstRepeatMs + 4 * dlgcore::kRepeatMs);
    // The late release finds nothing held and must add no second SB_ENDSCROLL.
    QTest::mouseRelease(xy, Qt::LeftButton, {}, arrow);
    QTest::qWait(2 * dlgcore::kRepeatMs);
    pressedAfter = xy->model().pressed() != dlgcore::BarPart::kNone;
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QVERIFY(!pressedAfter);
  // The press gave one step and the loss of the input one SB_ENDSCROLL. Any repeat after that
  // would show here as a further SB_LINEDOWN.
  QCOMPARE(Codes(dlg.scrolls), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
}

void ShellTest::aKeyHeldIntoTheMenuEndsAndTheBarStillTakesThePointer() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->focusWidget(), Qt::Key_Down);  // Cerrar to the YZ bar
    ScrollBarWidget* yz = Bar(window, IDC_ROT_YZ);
    QCOMPARE(window->focusWidget(), static_cast<QWidget*>(yz));
    // Pressed and not released here: the bar sends its step and takes the key as held. The menu
    // that opens next gets the release, so the bar has to end the stroke by itself.
    QTest::keyPress(yz, Qt::Key_Down);
    QTimer::singleShot(50, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) {
        QTest::keyRelease(menu, Qt::Key_Down);  // released while the menu has the keys
        QTest::keyClick(menu, Qt::Key_Escape);
      }
    });
    // Returns when the timer above has closed the menu. The click after it shows that the bar is
    // free again, with a step up and an end of its own.
    QTest::keyClick(yz, Qt::Key_F10, Qt::ShiftModifier);
    QTest::mouseClick(yz, Qt::LeftButton, {}, yz->PartRect(QStyle::SC_ScrollBarSubLine).center());
  });
  dlg.DoModal();
  QVERIFY(*ran);
  QCOMPARE(Codes(dlg.scrolls),
           (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL}));
}

// The bars are drawn, and the core hit-tests each part where the style draws
// it, at every position.
void ShellTest::barPartsWhereTheStyleDrawsThem() {
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    // One bar with a range on both sides of zero and one that starts at zero, which place the
    // thumb differently.
    for (int id : {IDC_TRS, IDC_ROT_XY}) {
      ScrollBarWidget* bar = Bar(window, id);
      dlgcore::ScrollBar& model = bar->model();
      const int minimum = model.minimum();
      const int maximum = model.maximum();
      // Drawn at all: arrows, trough and thumb in their colours, not one face.
      const QImage shown = bar->grab().toImage();
      QSet<QRgb> colours;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) colours.insert(shown.pixel(x, y));
      QVERIFY2(colours.size() >= 3, qPrintable(QStringLiteral("bar %1: %2 colours").arg(id).arg(colours.size())));
      // The core's arrow length must be the height of the arrow as the style draws it, at the top
      // and, counted from the far end, at the bottom. Otherwise a click near the edge of an arrow
      // would hit the trough.
      QCOMPARE(model.ArrowLength(), bar->PartRect(QStyle::SC_ScrollBarSubLine).height());
      QCOMPARE(bar->height() - model.ArrowLength(), bar->PartRect(QStyle::SC_ScrollBarAddLine).top());
      // Adding 1 keeps the step from being zero on a short range. TRS from -470 to 470 goes by 10
      // and is tried at 95 positions, XY from 0 to 720 by 8 at 91.
      for (int position = minimum; position <= maximum; position += 1 + (maximum - minimum) / 97) {
        CScrollBar::FromHandle(qtfw::HandleOf(bar))->SetScrollPos(position);
        const QRect thumb = bar->PartRect(QStyle::SC_ScrollBarSlider);
        QVERIFY2(model.ThumbStart() == thumb.top() && model.ThumbLength() == thumb.height(),
                 qPrintable(QStringLiteral("bar %1 at %2: core %3+%4, style %5+%6")
                                .arg(id).arg(position).arg(model.ThumbStart()).arg(model.ThumbLength())
                                .arg(thumb.top()).arg(thumb.height())));
      }
    }
  });
  CViewerDlg dlg;
  dlg.DoModal();
  QVERIFY(*ran);
}

// After each gesture, what the window shows of a bar is what a whole paint of
// the bar in its present state draws.
void ShellTest::barOnScreenAsItsWholePaint() {
  RecordingDlg dlg;
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ScrollBarWidget* xy = Bar(window, IDC_ROT_XY);
    // Asks for the place when the step runs, not when the table is built, because the thumb and
    // the trough around it move in the course of the steps.
    const auto at = [xy](QStyle::SubControl part) { return xy->PartRect(part).center(); };
    // Builds a step that runs later. `part` is captured by value, since the parameter is gone by
    // then.
    const auto press = [&](QStyle::SubControl part) {
      return [&, part] { QTest::mousePress(xy, Qt::LeftButton, {}, at(part)); };
    };
    const auto release = [&](QStyle::SubControl part) {
      return [&, part] { QTest::mouseRelease(xy, Qt::LeftButton, {}, at(part)); };
    };
    CScrollBar* handle = CScrollBar::FromHandle(qtfw::HandleOf(xy));
    struct Step {
      const char* what;
      std::function<void()> act;
    };
    // The steps work on one bar in sequence, each from the state the last one left, and each
    // "held" step needs its release before the next press.
    const Step steps[] = {
        {"down arrow held", press(QStyle::SC_ScrollBarAddLine)},
        {"down arrow released", release(QStyle::SC_ScrollBarAddLine)},
        {"up arrow held", press(QStyle::SC_ScrollBarSubLine)},
        {"off the up arrow", [&] { QTest::mouseMove(xy, at(QStyle::SC_ScrollBarAddPage)); }},
        {"up arrow released", release(QStyle::SC_ScrollBarSubLine)},
        {"trough held", press(QStyle::SC_ScrollBarAddPage)},
        {"trough released", release(QStyle::SC_ScrollBarAddPage)},
        {"thumb held", press(QStyle::SC_ScrollBarSlider)},
        {"thumb dragged",
         [&] { QTest::mouseMove(xy, at(QStyle::SC_ScrollBarSlider) + QPoint(0, 40)); }},
        {"thumb released", release(QStyle::SC_ScrollBarSlider)},
        {"ten clicks down",
         [&] {
           for (int i = 0; i < 10; ++i)
             QTest::mouseClick(xy, Qt::LeftButton, {}, at(QStyle::SC_ScrollBarAddLine));
         }},
        {"set to the end", [&] { handle->SetScrollPos(xy->maximum()); }},
        {"set to the start", [&] { handle->SetScrollPos(xy->minimum()); }},
        {"focused", [&] { xy->setFocus(Qt::OtherFocusReason); }},
        {"a blink later", [&] { QTest::qWait(dlgcore::kBlinkMs + 100); }},
        {"key down held", [&] { QTest::keyPress(xy, Qt::Key_Down); }},
        {"key down released", [&] { QTest::keyRelease(xy, Qt::Key_Down); }},
    };
    for (const Step& step : steps) {
      step.act();
      // Lets the partial repaints of the gesture reach the window before the screen is read.
      Settle(window);
      const QImage screen = window->screen()
                                ->grabWindow(window->winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32)
                                .copy(xy->geometry());
      // Taken after the screen, as it makes the bar paint itself anew. A difference means that a
      // change of state repainted too small a part.
      const QImage whole = xy->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QVERIFY2(DifferingPixels(screen, whole) == 0, step.what);
    }
  });
  dlg.DoModal();
  QVERIFY(*ran);
}

// A group box painted in part, as under a bar's repaint, shows there what its
// whole paint shows.
void ShellTest::groupBoxPaintedInPartAsWhole() {
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect xy = window->control(IDC_ROT_XY)->geometry();
    int boxes = 0;
    for (QWidget* control : window->controls()) {
      auto* box = qobject_cast<QGroupBox*>(control);
      // Boxes without a title have no caption line to cut through and are passed over.
      if (box == nullptr || box->title().isEmpty()) continue;
      ++boxes;
      const QImage whole = box->grab().toImage();
      const int line = box->fontMetrics().height();
      struct Part {
        const char* what;
        QRect rect;
      };
      // The rectangles cut the caption in several ways: whole, a single letter, one row of pixels
      // through its middle, none of it, and the area that a bar's repaint would ask for.
      const Part parts[] = {
          {"the caption's line", QRect(0, 0, box->width(), line + 4)},
          {"the caption's first letter", QRect(9, 2, 6, line)},
          {"a pixel row through the caption", QRect(0, 2 + line / 2, box->width(), 1)},
          {"below the caption", QRect(0, line + 4, box->width(), box->height() - line - 4)},
          {"the XY bar's place", xy.translated(-box->pos()).intersected(box->rect())},
      };
      for (const Part& part : parts) {
        // The XY bar lies within one of the boxes. For the others the intersection is empty, and
        // an empty rectangle has nothing to paint.
        if (part.rect.isEmpty()) continue;
        const QImage painted = box->grab(part.rect).toImage();
        // The rectangle is in the box's coordinates and the picture in device pixels, so its
        // corner is multiplied by the ratio; the size comes from the painted part, which is in
        // device pixels already.
        QVERIFY2(painted == whole.copy(QRect(part.rect.topLeft() * whole.devicePixelRatio(),
                                             painted.size())),
                 qPrintable(box->title() + QStringLiteral(": ") + QLatin1String(part.what)));
      }
    }
    QVERIFY(boxes >= 2);
  });
  CViewerDlg dlg;
  dlg.DoModal();
  QVERIFY(*ran);
}

// At any scale of the screen (QT_SCALE_FACTOR; the suite runs again at 2)
// the axes bitmap shows only the colours it has.
void ShellTest::picturesEnlargedWithoutSmoothing() {
  auto ran = WhenDialogOpens([&](DialogWindow* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const dlgcore::Control& axes = *window->core().controls()[18];
    QCOMPARE(axes.kind, dlgcore::Kind::kImage);
    QSet<QRgb> own;
    // Setting the top byte makes each colour opaque, the form in which pixels of an RGB32 image
    // are read, so the two sets can be compared directly.
    for (const std::uint32_t argb : axes.picture.argb) own.insert(argb | 0xFF000000u);
    const QImage shown = window->controls()[18]->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture has to be really enlarged for the test to mean something: 75 pixels wide at
    // scale 1 and 150 at scale 2.
    QCOMPARE(shown.width(), qRound(axes.picture.width * window->devicePixelRatioF()));
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) colours.insert(shown.pixel(x, y));
    // Smoothing would mix neighbouring colours into new ones and make the second set larger.
    // Equality also asks that none of the bitmap's colours is lost.
    QCOMPARE(colours, own);
  });
  CViewerDlg dlg;
  dlg.DoModal();
  QVERIFY(*ran);
}

// Supplies `main` with a QApplication, which the widgets need. The include after it brings in the
// code that Qt's moc generates for a Q_OBJECT class defined in a source file.
QTEST_MAIN(ShellTest)
#include "shell_tests.moc"
