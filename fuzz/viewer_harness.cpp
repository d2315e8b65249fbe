// The in-memory viewer and its checks.
#include "fuzz/viewer_harness.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "viewer/bars.h"
#include "viewer/buttons.h"
#include "viewer/controls.h"
#include "viewer/frame.h"

namespace {

// Drives a complete viewer in memory and looks for broken rules after each event. Apply sends the
// event to a scroll handler, a button handler or a plain repaint, then Check takes the surface
// report and goes through state, pose, section and pixels before it draws the frame a second time.
// Checks return an empty string for success, and the first fault ends the chain. They share
// stats_, whose turn count sets how much rounding drift the pose may show. Restart must have
// stored the first frame in resetSquare_ before a reset can be compared by pixels.
constexpr int kStorageWidth = ViewerHarness::kClientWidth + 2 * ViewerHarness::kGuard;
constexpr int kStorageHeight = ViewerHarness::kClientHeight + 2 * ViewerHarness::kGuard;

// What the window held before any frame: a pattern that differs from pixel
// to pixel, so that a copy to the wrong place shows as well as a stray write.
uint32_t Background(int storageX, int storageY) {
  // The unsigned products wrap modulo 2^32, which is well defined. Storage pixel (0, 0) gets
  // 0x5A000000 and (1, 0) gets 0xC43779B1. As the factor of storageX is odd, no two pixels of one
  // row share a value.
  return 0x5A000000u ^ (static_cast<uint32_t>(storageX) * 2654435761u) ^
         (static_cast<uint32_t>(storageY) * 40503u);
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, while a NaN equals an
// identical NaN. A plain == would decide both cases the other way.
bool SamePoint(const Point4& a, const Point4& b) {
  for (int i = 0; i < 4; ++i) {
    if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i])) return false;
  }
  return true;
}

// Callers may pass more values than the format uses, since snprintf ignores the surplus; text
// beyond 199 characters is cut off.
std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Hands out pens as the canvas does and draws nothing.
class BlankSurface final : public DrawingSurface {
 public:
  // Gives out the lowest free number, so the same sequence of creations and deletions yields the
  // same pens. With all eight in use it returns -1, which DeletePen ignores.
  Pen CreatePen(Rgb) override {
    for (int i = 0; i < kPens; ++i) {
      if (!used_[i]) {
        used_[i] = true;
        return i;
      }
    }
    return -1;
  }
  void DeletePen(Pen pen) override {
    if (pen >= 0 && pen < kPens) used_[pen] = false;
  }
  void OpenWindowSurface() override {}
  void CreateCanvas(int, int) override {}
  void SelectPen(Pen) override {}
  void SelectBackgroundBrush() override {}
  void DrawRectangle(int, int, int, int) override {}
  void DrawLine(int, int, int, int) override {}
  void CopyToWindow(int, int, int, int) override {}
  void ReleaseCanvas() override {}
  void ReleaseWindowSurface() override {}

 private:
  static constexpr int kPens = 8;
  bool used_[kPens] = {};
};

}  // namespace

// One turn is worth about 7.1e-13, so the count of 3 set by a restart allows about 2.8e-12. The +
// 1 keeps the bound above zero even for no turns.
double DriftBound(int64_t turns) {
  return 400.0 * 8.0 * DBL_EPSILON * static_cast<double>(turns + 1);
}

// Scroll bars that remember their ranges and positions, and refuse any id
// that is not one of the seven.
class ViewerHarness::Bars final : public ScrollBars {
 public:
  struct Bar {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
  };

  void SetScrollRange(int controlId, int32_t minimum, int32_t maximum) override {
    if (Bar* bar = Find(controlId)) {
      bar->minimum = minimum;
      bar->maximum = maximum;
    }
  }
  void SetScrollPos(int controlId, int32_t position) override {
    if (Bar* bar = Find(controlId)) bar->position = position;
  }

  const Bar& operator[](int slot) const { return bars_[slot]; }
  // Holds the first bad call only and is not cleared by later good ones; Restart empties it by
  // replacing the whole object.
  std::string fault;

 private:
  // An unknown id is recorded here and yields null, so the setters skip the write and CheckState
  // reports the fault afterwards.
  Bar* Find(int id) {
    const int row = RowOfBar(id);
    if (row >= 0) return &bars_[row];
    if (fault.empty()) fault = "scroll bar call for control " + std::to_string(id);
    return nullptr;
  }

  Bar bars_[kBarCount];
};

ViewerHarness::ViewerHarness()
    : viewer_(std::make_unique<Viewer>()),
      bars_(std::make_unique<Bars>()),
      storage_(static_cast<size_t>(kStorageWidth) * kStorageHeight),
      freshWindow_(static_cast<size_t>(kClientWidth) * kClientHeight),
      reset_(std::make_unique<Viewer>()) {
  for (int y = 0; y < kStorageHeight; ++y) {
    for (int x = 0; x < kStorageWidth; ++x)
      storage_[size_t(y) * kStorageWidth + x] = Background(x, y);
  }
  background_ = storage_;
  // The image given to the canvas points into storage_, so from here on that vector must not be
  // reallocated. The surfaces keep references to the objects beneath them, hence this order of
  // construction.
  canvas_ = std::make_unique<SoftwareCanvas>(window());
  surface_ = std::make_unique<CheckingSurface>(*canvas_);
  blank_ = std::make_unique<BlankSurface>();
  fastSurface_ = std::make_unique<CheckingSurface>(*blank_);

  // ResetView needs scroll bars to write to, but only the viewer is kept as the reference; the
  // positions in these bars are dropped.
  Bars scratch;
  ResetView(*reset_, scratch);
  Restart();
}

std::string ViewerHarness::Restart() {
  *viewer_ = Viewer{};
  *bars_ = Bars{};
  // Both vectors have the same size, so the copy goes into the existing buffer and the canvas's
  // pointer into it stays valid.
  storage_ = background_;
  ResetView(*viewer_, *bars_);
  RenderFrame(*viewer_, *surface_);
  stats_ = HarnessStats{};
  // CheckSurfaceReport adds to stats_, so the figures are cleared again below and the first frame
  // does not count towards them.
  std::string fault = CheckSurfaceReport(TakeReports());
  stats_ = HarnessStats{};
  // The same starting count that Apply sets after a click on IDC_INICIALIZAR, so both ways of
  // resetting get the same drift bound.
  stats_.turnsSinceReset = 3;
  if (!fault.empty()) return "first frame: " + fault;
  // Empty only until the first frame has been stored, which the constructor's call does; later
  // restarts compare with that picture and never replace it.
  if (resetSquare_.empty()) {
    CopySquare(resetSquare_);
  } else {
    CopySquare(square_);
    if (square_ != resetSquare_)
      return "a restarted viewer's first frame differs from the first ever";
  }
  return {};
}

ViewerHarness::~ViewerHarness() = default;

WindowImage ViewerHarness::window() const {
  // Skips the guard rows above and the guard columns to the left: 8 * 616 + 8 = 4936 pixels into
  // storage_. The cast lets a const method hand out a writable image.
  uint32_t* client = const_cast<uint32_t*>(storage_.data()) + kGuard * kStorageWidth + kGuard;
  return WindowImage{client, kClientWidth, kClientHeight, kStorageWidth};
}

// Packs the square into rows of kFrameSize without gaps, so that squares from images of different
// widths can be compared directly: the stride is 616 in storage_ and 600 in freshWindow_.
void ViewerHarness::CopySquareFrom(const uint32_t* client, int stride, std::vector<uint32_t>& out) {
  out.resize(size_t{kFrameSize} * kFrameSize);
  for (int y = 0; y < kFrameSize; ++y) {
    const uint32_t* row = client + size_t(kFrameTop + y) * stride + kFrameLeft;
    std::copy(row, row + kFrameSize, out.begin() + size_t(y) * kFrameSize);
  }
}

void ViewerHarness::CopySquare(std::vector<uint32_t>& out) const {
  CopySquareFrom(storage_.data() + size_t(kGuard) * kStorageWidth + kGuard, kStorageWidth, out);
}

std::string ViewerHarness::Apply(const Event& event, bool checkPixels) {
  Viewer& viewer = *viewer_;
  // Without pixel checks the event's frame never reaches storage_, which then still shows the last
  // frame drawn through surface_.
  DrawingSurface& surface = checkPixels ? static_cast<DrawingSurface&>(*surface_) : *fastSurface_;
  if (const auto* scroll = std::get_if<ScrollEvent>(&event)) {
    OnVScroll(viewer, *bars_, surface, scroll->code, scroll->pos, scroll->bar);
    // Counts by message and not by effect, so a message that leaves the pose alone merely loosens
    // the bound. Bars without a plane are left out.
    if (scroll->bar && PlaneOfBar(*scroll->bar) &&
        (scroll->code == kScrollLineUp || scroll->code == kScrollLineDown ||
         scroll->code == kScrollThumbPosition || scroll->code == kScrollThumbTrack)) {
      ++stats_.turnsSinceReset;
    }
  } else if (const auto* click = std::get_if<ClickEvent>(&event)) {
    const int row = RowOfButton(click->id);
    // Returns before the event is counted or checked, as no handler ran and no frame was drawn.
    if (row < 0) return "click " + std::to_string(click->id) + " names no button of the viewer";
    kButtons[row].handler(viewer, *bars_, surface);
    // Must be set before Check runs, because CheckPose derives its bound from this count.
    if (click->id == IDC_INICIALIZAR) stats_.turnsSinceReset = 3;
  } else {
    RenderFrame(viewer, surface);
  }
  ++stats_.events;
  std::string fault = Check(event, checkPixels);
  if (!fault.empty()) {
    fault = "after event " + std::to_string(stats_.events) + " (" + replay::FormatEvent(event) +
            "): " + fault;
  }
  return fault;
}

std::string ViewerHarness::Check(const Event& event, bool checkPixels) {
  // The event's report has to be taken before CheckDrawnTwice paints again, or the two frames
  // would be counted together.
  const SurfaceReport report = TakeReports();
  std::string fault = CheckSurfaceReport(report);
  // State, pose and section are examined as the handler left them, before the repaint can touch
  // the viewer.
  if (fault.empty()) fault = CheckState();
  if (fault.empty()) fault = CheckPose();
  if (fault.empty()) fault = CheckSection();
  if (fault.empty() && checkPixels) fault = CheckPixels();
  if (fault.empty()) fault = CheckDrawnTwice(report.drawing, checkPixels);
  const auto* click = std::get_if<ClickEvent>(&event);
  // Comes last and still sees the event's own frame in the window, since the repaint does not
  // write to storage_.
  if (fault.empty() && click != nullptr && click->id == IDC_INICIALIZAR) {
    fault = CompareWithReset(checkPixels);
  }
  return fault;
}

// Both surfaces' reports as one: exactly one of them drew the event's frame.
SurfaceReport ViewerHarness::TakeReports() {
  SurfaceReport report = surface_->TakeReport();
  const SurfaceReport fast = fastSurface_->TakeReport();
  report.frames += fast.frames;
  report.lines += fast.lines;
  if (fast.farthestLineEnd > report.farthestLineEnd) report.farthestLineEnd = fast.farthestLineEnd;
  if (report.fault.empty()) report.fault = fast.fault;
  return report;
}

std::string ViewerHarness::CheckSurfaceReport(const SurfaceReport& report) {
  // Repaints pass through here too, so an event that passes its checks adds two frames to the
  // figures.
  stats_.frames += report.frames;
  if (!report.fault.empty()) return report.fault;
  // Zero is a fault as well: each event has to draw its frame once, even when it changes nothing.
  if (report.frames != 1) return std::to_string(report.frames) + " frames drawn instead of one";
  // The maximum is updated before the bound is tested, so the figures also show the value that
  // broke it.
  if (report.farthestLineEnd > stats_.farthestLineEnd)
    stats_.farthestLineEnd = report.farthestLineEnd;
  if (report.farthestLineEnd > kLineEndBound) {
    return Format("a line end lies %.3f pixels from the centre", report.farthestLineEnd);
  }
  return {};
}

std::string ViewerHarness::CheckState() const {
  if (!bars_->fault.empty()) return bars_->fault;
  const ViewState& view = viewer_->view;
  if (view.showSection > 1 || view.showProjection > 1) return "a display switch is neither 0 nor 1";
  for (int row = 0; row < kBarCount; ++row) {
    const BarRow& facts = kBars[row];
    const int id = facts.id;
    const Bars::Bar& bar = (*bars_)[row];
    if (bar.minimum != facts.minimum || bar.maximum != facts.maximum) {
      return "bar " + std::to_string(id) + " lost its range";
    }
    // A handler has to update both the view and the scroll bar; changing just one of them is
    // caught here.
    const int32_t state = PositionInView(view, facts);
    if (bar.position != state) {
      return "bar " + std::to_string(id) + " shows " + std::to_string(bar.position) +
             " but the state holds " + std::to_string(state);
    }
  }
  return {};
}

std::string ViewerHarness::CheckPose() {
  const Polytope& polytope = viewer_->polytope;
  // The four extrusions give the vertex, edge and face counts 2, 1, 0, then 4, 4, 1, then 8, 12,
  // 6, and finally 16, 32, 24. Turning the model must not alter them, and the loop below relies on
  // the vertex count.
  if (polytope.vertexCount != 16 || polytope.edgeCount != 32 || polytope.faceCount != 24) {
    return "the model's table counts changed";
  }
  const double bound = DriftBound(stats_.turnsSinceReset);
  for (int32_t i = 0; i < polytope.vertexCount; ++i) {
    const Point4& v = polytope.vertices[i];
    // A rotation about the origin preserves this length. A corner with coordinates of size 200
    // lies sqrt(4 * 40000) = 400 away.
    const double radius = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    // Has to precede the drift test: with a NaN radius the comparison drift > bound is false, and
    // the vertex would pass.
    if (!std::isfinite(radius)) return "vertex " + std::to_string(i) + " is not finite";
    const double drift = std::fabs(radius - 400.0);
    if (drift > stats_.largestDrift) stats_.largestDrift = drift;
    if (drift > bound) {
      return Format("a vertex lies %.17g from the origin, beyond 400 +- %.3g", radius, bound);
    }
  }
  return {};
}

std::string ViewerHarness::CheckSection() {
  if (viewer_->view.showSection == 0) return {};  // not computed in this frame
  const Polytope& polytope = viewer_->polytope;
  const SectionResult& section = viewer_->section;
  // lastEntry is an index, so -1 stands for an empty list and gives zero entries.
  const int32_t entries = section.lastEntry + 1;
  const int32_t points = section.pointCount;
  // Both counts are checked against their lists before the loop below uses them to index the
  // entries.
  if (points < 0 || points > polytope.edgeCount || points > kTableCapacity) {
    return "section point count " + std::to_string(points) + " outside its list";
  }
  if (entries < 0 || entries > kEntryCapacity) {
    return "section entry count " + std::to_string(entries) + " outside its list";
  }
  if (entries > stats_.largestEntryCount) stats_.largestEntryCount = entries;
  if (points > stats_.largestPointCount) stats_.largestPointCount = points;
  // Every edge of the hypercube bounds three faces.
  if (entries != 3 * points) {
    return std::to_string(entries) + " entries for " + std::to_string(points) + " points";
  }
  for (int32_t m = 0; m < entries; ++m) {
    const int32_t face = section.faceOfEntry[m];
    const int32_t point = section.pointOfEntry[m];
    if (face < 0 || face >= polytope.faceCount || point < 0 || point >= points) {
      return "entry " + std::to_string(m) + " names face " + std::to_string(face) + ", point " +
             std::to_string(point);
    }
    if (m > 0) {
      const int32_t previousFace = section.faceOfEntry[m - 1];
      // The order is strict, so a repeated pair is a fault too: after face 5, point 2 may come (5,
      // 3) or (6, 0), but not (5, 2) again.
      if (face < previousFace || (face == previousFace && point <= section.pointOfEntry[m - 1])) {
        return "entries not sorted by face and point at " + std::to_string(m);
      }
    }
  }
  return {};
}

// Row by row against the first background: whole rows above and below the
// square, the two stretches beside it on the rows it covers.
bool ViewerHarness::OutsideSquareUntouched(std::string& where) const {
  // Compares a whole stretch first and searches for the pixel only after a mismatch. The place is
  // given in client coordinates, so a guard pixel at storage column 3 is named as x = -5.
  const auto differs = [&](int y, int from, int to) {
    const size_t start = size_t(y) * kStorageWidth + from;
    if (std::equal(storage_.begin() + start, storage_.begin() + start + (to - from),
                   background_.begin() + start)) {
      return false;
    }
    for (int x = from; x < to; ++x) {
      if (storage_[size_t(y) * kStorageWidth + x] != background_[size_t(y) * kStorageWidth + x]) {
        where = "(" + std::to_string(x - kGuard) + ", " + std::to_string(y - kGuard) + ")";
        break;
      }
    }
    return true;
  };
  const int squareLeft = kGuard + kFrameLeft;
  const int squareTop = kGuard + kFrameTop;
  for (int y = 0; y < kStorageHeight; ++y) {
    if (y < squareTop || y >= squareTop + kFrameSize) {
      if (differs(y, 0, kStorageWidth)) return false;
    } else if (differs(y, 0, squareLeft) || differs(y, squareLeft + kFrameSize, kStorageWidth)) {
      return false;
    }
  }
  return true;
}

std::string ViewerHarness::CheckPixels() {
  std::string where;
  if (!OutsideSquareUntouched(where))
    return "window pixel " + where + " outside the square changed";
  // The canvas's spare columns and rows, 400 and 401, are never drawn.
  const uint32_t* canvas = canvas_->canvas();
  // The bottom right pixel lies in both a spare row and a spare column, so it serves as the
  // reference for all the others.
  const uint32_t blank = canvas[size_t(kCanvasSize - 1) * kCanvasSize + kCanvasSize - 1];
  for (int i = 0; i < kCanvasSize; ++i) {
    for (int spare = kFrameSize; spare < kCanvasSize; ++spare) {
      if (canvas[size_t(i) * kCanvasSize + spare] != blank ||
          canvas[size_t(spare) * kCanvasSize + i] != blank) {
        return "the canvas's spare row or column " + std::to_string(spare) + " was drawn";
      }
    }
  }
  const uint32_t white = PackRgb(kWhite);
  const uint32_t* square =
      storage_.data() + size_t(kGuard + kFrameTop) * kStorageWidth + kGuard + kFrameLeft;
  const size_t last = size_t(kFrameSize - 1);
  // The square is read inside the window image, so going down a row means adding kStorageWidth and
  // not kFrameSize. The four corners show that the copy reached both ends of its first and last
  // rows.
  if (square[0] != white || square[last] != white || square[last * kStorageWidth] != white ||
      square[last * kStorageWidth + last] != white) {
    return "a corner of the square's border is not white";
  }
  return {};
}

// A repaint of an unchanged state: the same calls, the same pixels, and the
// model left as it was. With pixels the repaint goes to a new canvas and a
// window of its own, so that a frame which depends on what its canvas held
// before would show too.
std::string ViewerHarness::CheckDrawnTwice(uint64_t drawing, bool checkPixels) {
  // A full copy, since RenderFrame works on the viewer itself and could change the vertices that
  // are compared afterwards.
  const Polytope before = viewer_->polytope;
  SurfaceReport again;
  if (checkPixels) {
    SoftwareCanvas fresh(
        WindowImage{freshWindow_.data(), kClientWidth, kClientHeight, kClientWidth});
    CheckingSurface checked(fresh);
    RenderFrame(*viewer_, checked);
    again = checked.TakeReport();
  } else {
    RenderFrame(*viewer_, *fastSurface_);
    again = TakeReports();
  }
  std::string fault = CheckSurfaceReport(again);
  if (!fault.empty()) return "drawing again: " + fault;
  // The comparison is bit for bit, so even a rounding change in the last place counts as movement.
  for (int32_t i = 0; i < before.vertexCount; ++i) {
    if (!SamePoint(before.vertices[i], viewer_->polytope.vertices[i])) {
      return "drawing a frame moved vertex " + std::to_string(i);
    }
  }
  if (again.drawing != drawing) return "the same state drawn twice makes different calls";
  if (checkPixels) {
    // square_ receives the event's frame from storage_, and again_ the repaint from the separate
    // window.
    CopySquare(square_);
    CopySquareFrom(freshWindow_.data(), kClientWidth, again_);
    if (again_ == square_) return {};
    for (size_t i = 0; i < again_.size(); ++i) {
      if (again_[i] != square_[i]) {
        // Turns the index in the packed square back into column and row: with rows of 400 pixels,
        // index 805 is (5, 2).
        return "the same state drawn twice differs at (" + std::to_string(i % kFrameSize) + ", " +
               std::to_string(i / kFrameSize) + ")";
      }
    }
  }
  return {};
}

// Expects the viewer to have just been reset, since any turn or changed switch since then counts
// as a difference.
std::string ViewerHarness::CompareWithReset(bool checkPixels) const {
  const Viewer& now = *viewer_;
  const Viewer& fresh = *reset_;
  if (now.view.showSection != fresh.view.showSection ||
      now.view.showProjection != fresh.view.showProjection ||
      now.view.cutOffset != fresh.view.cutOffset) {
    return "reset: switches or cut offset differ from a fresh reset";
  }
  for (int i = 0; i < kPlaneCount; ++i) {
    if (now.view.rotationPos[i] != fresh.view.rotationPos[i])
      return "reset: a rotation position differs";
  }
  if (now.polytope.vertexCount != fresh.polytope.vertexCount) return "reset: vertex count differs";
  for (int32_t i = 0; i < fresh.polytope.vertexCount; ++i) {
    if (!SamePoint(now.polytope.vertices[i], fresh.polytope.vertices[i])) {
      return "reset: vertex " + std::to_string(i) + " differs from a fresh reset";
    }
  }
  // Compared by bits, so a factor that is off by a single rounding step is noticed.
  if (std::bit_cast<uint64_t>(now.rotations.degreeFactor) !=
      std::bit_cast<uint64_t>(fresh.rotations.degreeFactor)) {
    return "reset: degree factor differs";
  }
  // The reference viewer has no scroll bars of its own to compare with. The view has just been
  // matched with it, so bars that agree with the view also agree with a fresh reset.
  std::string fault = CheckState();
  if (!fault.empty()) return "reset: " + fault;
  // Only meaningful when the last event was drawn with pixels; otherwise storage_ holds an older
  // frame.
  if (checkPixels) {
    // A local buffer, because this method is const and cannot fill the scratch member square_.
    std::vector<uint32_t> square;
    CopySquare(square);
    if (square != resetSquare_) return "reset: the frame differs from the first frame";
  }
  return {};
}
