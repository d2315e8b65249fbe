// Benchmarks of the Qt window on the offscreen platform: a click on a real
// scroll bar's arrow until the new frame is painted into the window, the start
// from the application object to the first frame, and the peak resident size
// of the viewer beside a bare Qt Widgets dialog of the same size.
//
// The start and the memory figures need a fresh process each, so this program
// also runs as its own child: `--child=startup`, `--child=viewer-rss` and
// `--child=bare-rss=WxH[,text]` each print one line of figures and exit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "shell/viewer_dlg.h"
#include "viewer/control_ids.h"
#include "viewer/frame.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the end of every paint of one kind of top-level window that covers a
// given rectangle. The paint is handled inside the filter so that the time
// taken is that of its end.
class PaintWatcher final : public QObject {
 public:
  PaintWatcher(std::function<bool(QObject*)> watched, QRect covering)
      : watched_(std::move(watched)), covering_(covering) {}

  int paints() const { return paints_; }
  Clock::time_point lastPaintEnd() const { return lastPaintEnd_; }

  // Processes events until a paint after `before` has ended; false on timeout.
  bool WaitForPaintAfter(int before, int timeoutMs = 2000) {
    QElapsedTimer timer;
    timer.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (paints_ != before) return true;
    } while (timer.elapsed() < timeoutMs);
    return false;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || inside_ || !watched_(object)) return false;
    const bool covers = static_cast<QPaintEvent*>(event)->region().contains(covering_);
    inside_ = true;
    object->event(event);
    inside_ = false;
    if (covers) {
      lastPaintEnd_ = Clock::now();
      ++paints_;
    }
    return true;
  }

 private:
  std::function<bool(QObject*)> watched_;
  QRect covering_;
  int paints_ = 0;
  bool inside_ = false;
  Clock::time_point lastPaintEnd_;
};

// Where the frame lands in the main dialog's client area.
const QRect kFrameRect(kFrameLeft, kFrameTop, kFrameSize, kFrameSize);

bool IsDialogWindow(QObject* object) {
  return qobject_cast<qtfw::DialogWindow*>(object) != nullptr;
}

// The program's own toolkit set-up, as its entry point makes it.
void SetUpToolkit() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(qtfw::DialogFont());
}

// The application object the dialogs take their icon from.
class BenchApp final : public CWinApp {};

// Peak resident set size of this process so far, from the kernel.
int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  }
  return -1;
}

QRect ArrowRect(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// RenderFrame alone, on a copy of the viewer's model and a canvas of its own.
struct ReferenceFrame {
  Viewer viewer = CViewerDlg::Model();
  std::vector<uint32_t> window = std::vector<uint32_t>(size_t{794} * 548);
  SoftwareCanvas canvas{WindowImage{window.data(), 794, 548, 794}};
};

// How far the time of one arrow press runs: until the press has been handled
// (the viewer's frame is then drawn and waits to be painted), or until the
// paint that puts the frame on the window has ended.
enum class Until { kHandled, kPainted };

void TimeArrowPresses(benchmark::State& state, QScrollBar* bar, PaintWatcher& watcher,
                      bool releasePaints, Until until);

// Set while the benchmarks run inside the main dialog's modal loop.
qtfw::DialogWindow* g_window = nullptr;
PaintWatcher* g_watcher = nullptr;

// A press on an arrow of the XY bar until the frame it draws has been painted
// into the window (or, in the second, until the press has been handled and
// the frame is drawn); the release and its frame are left out.
void WindowScroll(benchmark::State& state, Until until) {
  auto* bar =
      qobject_cast<QScrollBar*>(g_window != nullptr ? g_window->control(IDC_ROT_XY) : nullptr);
  if (bar == nullptr) {
    state.SkipWithError("the XY scroll bar was not found");
    return;
  }
  TimeArrowPresses(state, bar, *g_watcher, true, until);
}

void Window_ScrollToFrame(benchmark::State& state) { WindowScroll(state, Until::kPainted); }
void Window_ScrollToClientImage(benchmark::State& state) { WindowScroll(state, Until::kHandled); }
BENCHMARK(Window_ScrollToClientImage)->UseManualTime();
BENCHMARK(Window_ScrollToFrame)->UseManualTime();

// What Qt alone costs for the same road: a bare dialog of the same size with
// a plain QScrollBar where the XY bar is, which on each change fills a
// 400 x 400 image and asks for it to be painted at the frame's place.
class BareFrameDialog final : public QDialog {
 public:
  BareFrameDialog(QWidget* parent, QSize size, QRect barRect)
      : QDialog(parent),
        frame_(kFrameSize, kFrameSize, QImage::Format_RGB32),
        bar_(Qt::Vertical, this) {
    setFixedSize(size);
    setModal(true);
    bar_.setGeometry(barRect);
    bar_.setRange(0, kRotationMax);
    bar_.setValue(32);
    connect(&bar_, &QScrollBar::valueChanged, this, [this](int value) {
      frame_.fill(QColor(64, 64, 64 + value % 2));
      update(kFrameLeft, kFrameTop, kFrameSize, kFrameSize);
    });
  }
  QScrollBar* bar() { return &bar_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(kFrameLeft, kFrameTop, frame_);
  }

 private:
  QImage frame_;
  QScrollBar bar_;
};

// The press-to-paint road of a scroll bar in `watcher`'s window, one arrow
// press per iteration, the arrows alternating so that every press moves the
// bar; an error ends the benchmark when the road breaks. Each press is
// followed by a RenderFrame alone, timed apart; the counters give both mean
// times and the ratio of press to frame.
void TimeArrowPresses(benchmark::State& state, QScrollBar* bar, PaintWatcher& watcher,
                      bool releasePaints, Until until) {
  const QPoint down = ArrowRect(bar, QStyle::SC_ScrollBarAddLine).center();
  const QPoint up = ArrowRect(bar, QStyle::SC_ScrollBarSubLine).center();
  const int startValue = bar->value();
  bool downwards = true;
  int presses = 0;
  ReferenceFrame reference;
  Clock::duration pressTotal{};
  Clock::duration frameTotal{};
  for (auto _ : state) {
    const QPoint at = downwards ? down : up;
    int before = watcher.paints();
    const Clock::time_point start = Clock::now();
    SendMouse(bar, QEvent::MouseButtonPress, at);
    const Clock::time_point handled = Clock::now();
    if (!watcher.WaitForPaintAfter(before)) {
      state.SkipWithError("no paint followed the press");
      return;
    }
    const Clock::time_point end = until == Until::kHandled ? handled : watcher.lastPaintEnd();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (presses++ == 0 && bar->value() == startValue) {
      state.SkipWithError("the press did not move the bar");
      return;
    }
    before = watcher.paints();
    SendMouse(bar, QEvent::MouseButtonRelease, at);
    // The release of the viewer's bar draws a frame again (a plain bar's
    // paints only the bar); it is waited for briefly, outside the time, so
    // that the next press starts from a quiet window.
    watcher.WaitForPaintAfter(before, releasePaints ? 20 : 0);
    downwards = !downwards;

    // In turns with the press, under the same load: one frame of the
    // viewer's present state on a software canvas of its own.
    const Clock::time_point frameStart = Clock::now();
    viewer::RenderFrame(reference.viewer, reference.canvas);
    benchmark::DoNotOptimize(reference.window.data());
    pressTotal += end - start;
    frameTotal += Clock::now() - frameStart;
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    const double press = std::chrono::duration<double, std::nano>(pressTotal).count() / n;
    const double frame = std::chrono::duration<double, std::nano>(frameTotal).count() / n;
    state.counters["first_ns"] = press;
    state.counters["second_ns"] = frame;
    state.counters["ratio"] = press / frame;
  }
}

void QtAlone_ScrollToPaint(benchmark::State& state) {
  QWidget* xy = g_window != nullptr ? g_window->control(IDC_ROT_XY) : nullptr;
  if (xy == nullptr) {
    state.SkipWithError("the XY scroll bar was not found");
    return;
  }
  BareFrameDialog dialog(g_window, g_window->size(), xy->geometry());
  PaintWatcher watcher([&](QObject* object) { return object == &dialog; }, kFrameRect);
  qApp->installEventFilter(&watcher);
  dialog.show();
  if (watcher.WaitForPaintAfter(0)) {
    TimeArrowPresses(state, dialog.bar(), watcher, false, Until::kPainted);
  } else {
    state.SkipWithError("the bare dialog did not paint");
  }
  qApp->removeEventFilter(&watcher);
  dialog.hide();
}
BENCHMARK(QtAlone_ScrollToPaint)->UseManualTime();

// This program's own path, for starting it again as a child.
std::string g_selfPath;

// Runs this program as a child and returns its one line of output.
std::string RunChild(const std::string& arguments) {
  const std::string command = "'" + g_selfPath + "' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[256] = {};
  std::string output;
  while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
  const int status = pclose(pipe);
  return status == 0 ? output : std::string();
}

// From creating the application object to the end of the first paint with the
// first frame, in a fresh process each time.
void Window_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const std::string output = RunChild("--child=startup");
    long long ns = 0;
    if (std::sscanf(output.c_str(), "startup_ns=%lld", &ns) != 1) {
      state.SkipWithError("the start-up child gave no figure");
      return;
    }
    state.SetIterationTime(static_cast<double>(ns) * 1e-9);
  }
}
BENCHMARK(Window_StartToFirstFrame)->UseManualTime()->Iterations(3);

// The window size the viewer's child reports, for the bare dialog.
std::string g_viewerSize;

void Memory_Viewer(benchmark::State& state) {
  long long bytes = 0;
  for (auto _ : state) {
    const std::string output = RunChild("--child=viewer-rss");
    char size[32] = {};
    if (std::sscanf(output.c_str(), "peak_rss=%lld size=%31s", &bytes, size) != 2) {
      state.SkipWithError("the viewer child gave no figure");
      return;
    }
    g_viewerSize = size;
  }
  state.counters["peak_rss_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Memory_Viewer)->Iterations(1);

// The peak resident size of a bare dialog of the viewer's size, with one
// line of text or without.
void BareDialogMemory(benchmark::State& state, bool withText) {
  if (g_viewerSize.empty()) {
    const std::string output = RunChild("--child=viewer-rss");
    char size[32] = {};
    long long ignored = 0;
    if (std::sscanf(output.c_str(), "peak_rss=%lld size=%31s", &ignored, size) == 2) {
      g_viewerSize = size;
    }
  }
  long long bytes = 0;
  for (auto _ : state) {
    const std::string output =
        RunChild("--child=bare-rss=" + g_viewerSize + (withText ? ",text" : ""));
    if (std::sscanf(output.c_str(), "peak_rss=%lld", &bytes) != 1) {
      state.SkipWithError("the bare dialog child gave no figure");
      return;
    }
  }
  state.counters["peak_rss_bytes"] = static_cast<double>(bytes);
}

void Memory_BareDialog(benchmark::State& state) { BareDialogMemory(state, false); }
void Memory_BareDialogWithText(benchmark::State& state) { BareDialogMemory(state, true); }
BENCHMARK(Memory_BareDialogWithText)->Iterations(1);
BENCHMARK(Memory_BareDialog)->Iterations(1);

// Child: the real main dialog, from the application object to the first frame.
int StartupChild(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  QApplication application(argc, argv);
  SetUpToolkit();
  PaintWatcher watcher(IsDialogWindow, kFrameRect);
  application.installEventFilter(&watcher);
  BenchApp app;
  CViewerDlg dlg;
  app.m_pMainWnd = &dlg;
  long long ns = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (watcher.paints() > 0 && ns < 0) {
      ns = std::chrono::duration_cast<std::chrono::nanoseconds>(watcher.lastPaintEnd() - start)
               .count();
      dlg.EndDialog(IDCANCEL);
    }
  });
  poll.start(0);
  dlg.DoModal();
  if (ns < 0) return 1;
  std::printf("startup_ns=%lld\n", ns);
  return 0;
}

// Child: the viewer up to its first frame, then its peak resident size.
int ViewerRssChild(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpToolkit();
  PaintWatcher watcher(IsDialogWindow, kFrameRect);
  application.installEventFilter(&watcher);
  BenchApp app;
  CViewerDlg dlg;
  app.m_pMainWnd = &dlg;
  QSize size;
  QTimer::singleShot(0, [&] {
    watcher.WaitForPaintAfter(0);
    if (qtfw::DialogWindow* window = qtfw::WindowOf(&dlg)) size = window->size();
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  if (size.isEmpty()) return 1;
  std::printf("peak_rss=%lld size=%dx%d\n", static_cast<long long>(PeakResidentBytes()),
              size.width(), size.height());
  return 0;
}

// Child: a bare QDialog of the given size, shown and painted once; with
// `withText`, one line of text in it, so that the text machinery is loaded.
int BareRssChild(int argc, char** argv, int width, int height, bool withText) {
  QApplication application(argc, argv);
  SetUpToolkit();
  QDialog dialog;
  if (withText) (new QLabel(QStringLiteral("Proyección"), &dialog))->move(10, 10);
  PaintWatcher watcher([&](QObject* object) { return object == &dialog; }, QRect(0, 0, 1, 1));
  application.installEventFilter(&watcher);
  dialog.setFixedSize(width, height);
  QTimer::singleShot(0, [&] {
    watcher.WaitForPaintAfter(0);
    dialog.done(0);
  });
  dialog.exec();
  if (watcher.paints() == 0) return 1;
  std::printf("peak_rss=%lld\n", static_cast<long long>(PeakResidentBytes()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    g_selfPath = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(argv[0]);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--child=startup") == 0) return StartupChild(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--child=viewer-rss") == 0)
    return ViewerRssChild(argc, argv);
  int width = 0;
  int height = 0;
  char text[8] = {};
  const int fields =
      argc >= 2 ? std::sscanf(argv[1], "--child=bare-rss=%dx%d,%7s", &width, &height, text) : 0;
  if (fields >= 2) return BareRssChild(argc, argv, width, height, std::strcmp(text, "text") == 0);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  SetUpToolkit();
  PaintWatcher watcher(IsDialogWindow, kFrameRect);
  application.installEventFilter(&watcher);
  g_watcher = &watcher;
  BenchApp app;
  CViewerDlg dlg;
  app.m_pMainWnd = &dlg;
  int status = 0;
  // The benchmarks run inside the dialog's modal loop, once its first frame
  // has been painted. A timer, not a queued call, starts them: events posted
  // from inside a queued call would wait until it returns.
  QTimer::singleShot(1, [&] {
    g_window = qtfw::WindowOf(&dlg);
    if (g_window == nullptr || !watcher.WaitForPaintAfter(0)) {
      std::fprintf(stderr, "bench_window: the main dialog did not paint\n");
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
    }
    dlg.EndDialog(IDCANCEL);
  });
  dlg.DoModal();
  benchmark::Shutdown();
  return status;
}
