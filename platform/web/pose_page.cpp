// The web page's keeper of the viewer's pose: the address fragment the page
// was opened with, a line on the page when it is refused, the address
// rewritten after every event, and the current frame as a PNG for the page's
// "Guardar imagen". The PNG is stb's, as the renderer writes it: the frame
// drawn again from the kept state on a software canvas of its own.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <emscripten/emscripten.h>

#include <memory>
#include <vector>

#include "platform/pose_keeper.h"
#include "platform/web/pose_page.h"
#include "viewer/frame.h"
#include "viewer/saved_state.h"
#include "viewer/software_canvas.h"

extern "C" {
// The page's side (pose_dom.js): the fragment without '#' written into
// `buffer`, its length, or -1 when it does not fit.
int hc_pose_fragment(char* buffer, int size);
void hc_pose_refused(const char* why);
void hc_pose_keep(const char* pose);
}

namespace {

// No fragment of this viewer is longer; a longer one is refused unread.
constexpr int kMaxFragment = 2048;

class PagePose final : public PoseKeeper {
 public:
  std::string StartPose() override {
    std::vector<char> buffer(kMaxFragment + 1);
    const int length = hc_pose_fragment(buffer.data(), static_cast<int>(buffer.size()));
    if (length < 0) {
      tooLong_ = true;
      return "hc1.";  // refused below, with the reason of its own
    }
    return std::string(buffer.data(), static_cast<size_t>(length));
  }

  void StartPoseRefused(const std::string& why) override {
    hc_pose_refused(tooLong_ ? "link: longer than any pose of this viewer" : why.c_str());
  }

  void Keep(const std::string& pose) override {
    kept = pose;
    hc_pose_keep(pose.c_str());
  }

  std::string kept;

 private:
  bool tooLong_ = false;
};

PagePose g_pose;

class NoBars final : public ScrollBars {
 public:
  void SetScrollRange(int, int32_t, int32_t) override {}
  void SetScrollPos(int, int32_t) override {}
};

void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* first = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), first, first + size);
}

std::vector<unsigned char> g_png;

}  // namespace

void webfw::KeepPoseInTheAddress() { AfxPoseKeeper() = &g_pose; }

// The kept pose's frame as an 8-bit RGB PNG; its length through hc_pose_png_size.
// Null when there is no pose yet.
extern "C" EMSCRIPTEN_KEEPALIVE const unsigned char* hc_pose_png() {
  g_png.clear();
  SavedState state;
  if (g_pose.kept.empty() || DecodeStateLink(g_pose.kept, state)) return nullptr;
  const auto viewer = std::make_unique<Viewer>();
  NoBars bars;
  ResetView(*viewer, bars);
  RestoreState(*viewer, bars, state);
  constexpr int kWidth = kFrameLeft + kFrameSize;
  constexpr int kHeight = kFrameTop + kFrameSize;
  std::vector<uint32_t> window(static_cast<size_t>(kWidth) * kHeight);
  SoftwareCanvas canvas(WindowImage{window.data(), kWidth, kHeight, kWidth});
  RenderFrame(*viewer, canvas);
  std::vector<unsigned char> rgb(static_cast<size_t>(kFrameSize) * kFrameSize * 3);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      const uint32_t pixel = window[static_cast<size_t>(kFrameTop + y) * kWidth + kFrameLeft + x];
      unsigned char* out = &rgb[(static_cast<size_t>(y) * kFrameSize + x) * 3];
      out[0] = static_cast<unsigned char>(pixel >> 16);
      out[1] = static_cast<unsigned char>(pixel >> 8);
      out[2] = static_cast<unsigned char>(pixel);
    }
  }
  if (stbi_write_png_to_func(AppendBytes, &g_png, kFrameSize, kFrameSize, 3, rgb.data(),
                             kFrameSize * 3) == 0) {
    g_png.clear();
    return nullptr;
  }
  return g_png.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int hc_pose_png_size() { return static_cast<int>(g_png.size()); }
