// GDI and the software canvas must give the same pixels: each case draws the
// same operations through GdiSurface on a real window (under Wine) and through
// SoftwareCanvas in memory, reads the window back and compares the client area.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/gdi_surface.h"
#include "tests/wine/window_pixels.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"
#include "viewer/frame.h"
#include "viewer/software_canvas.h"
#include "viewer/view_state.h"

namespace {

constexpr int kClientWidth = 700;
constexpr int kClientHeight = 540;
// What the client holds before a frame, so that a stray pixel outside the
// square shows up.
constexpr uint32_t kMarker = 0x00FF00FFu;

// A plain top-level window whose client area the frames are copied into.
class TestWindow {
 public:
  TestWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GdiSurfaceTestWindow";
    RegisterClassA(&wc);
    RECT rect{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&rect, WS_POPUP, FALSE);
    hwnd_ = CreateWindowExA(0, wc.lpszClassName, "GDI surface test", WS_POPUP | WS_VISIBLE, 0, 0,
                            rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                            wc.hInstance, nullptr);
    UpdateWindow(hwnd_);
  }
  ~TestWindow() { DestroyWindow(hwnd_); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  void FillMarker() const {
    HDC dc = GetDC(hwnd_);
    HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    RECT rect{0, 0, kClientWidth, kClientHeight};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd_, dc);
  }

  // The client area as 0x00RRGGBB, row by row from the top.
  std::vector<uint32_t> Read() const {
    return ReadWindowPixels(hwnd_, 0, 0, kClientWidth, kClientHeight);
  }

 private:
  HWND hwnd_ = nullptr;
};

TestWindow& Window() {
  static TestWindow window;
  return window;
}

// The same client area drawn by the software canvas.
class SoftwareClient {
 public:
  SoftwareClient()
      : pixels_(static_cast<size_t>(kClientWidth) * kClientHeight, kMarker | 0xFF000000u),
        canvas_(WindowImage{pixels_.data(), kClientWidth, kClientHeight, kClientWidth}) {}
  SoftwareCanvas& canvas() { return canvas_; }
  std::vector<uint32_t> Read() const {
    std::vector<uint32_t> out(pixels_.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = pixels_[i] & 0x00FFFFFFu;
    return out;
  }

 private:
  std::vector<uint32_t> pixels_;
  SoftwareCanvas canvas_;
};

// Differing pixels, with the first few described for the failure message.
struct Difference {
  int count = 0;
  std::string firstFew;
};

Difference Compare(const std::vector<uint32_t>& gdi, const std::vector<uint32_t>& soft) {
  Difference d;
  for (size_t i = 0; i < gdi.size(); ++i) {
    if (gdi[i] == soft[i]) continue;
    if (++d.count <= 8) {
      char line[96];
      std::snprintf(line, sizeof line, " (%d,%d) gdi %06x canvas %06x;",
                    static_cast<int>(i % kClientWidth) - kFrameLeft,
                    static_cast<int>(i / kClientWidth) - kFrameTop, static_cast<unsigned>(gdi[i]),
                    static_cast<unsigned>(soft[i]));
      d.firstFew += line;
    }
  }
  return d;
}

using Drawing = std::function<void(DrawingSurface&)>;

// One frame in the order RenderFrame uses: background with its border, then
// the caller's drawing, then the copy to (150, 70) and the release.
void BackgroundFrame(DrawingSurface& s, const Drawing& draw) {
  const DrawingSurface::Pen red = s.CreatePen(kRed);
  const DrawingSurface::Pen white = s.CreatePen(kWhite);
  s.OpenWindowSurface();
  s.CreateCanvas(kCanvasSize, kCanvasSize);
  s.SelectPen(white);
  s.SelectBackgroundBrush();
  s.DrawRectangle(0, 0, kFrameSize, kFrameSize);
  s.SelectPen(red);
  draw(s);
  s.CopyToWindow(kFrameSize, kFrameSize, kFrameLeft, kFrameTop);
  s.ReleaseCanvas();
  s.ReleaseWindowSurface();
  s.DeletePen(white);
  s.DeletePen(red);
}

// Runs one drawing both ways and returns how the two clients differ.
Difference DrawBoth(const std::function<void(DrawingSurface&)>& frame) {
  TestWindow& window = Window();
  window.FillMarker();
  GdiSurface gdi(window.hwnd());
  frame(gdi);
  SoftwareClient soft;
  frame(soft.canvas());
  return Compare(window.Read(), soft.Read());
}

TEST(GdiSurface, BackgroundIsDarkGreyWithWhiteBorderAndNothingOutside) {
  TestWindow& window = Window();
  window.FillMarker();
  GdiSurface gdi(window.hwnd());
  BackgroundFrame(gdi, [](DrawingSurface&) {});
  const std::vector<uint32_t> px = window.Read();
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * kClientWidth + x]; };
  EXPECT_EQ(at(150, 70), 0xFFFFFFu) << "top-left border pixel";
  EXPECT_EQ(at(549, 469), 0xFFFFFFu) << "bottom-right border pixel";
  EXPECT_EQ(at(151, 71), 0x404040u) << "DKGRAY_BRUSH is RGB(64, 64, 64)";
  EXPECT_EQ(at(548, 468), 0x404040u);
  EXPECT_EQ(at(149, 70), kMarker) << "left of the square";
  EXPECT_EQ(at(550, 469), kMarker) << "right of the square";
  EXPECT_EQ(at(150, 69), kMarker) << "above the square";
  EXPECT_EQ(at(549, 470), kMarker) << "below the square";
}

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
};

class GdiLine : public testing::TestWithParam<LineCase> {};

TEST_P(GdiLine, MatchesSoftwareCanvas) {
  const LineCase& c = GetParam();
  const Difference d = DrawBoth([&](DrawingSurface& s) {
    BackgroundFrame(s, [&](DrawingSurface& t) { t.DrawLine(c.x0, c.y0, c.x1, c.y1); });
  });
  EXPECT_EQ(d.count, 0) << "differing pixels:" << d.firstFew;
}

// Every octant both ways, exact ties of the minor axis (dx even, dy odd and
// the reverse), the diagonals, single steps and a zero-length line.
// clang-format off
const LineCase kLines[] = {
    {"RightHorizontal", 100, 200, 300, 200},
    {"LeftHorizontal", 300, 201, 100, 201},
    {"DownVertical", 200, 100, 200, 300},
    {"UpVertical", 201, 300, 201, 100},
    {"DiagonalDownRight", 100, 100, 300, 300},
    {"DiagonalUpLeft", 300, 300, 100, 100},
    {"DiagonalDownLeft", 300, 100, 100, 300},
    {"DiagonalUpRight", 100, 300, 300, 100},
    {"ShallowDownRight", 100, 150, 300, 187},
    {"ShallowUpLeft", 300, 187, 100, 150},
    {"ShallowUpRight", 100, 187, 300, 150},
    {"ShallowDownLeft", 300, 150, 100, 187},
    {"SteepDownRight", 150, 100, 187, 300},
    {"SteepUpLeft", 187, 300, 150, 100},
    {"SteepUpRight", 150, 300, 187, 100},
    {"SteepDownLeft", 187, 100, 150, 300},
    {"TieShallowRight", 100, 200, 110, 201},
    {"TieShallowLeft", 110, 201, 100, 200},
    {"TieShallowRightUp", 100, 201, 110, 200},
    {"TieShallowLeftUp", 110, 200, 100, 201},
    {"TieSteepDown", 200, 100, 201, 110},
    {"TieSteepUp", 201, 110, 200, 100},
    {"TieSteepDownLeft", 201, 100, 200, 110},
    {"TieSteepUpLeft", 200, 110, 201, 100},
    {"TieThreeHalves", 120, 130, 126, 139},
    {"TieThreeHalvesBack", 126, 139, 120, 130},
    {"OneStepRight", 200, 200, 201, 200},
    {"OneStepDiagonal", 200, 200, 201, 201},
    {"KnightMove", 200, 200, 202, 201},
    {"ZeroLength", 200, 200, 200, 200},
    {"AcrossTheRange", 79, 320, 320, 79},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, GdiLine, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           return std::string(info.param.name);
                         });

// All slopes at a fine step: lines from two start points (one on even, one on
// odd coordinates) to every pixel of a square ring around them, both ways.
TEST(GdiSurface, LinesToEveryPointOfARingMatchSoftwareCanvas) {
  struct Start {
    int x, y, radius;
  };
  const Start starts[] = {{200, 200, 23}, {173, 211, 40}};
  int frames = 0;
  int failing = 0;
  std::string report;
  for (const Start& st : starts) {
    for (int k = -st.radius; k <= st.radius; ++k) {
      const int ends[4][2] = {{st.x + k, st.y - st.radius},
                              {st.x + k, st.y + st.radius},
                              {st.x - st.radius, st.y + k},
                              {st.x + st.radius, st.y + k}};
      for (const auto& e : ends) {
        for (int reversed = 0; reversed < 2; ++reversed) {
          const int x0 = reversed ? e[0] : st.x;
          const int y0 = reversed ? e[1] : st.y;
          const int x1 = reversed ? st.x : e[0];
          const int y1 = reversed ? st.y : e[1];
          const Difference d = DrawBoth([&](DrawingSurface& s) {
            BackgroundFrame(s, [&](DrawingSurface& t) { t.DrawLine(x0, y0, x1, y1); });
          });
          ++frames;
          if (d.count != 0 && ++failing <= 5) {
            report += "\n  (" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" +
                      std::to_string(x1) + "," + std::to_string(y1) +
                      "): " + std::to_string(d.count) + " px:" + d.firstFew;
          }
        }
      }
    }
  }
  std::printf("GDI against the software canvas: %d of %d lines differ\n", failing, frames);
  EXPECT_EQ(failing, 0) << failing << " of " << frames << " lines differ:" << report;
}

// No-op scroll bars: these frames are about pixels only.
class NoBars final : public ScrollBars {
 public:
  void SetScrollRange(int, int32_t, int32_t) override {}
  void SetScrollPos(int, int32_t) override {}
};

struct Gesture {
  enum Kind { kScroll, kClick } kind;
  int id;
  uint32_t code;
  int32_t pos;
};

struct FrameCase {
  const char* name;
  std::vector<Gesture> gestures;
};

class GdiFrame : public testing::TestWithParam<FrameCase> {};

// Whole frames of the viewer after a run of gestures, as RenderFrame draws
// them with each surface.
TEST_P(GdiFrame, MatchesSoftwareCanvas) {
  auto viewer = std::make_unique<Viewer>();
  NoBars bars;
  viewer::ResetView(*viewer, bars);
  SoftwareClient scratch;  // the gestures' own frames go nowhere that is compared
  for (const Gesture& g : GetParam().gestures) {
    if (g.kind == Gesture::kScroll) {
      viewer::OnVScroll(*viewer, bars, scratch.canvas(), g.code, g.pos, g.id);
    } else if (g.id == IDC_PROYECCION) {
      viewer::OnProyeccion(*viewer, scratch.canvas());
    } else if (g.id == IDC_SECCION) {
      viewer::OnSeccion(*viewer, scratch.canvas());
    } else if (g.id == IDC_AMBOS) {
      viewer::OnAmbos(*viewer, scratch.canvas());
    }
  }
  auto copy = std::make_unique<Viewer>(*viewer);
  const Difference d = DrawBoth([&](DrawingSurface& s) {
    Viewer& v = (dynamic_cast<GdiSurface*>(&s) != nullptr) ? *viewer : *copy;
    viewer::RenderFrame(v, s);
  });
  std::printf("frame %-24s %d differing pixels\n", GetParam().name, d.count);
  EXPECT_EQ(d.count, 0) << "differing pixels:" << d.firstFew;
}

// clang-format off
const FrameCase kFrames[] = {
    {"InitialPose", {}},
    {"SectionAtZero", {{Gesture::kClick, IDC_SECCION, 0, 0}}},
    {"BothOff", {{Gesture::kClick, IDC_PROYECCION, 0, 0}}},
    {"SectionOnlyAtMinus235",
     {{Gesture::kClick, IDC_PROYECCION, 0, 0}, {Gesture::kScroll, IDC_TRS, kScrollThumbTrack, -235}}},
    {"BothTurnedInEveryPlane",
     {{Gesture::kClick, IDC_AMBOS, 0, 0},
      {Gesture::kScroll, IDC_ROT_YZ, kScrollThumbTrack, 100},
      {Gesture::kScroll, IDC_ROT_XZ, kScrollThumbTrack, 17},
      {Gesture::kScroll, IDC_ROT_XY, kScrollLineDown, 0},
      {Gesture::kScroll, IDC_ROT_ZT, kScrollThumbTrack, 333},
      {Gesture::kScroll, IDC_ROT_YT, kScrollThumbTrack, 41},
      {Gesture::kScroll, IDC_ROT_XT, kScrollThumbTrack, 599},
      {Gesture::kScroll, IDC_TRS, kScrollThumbTrack, 60}}},
    {"CutNearTheTop",
     {{Gesture::kScroll, IDC_ROT_ZT, kScrollThumbTrack, 45},
      {Gesture::kScroll, IDC_ROT_XT, kScrollThumbTrack, 30},
      {Gesture::kScroll, IDC_TRS, kScrollThumbTrack, 310}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Frames, GdiFrame, testing::ValuesIn(kFrames),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
