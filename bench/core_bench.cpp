// Benchmarks of the core: the floor (a bare fill and block copy), the model's
// steps, whole frames on the software canvas and on QPainter, a whole scroll
// event, and the heap allocations of a frame and of a scroll event.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/qpainter_surface.h"
#include "geometry/polytope.h"
#include "geometry/projection.h"
#include "geometry/rotation.h"
#include "geometry/section.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"
#include "viewer/frame.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace {

// A client area large enough for the square at (kFrameLeft, kFrameTop).
constexpr int kWindowWidth = 794;
constexpr int kWindowHeight = 548;

class NullBars final : public ScrollBars {
 public:
  void SetScrollRange(int, int32_t, int32_t) override {}
  void SetScrollPos(int, int32_t) override {}
};

struct WindowBuffer {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t{kWindowWidth} * kWindowHeight);
  WindowImage image() { return {pixels.data(), kWindowWidth, kWindowHeight, kWindowWidth}; }
};

std::unique_ptr<Viewer> ResetViewer() {
  auto viewer = std::make_unique<Viewer>();
  NullBars bars;
  viewer::ResetView(*viewer, bars);
  return viewer;
}

// The reset pose turned in the three planes with T, so that no vertex lies on
// T = 0 and the section is a general one.
std::unique_ptr<Viewer> TurnedViewer() {
  auto viewer = ResetViewer();
  const struct {
    RotationPlane plane;
    int32_t degrees;
  } turns[] = {{RotationPlane::ZT, 17}, {RotationPlane::YT, 29}, {RotationPlane::XT, 41}};
  for (const auto& turn : turns) {
    SetPlaneAngle(viewer->rotations, turn.plane, turn.degrees);
    RotatePolytope(viewer->rotations, turn.plane, viewer->polytope);
  }
  return viewer;
}

// The floor: what any frame of this size costs at least, a fill of the canvas
// and a copy of the square into the window.
// The C library's wide fill is its fastest fill of 32-bit units (wchar_t is
// 32 bits here), where a plain loop is left unvectorised at -O2.
void FillAndCopy(std::vector<uint32_t>& canvas, WindowBuffer& window, uint32_t colour) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(canvas.data()), static_cast<wchar_t>(colour),
               canvas.size());
  for (int y = 0; y < kFrameSize; ++y) {
    std::memcpy(&window.pixels[size_t(kFrameTop + y) * kWindowWidth + kFrameLeft],
                &canvas[size_t(y) * kCanvasSize], kFrameSize * sizeof(uint32_t));
  }
  benchmark::DoNotOptimize(window.pixels.data());
  benchmark::ClobberMemory();
}

void BM_Floor(benchmark::State& state) {
  std::vector<uint32_t> canvas(size_t{kCanvasSize} * kCanvasSize);
  WindowBuffer window;
  uint32_t colour = 0xFF404040u;
  for (auto _ : state) {
    FillAndCopy(canvas, window, colour);
    colour ^= 1;
  }
}
BENCHMARK(BM_Floor);

void BM_BuildHypercube(benchmark::State& state) {
  auto viewer = std::make_unique<Viewer>();
  for (auto _ : state) {
    BuildHypercube(viewer->polytope);
    benchmark::DoNotOptimize(viewer->polytope);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildHypercube);

void BM_ResetView(benchmark::State& state) {
  auto viewer = std::make_unique<Viewer>();
  NullBars bars;
  for (auto _ : state) {
    viewer::ResetView(*viewer, bars);
    benchmark::DoNotOptimize(*viewer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ResetView);

// One arrow step of the XY bar: the angle, then the turn of all 16 vertices.
void BM_SetPlaneAngleRotatePolytope(benchmark::State& state) {
  auto viewer = ResetViewer();
  for (auto _ : state) {
    SetPlaneAngle(viewer->rotations, RotationPlane::XY, kRotationStep);
    RotatePolytope(viewer->rotations, RotationPlane::XY, viewer->polytope);
    benchmark::DoNotOptimize(viewer->polytope);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetPlaneAngleRotatePolytope);

void BM_ComputeSection(benchmark::State& state, bool turned) {
  auto viewer = turned ? TurnedViewer() : ResetViewer();
  for (auto _ : state) {
    ComputeSection(viewer->polytope, 0, viewer->section);
    benchmark::DoNotOptimize(viewer->section);
    benchmark::ClobberMemory();
  }
  state.counters["points"] = viewer->section.pointCount;
  state.counters["entries"] = viewer->section.lastEntry + 1;
}
BENCHMARK_CAPTURE(BM_ComputeSection, reset_c0, false);
BENCHMARK_CAPTURE(BM_ComputeSection, turned_c0, true);

// Both projections of all 16 vertices, once each.
void BM_ProjectVertices(benchmark::State& state) {
  auto viewer = TurnedViewer();
  Point4 projected[kProjectedCapacity];
  for (auto _ : state) {
    for (int32_t i = 0; i < viewer->polytope.vertexCount; ++i) {
      ProjectAlongT(viewer->polytope.vertices[i], projected[i]);
      ProjectAlongX(projected[i], projected[i]);
    }
    benchmark::DoNotOptimize(projected);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProjectVertices);

// The geometry of one frame with both pictures, as the renderer does it:
// 16 T projections, 64 X projections (each end of each edge) and one section.
void BM_FrameGeometry(benchmark::State& state) {
  auto viewer = TurnedViewer();
  Point4 projected[kProjectedCapacity];
  for (auto _ : state) {
    const Polytope& polytope = viewer->polytope;
    for (int32_t i = 0; i < polytope.vertexCount; ++i) {
      ProjectAlongT(polytope.vertices[i], projected[i]);
    }
    for (int32_t k = 0; k < polytope.edgeCount; ++k) {
      ProjectAlongX(projected[polytope.edges[k].start], projected[polytope.edges[k].start]);
      ProjectAlongX(projected[polytope.edges[k].end], projected[polytope.edges[k].end]);
    }
    ComputeSection(polytope, 0, viewer->section);
    benchmark::DoNotOptimize(projected);
    benchmark::DoNotOptimize(viewer->section);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameGeometry);

enum Pictures { kProjection = 1, kSection = 2, kBoth = 3 };

void SetPictures(Viewer& viewer, int pictures) {
  viewer.view.showProjection = (pictures & kProjection) != 0 ? 1 : 0;
  viewer.view.showSection = (pictures & kSection) != 0 ? 1 : 0;
}

// Heap allocations per call of `step`, over enough calls to see a stray one.
template <typename Step>
double AllocationsPerCall(Step step) {
  constexpr int kCalls = 256;
  const uint64_t before = HeapAllocationCount();
  for (int i = 0; i < kCalls; ++i) step();
  return static_cast<double>(HeapAllocationCount() - before) / kCalls;
}

void BM_RenderFrame(benchmark::State& state, int pictures) {
  auto viewer = ResetViewer();
  SetPictures(*viewer, pictures);
  WindowBuffer window;
  SoftwareCanvas canvas(window.image());
  state.counters["allocs_per_frame"] =
      AllocationsPerCall([&] { viewer::RenderFrame(*viewer, canvas); });
  for (auto _ : state) {
    viewer::RenderFrame(*viewer, canvas);
    benchmark::DoNotOptimize(window.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_RenderFrame, projection, kProjection);
BENCHMARK_CAPTURE(BM_RenderFrame, section, kSection);
BENCHMARK_CAPTURE(BM_RenderFrame, both, kBoth);

// The same frame, geometry included, drawn with QPainter into a QImage.
void BM_RenderFrameQPainter(benchmark::State& state, int pictures) {
  auto viewer = ResetViewer();
  SetPictures(*viewer, pictures);
  QImage window(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
  window.fill(Qt::black);
  QPainterSurface surface(window);
  for (auto _ : state) {
    viewer::RenderFrame(*viewer, surface);
    benchmark::DoNotOptimize(window.constBits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_RenderFrameQPainter, both, kBoth);

// Two pieces of work timed in turns within each iteration, so that a change
// of the machine's load strikes both alike; the counters give each one's mean
// time per call and their ratio, first over second.
template <typename First, typename Second>
void TimeInTurns(benchmark::State& state, First first, Second second) {
  using Clock = std::chrono::steady_clock;
  Clock::duration firstTotal{};
  Clock::duration secondTotal{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    first();
    const Clock::time_point t1 = Clock::now();
    second();
    const Clock::time_point t2 = Clock::now();
    firstTotal += t1 - t0;
    secondTotal += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double a = std::chrono::duration<double, std::nano>(firstTotal).count() / n;
  const double b = std::chrono::duration<double, std::nano>(secondTotal).count() / n;
  state.counters["first_ns"] = a;
  state.counters["second_ns"] = b;
  state.counters["ratio"] = a / b;
}

// The frame with both pictures on the software canvas, in turns with the floor.
void BM_PairRenderFrameFloor(benchmark::State& state) {
  auto viewer = ResetViewer();
  SetPictures(*viewer, kBoth);
  WindowBuffer window;
  SoftwareCanvas canvas(window.image());
  std::vector<uint32_t> floorCanvas(size_t{kCanvasSize} * kCanvasSize);
  WindowBuffer floorWindow;
  uint32_t colour = 0xFF404040u;
  TimeInTurns(
      state,
      [&] {
        viewer::RenderFrame(*viewer, canvas);
        benchmark::DoNotOptimize(window.pixels.data());
        benchmark::ClobberMemory();
      },
      [&] {
        FillAndCopy(floorCanvas, floorWindow, colour);
        colour ^= 1;
      });
}
BENCHMARK(BM_PairRenderFrameFloor);

// The same frame on the software canvas and on QPainter, in turns.
void BM_PairCanvasQPainter(benchmark::State& state) {
  auto viewer = ResetViewer();
  SetPictures(*viewer, kBoth);
  WindowBuffer window;
  SoftwareCanvas canvas(window.image());
  QImage qtWindow(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
  qtWindow.fill(Qt::black);
  QPainterSurface surface(qtWindow);
  TimeInTurns(
      state,
      [&] {
        viewer::RenderFrame(*viewer, canvas);
        benchmark::DoNotOptimize(window.pixels.data());
        benchmark::ClobberMemory();
      },
      [&] {
        viewer::RenderFrame(*viewer, surface);
        benchmark::DoNotOptimize(qtWindow.constBits());
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_PairCanvasQPainter);

// One whole arrow click on the XY bar: the turn, the bar, the frame. The
// position is wound back before the bar's end so that every call turns.
void BM_OnVScrollLineDown(benchmark::State& state) {
  auto viewer = ResetViewer();
  NullBars bars;
  WindowBuffer window;
  SoftwareCanvas canvas(window.image());
  int32_t& position = viewer->view.rotationPos[IndexOf(RotationPlane::XY)];
  auto step = [&] {
    if (position + kRotationStep > kRotationMax) position = 0;
    viewer::OnVScroll(*viewer, bars, canvas, kScrollLineDown, 0, IDC_ROT_XY);
  };
  state.counters["allocs_per_event"] = AllocationsPerCall(step);
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(window.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OnVScrollLineDown);

// Steps of the kinds the handlers take: arrow steps, the reset angles, thumb
// drags short and long, hostile 16-bit and 32-bit differences.
constexpr int32_t kStepMix[64] = {
    4,      -4,      4,      4,  -4,  68,   32,   346, 4,    -4,         1,
    -1,     17,      -29,    90, 180, -270, 360,  4,   -4,   719,        -720,
    235,    -470,    4,      -4, 123, -77,  45,   -45, 4,    -4,         32767,
    -32768, 65535,   -65535, 4,  -4,  297,  -351, 681, 1000, -2000,      4,
    -4,     12345,   -54321, 4,  -4,  7,    -7,   4,   -4,   2147483647, -2147483647 - 1,
    100000, -100000, 4,      -4, 8,   -8,   12,   -12, 4};

// SetPlaneAngle as it was with the host's sin and cos, for the comparison.
void HostSetPlaneAngle(RotationState& rotations, RotationPlane plane, int32_t degrees) {
  const double theta = static_cast<double>(degrees) * rotations.degreeFactor;
  rotations.lastSin = std::sin(theta);
  rotations.lastCos = std::cos(theta);
  const PlaneAxes axes = AxesOf(plane);
  PlaneRotation& matrix = rotations.planeRotations[IndexOf(plane)];
  matrix.m[axes.p][axes.q] = rotations.lastSin;
  matrix.m[axes.p][axes.p] = rotations.lastCos;
  matrix.m[axes.q][axes.p] = -rotations.lastSin;
  matrix.m[axes.q][axes.q] = rotations.lastCos;
}

// The 64 steps of the mix with our sine and cosine, in turns with the same 64
// through the host's; the ratio is ours over the host's.
void BM_PairSetPlaneAngleHost(benchmark::State& state) {
  auto ours = ResetViewer();
  auto host = ResetViewer();
  TimeInTurns(
      state,
      [&] {
        for (int32_t degrees : kStepMix) SetPlaneAngle(ours->rotations, RotationPlane::XY, degrees);
        benchmark::DoNotOptimize(ours->rotations);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int32_t degrees : kStepMix)
          HostSetPlaneAngle(host->rotations, RotationPlane::XY, degrees);
        benchmark::DoNotOptimize(host->rotations);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_PairSetPlaneAngleHost);

// The arrow step alone, ours and the host's in turns, 64 times each.
void BM_PairArrowStepHost(benchmark::State& state) {
  auto ours = ResetViewer();
  auto host = ResetViewer();
  TimeInTurns(
      state,
      [&] {
        for (int i = 0; i < 64; ++i)
          SetPlaneAngle(ours->rotations, RotationPlane::XY, kRotationStep);
        benchmark::DoNotOptimize(ours->rotations);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < 64; ++i)
          HostSetPlaneAngle(host->rotations, RotationPlane::XY, kRotationStep);
        benchmark::DoNotOptimize(host->rotations);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_PairArrowStepHost);

// Every whole-degree step from 1 to 4096 once, ours and the host's in turns:
// the slow path comes in at its natural rate here.
void BM_PairSetPlaneAngleSweepHost(benchmark::State& state) {
  auto ours = ResetViewer();
  auto host = ResetViewer();
  TimeInTurns(
      state,
      [&] {
        for (int32_t degrees = 1; degrees <= 4096; ++degrees) {
          SetPlaneAngle(ours->rotations, RotationPlane::XY, degrees);
        }
        benchmark::DoNotOptimize(ours->rotations);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int32_t degrees = 1; degrees <= 4096; ++degrees) {
          HostSetPlaneAngle(host->rotations, RotationPlane::XY, degrees);
        }
        benchmark::DoNotOptimize(host->rotations);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_PairSetPlaneAngleSweepHost);

}  // namespace

int main(int argc, char** argv) {
  // QPainter wants an application object; no window is ever shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QGuiApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
