// The replay session: the viewer records, scroll bars that only remember, and
// a client-area image the software canvas copies each frame into.
#include "tools/replay/replay.h"

#include "viewer/buttons.h"
#include "viewer/controls.h"
#include "viewer/frame.h"

namespace replay {

namespace {

// The dialog face around the picture; only the picture square is ever output.
constexpr uint32_t kDialogFace = 0xFFF0F0F0u;

WindowImage WindowOf(Image& image) {
  return WindowImage{image.pixels.data(), image.width, image.height, image.width};
}

}  // namespace

void RecordingScrollBars::SetScrollRange(int controlId, int32_t minimum, int32_t maximum) {
  Bar& bar = bars_[controlId];
  bar.minimum = minimum;
  bar.maximum = maximum;
}

void RecordingScrollBars::SetScrollPos(int controlId, int32_t position) {
  bars_[controlId].position = position;
}

Session::Session()
    : viewer_(std::make_unique<Viewer>()),
      client_(kClientWidth, kClientHeight, kDialogFace),
      canvas_(WindowOf(client_)) {
  // The dialog's OnInitDialog ends in the reset; its first WM_PAINT draws.
  ResetView(*viewer_, bars_);
  Paint();
}

Session::Session(const SavedState& start)
    : viewer_(std::make_unique<Viewer>()),
      client_(kClientWidth, kClientHeight, kDialogFace),
      canvas_(WindowOf(client_)) {
  ResetView(*viewer_, bars_);
  RestoreState(*viewer_, bars_, start);
  Paint();
}

void Session::Paint() { RenderFrame(*viewer_, canvas_); }

void Session::Apply(const Event& event) {
  if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
    OnVScroll(*viewer_, bars_, canvas_, scroll->code, scroll->pos, scroll->bar);
  } else if (const auto* click = std::get_if<ClickEvent>(&event)) {
    // The parser lets no other id through; a Session ignores any other id.
    if (const int row = RowOfButton(click->id); row >= 0) {
      kButtons[row].handler(*viewer_, bars_, canvas_);
    }
  } else {
    Paint();
  }
}

void Session::Apply(const std::vector<Event>& events) {
  for (const Event& event : events) Apply(event);
}

Image Session::Frame() const {
  Image frame(kFrameSize, kFrameSize);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) frame.At(x, y) = client_.At(kFrameLeft + x, kFrameTop + y);
  }
  return frame;
}

}  // namespace replay
