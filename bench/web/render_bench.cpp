// RenderFrame in WebAssembly, timed in the page beside the viewer: a module of
// its own (RenderBench) that the browser benchmark loads into the viewer's page,
// with the reset pose and the first frame's pictures, as the page starts.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "viewer/frame.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace {

class NullBars final : public ScrollBars {
 public:
  void SetScrollRange(int, int32_t, int32_t) override {}
  void SetScrollPos(int, int32_t) override {}
};

constexpr int kWindowWidth = 794;
constexpr int kWindowHeight = 548;

Viewer g_viewer;
std::vector<uint32_t> g_window(size_t{kWindowWidth} * kWindowHeight);
SoftwareCanvas* g_canvas = nullptr;

}  // namespace

// The mean time of one frame over `frames` frames, in milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE double bench_render_frames(int frames) {
  if (g_canvas == nullptr) {
    NullBars bars;
    viewer::ResetView(g_viewer, bars);
    g_canvas =
        new SoftwareCanvas(WindowImage{g_window.data(), kWindowWidth, kWindowHeight, kWindowWidth});
  }
  const double start = emscripten_get_now();
  for (int i = 0; i < frames; ++i) viewer::RenderFrame(g_viewer, *g_canvas);
  return (emscripten_get_now() - start) / frames;
}

int main() { return 0; }
