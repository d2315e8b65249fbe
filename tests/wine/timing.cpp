// hypercube-wine-timing: how long hypercube.exe takes under Wine from process
// creation to its first frame on the window, and from a scroll message to the
// new frame. A measurement, not a test: it prints medians and exits 0 unless
// the program cannot be driven at all.
//
// Usage: hypercube-wine-timing --exe EXE --refs DIR [--runs N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/viewer_process.h"
#include "viewer/control_ids.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  driver::Settings& s = driver::Config();
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--exe")
      s.exe = argv[++i];
    else if (flag == "--refs")
      s.refs = argv[++i];
    else if (flag == "--runs")
      runs = std::max(1, std::atoi(argv[++i]));
  }
  if (s.exe.empty() || s.refs.empty()) {
    std::fprintf(stderr, "usage: hypercube-wine-timing --exe EXE --refs DIR [--runs N]\n");
    return 2;
  }
  std::string error;
  const driver::Frame initial = driver::ReadPpm(s.refs + "\\initial.ppm", error);
  if (!error.empty()) {
    std::fprintf(stderr, "hypercube-wine-timing: %s\n", error.c_str());
    return 1;
  }

  // Start-up: from CreateProcess to the first frame read back from the window.
  std::vector<double> startup;
  for (int run = 0; run < runs; ++run) {
    const double start = Now();
    driver::ViewerProcess viewer;
    if (!viewer.ok() || viewer.WaitForFrame(initial) != 0) {
      std::fprintf(stderr, "hypercube-wine-timing: no first frame: %s\n", viewer.error().c_str());
      return 1;
    }
    startup.push_back(Now() - start);
  }

  // A scroll message: the handler's own time (SendMessage returns once the
  // frame is drawn into the window) and the time until the new frame is read
  // back from the window.
  driver::ViewerProcess viewer;
  if (!viewer.ok()) return 1;
  std::vector<double> handled;
  std::vector<double> shown;
  driver::Frame before = viewer.ReadFrame();
  for (int i = 0; i < 200; ++i) {
    const uint32_t code = (i % 2 == 0) ? 1u : 0u;  // down, then back up
    const double start = Now();
    viewer.Scroll(IDC_ROT_XY, code, 0);
    handled.push_back(Now() - start);
    driver::Frame after = viewer.ReadFrame();
    while (driver::CountDifferences(after, before) == 0 && Now() - start < 2000)
      after = viewer.ReadFrame();
    shown.push_back(Now() - start);
    before = std::move(after);
  }
  std::printf("startup to first frame: median %.1f ms over %d runs\n", Median(startup), runs);
  std::printf("scroll message handled (frame drawn): median %.3f ms over %zu\n", Median(handled),
              handled.size());
  std::printf("scroll message to new frame read back: median %.3f ms over %zu\n", Median(shown),
              shown.size());
  return 0;
}
