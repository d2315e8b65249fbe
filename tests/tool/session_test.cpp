// The replay session: it starts where the opened dialog starts, and each
// event does what the dialog's handler does, ending in a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "tools/replay/replay.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"
#include "viewer/frame.h"

namespace {

using replay::ClickEvent;
using replay::Event;
using replay::Image;
using replay::PaintEvent;
using replay::ScrollEvent;
using replay::Session;

// Checks a Session against the viewer's own handlers by running both on separate records. A Direct
// holds its own viewer, bars, pixels and canvas; the parameterized test applies a row's events to
// a Session, runs the row's handler calls on a Direct, then compares view, vertices, bar positions
// and frame. The other tests pin the opening state, the square cut out of the client area, and the
// drawing that follows an event. Vertices are compared with memcmp over the first vertexCount
// entries, so a difference in the last bit or in the sign of a zero counts.
bool SameVertices(const Polytope& a, const Polytope& b) {
  return a.vertexCount == b.vertexCount &&
         std::memcmp(a.vertices, b.vertices, sizeof(Point4) * a.vertexCount) == 0;
}

// The same records driven by the core's handlers directly, for comparison.
struct Direct {
  // The canvas is built on the client's pixel buffer, and members are initialized in the order of
  // their declaration, so client has to stay declared above canvas.
  Direct()
      : client(replay::kClientWidth, replay::kClientHeight),
        canvas(WindowImage{client.pixels.data(), client.width, client.height, client.width}) {
    // The reset comes before the drawing, so that a fresh Direct already has a frame to compare
    // with that of a fresh Session.
    viewer::ResetView(*viewer, bars);
    viewer::RenderFrame(*viewer, canvas);
  }
  Image Frame() const {
    Image frame(kFrameSize, kFrameSize);
    // Frame pixel (0, 0) is client pixel (kFrameLeft, kFrameTop). The result is a copy, which
    // later drawing on the client does not change.
    for (int y = 0; y < kFrameSize; ++y) {
      for (int x = 0; x < kFrameSize; ++x)
        frame.At(x, y) = client.At(kFrameLeft + x, kFrameTop + y);
    }
    return frame;
  }
  std::unique_ptr<Viewer> viewer = std::make_unique<Viewer>();
  replay::RecordingScrollBars bars;
  Image client;
  SoftwareCanvas canvas;
};

TEST(Session, StartsAsTheOpenedDialog) {
  Session session;
  const Direct direct;
  const ViewState& view = session.viewer().view;
  EXPECT_EQ(view.showProjection, 1);
  EXPECT_EQ(view.showSection, 0);
  EXPECT_EQ(view.cutOffset, 0);
  // Index 0 belongs to the YZ plane and index 2 to XY, matching the bar positions 346 and 32 in
  // the next test.
  const int32_t expected[kPlaneCount] = {346, 68, 32, 0, 0, 0};
  for (int i = 0; i < kPlaneCount; ++i) EXPECT_EQ(view.rotationPos[i], expected[i]) << i;
  EXPECT_TRUE(SameVertices(session.viewer().polytope, direct.viewer->polytope));
  EXPECT_EQ(session.Frame(), direct.Frame());
}

TEST(Session, RecordsTheBarsTheResetSets) {
  Session session;
  const auto& bars = session.bars().bars();
  // One bar for the cut and six for the rotation planes. The at() calls below throw for an id that
  // the reset did not set.
  ASSERT_EQ(bars.size(), 7u);
  EXPECT_EQ(bars.at(IDC_TRS).minimum, -kCutLimit);
  EXPECT_EQ(bars.at(IDC_TRS).maximum, kCutLimit);
  EXPECT_EQ(bars.at(IDC_TRS).position, 0);
  EXPECT_EQ(bars.at(IDC_ROT_YZ).maximum, kRotationMax);
  EXPECT_EQ(bars.at(IDC_ROT_YZ).position, 346);
  EXPECT_EQ(bars.at(IDC_ROT_XY).position, 32);
}

TEST(Session, TheFrameIsTheSquareOfTheClientArea) {
  Session session;
  const Image frame = session.Frame();
  ASSERT_EQ(frame.width, kFrameSize);
  ASSERT_EQ(frame.height, kFrameSize);
  EXPECT_EQ(frame.At(0, 0), PackRgb(kWhite));
  EXPECT_EQ(frame.At(399, 399), PackRgb(kWhite));
  // One pixel in from the white corner the dark grey already shows, so the white outline is one
  // pixel wide there.
  EXPECT_EQ(frame.At(1, 1), PackRgb(kDarkGrey));
  EXPECT_EQ(session.client().At(kFrameLeft, kFrameTop), PackRgb(kWhite));
  EXPECT_EQ(session.client().At(kFrameLeft + 399, kFrameTop + 399), PackRgb(kWhite));
  // Just outside the square the dialog face is untouched.
  EXPECT_NE(session.client().At(kFrameLeft - 1, kFrameTop), PackRgb(kWhite));
  // With a side of 400 the last pixel inside is at offset 399, so offset 400 is the first one
  // outside.
  EXPECT_NE(session.client().At(kFrameLeft + 400, kFrameTop + 400), PackRgb(kWhite));
}

// Each event against the handler it stands for, on records of their own.
struct Case {
  const char* name;
  std::vector<Event> events;
  // A plain function pointer: the lambdas in the rows cannot capture anything and reach the
  // records through the argument alone.
  void (*handlers)(Direct&);

  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
  // raw bytes.
  friend void PrintTo(const Case& row, std::ostream* os) { *os << row.name; }
};

class SessionMatchesHandlers : public ::testing::TestWithParam<Case> {};

TEST_P(SessionMatchesHandlers, StateBarsAndFrame) {
  Session session;
  session.Apply(GetParam().events);
  Direct direct;
  GetParam().handlers(direct);

  const ViewState& a = session.viewer().view;
  const ViewState& b = direct.viewer->view;
  EXPECT_EQ(a.showProjection, b.showProjection);
  EXPECT_EQ(a.showSection, b.showSection);
  EXPECT_EQ(a.cutOffset, b.cutOffset);
  for (int i = 0; i < kPlaneCount; ++i) EXPECT_EQ(a.rotationPos[i], b.rotationPos[i]) << i;
  EXPECT_TRUE(SameVertices(session.viewer().polytope, direct.viewer->polytope));
  // Walks the bars the handlers set; at() throws if the session lacks one of them, which fails the
  // test.
  for (const auto& [id, bar] : direct.bars.bars()) {
    EXPECT_EQ(session.bars().bars().at(id).position, bar.position) << id;
  }
  EXPECT_EQ(session.Frame(), direct.Frame());
}

INSTANTIATE_TEST_SUITE_P(
    Events, SessionMatchesHandlers,
    ::testing::Values(
        Case{"CutArrowDown",
             {ScrollEvent{IDC_TRS, kScrollLineDown, 0}},
             [](Direct& d) {
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollLineDown, 0, IDC_TRS);
             }},
        Case{"CutThumb",
             {ScrollEvent{IDC_TRS, kScrollThumbTrack, -235}},
             [](Direct& d) {
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollThumbTrack, -235, IDC_TRS);
             }},
        Case{"RotationDrag",
             {ScrollEvent{IDC_ROT_XT, kScrollThumbTrack, 30},
              ScrollEvent{IDC_ROT_XT, kScrollThumbPosition, 30},
              ScrollEvent{IDC_ROT_XT, kScrollEnd, 0}},
             [](Direct& d) {
               // One call for each message, in the same order. The end message carries position 0
               // while the thumb was left at 30, so the row also covers how that 0 is treated.
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollThumbTrack, 30, IDC_ROT_XT);
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollThumbPosition, 30, IDC_ROT_XT);
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollEnd, 0, IDC_ROT_XT);
             }},
        Case{"ScrollFromNoControl",
             {ScrollEvent{std::nullopt, kScrollThumbTrack, 100}},
             [](Direct& d) {
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollThumbTrack, 100, std::nullopt);
             }},
        Case{"Proyeccion",
             {ClickEvent{IDC_PROYECCION}},
             [](Direct& d) { viewer::OnProyeccion(*d.viewer, d.canvas); }},
        Case{"Seccion",
             {ClickEvent{IDC_SECCION}},
             [](Direct& d) { viewer::OnSeccion(*d.viewer, d.canvas); }},
        Case{"Ambos",
             {ClickEvent{IDC_AMBOS}},
             [](Direct& d) { viewer::OnAmbos(*d.viewer, d.canvas); }},
        Case{"InicializarAfterGestures",
             {ScrollEvent{IDC_ROT_ZT, kScrollLineDown, 0},
              ScrollEvent{IDC_TRS, kScrollThumbTrack, 90}, ClickEvent{IDC_INICIALIZAR}},
             [](Direct& d) {
               // Both gestures must come before the reset, so that there is a turned plane and a
               // moved cut for it to undo.
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollLineDown, 0, IDC_ROT_ZT);
               viewer::OnVScroll(*d.viewer, d.bars, d.canvas, kScrollThumbTrack, 90, IDC_TRS);
               viewer::OnInicializar(*d.viewer, d.bars, d.canvas);
             }},
        Case{"Paint", {PaintEvent{}}, [](Direct& d) { viewer::RenderFrame(*d.viewer, d.canvas); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Session, EveryEventEndsInAFrame) {
  // Switch the projection off without a frame, then let an event that changes
  // nothing run: the square must lose its wireframe at once.
  for (const Event& event : std::vector<Event>{PaintEvent{}, ScrollEvent{9999, kScrollEnd, 0},
                                               ScrollEvent{IDC_ROT_YZ, kScrollPageUp, 0}}) {
    Session session;
    // Written straight into the view with no paint, so the client still holds the wireframe of the
    // opening frame. If Apply did not draw, that old wireframe would remain and differ from the
    // blank session's frame.
    session.viewer().view.showProjection = 0;
    session.Apply(event);
    Session blank;
    blank.viewer().view.showProjection = 0;
    blank.Paint();
    EXPECT_EQ(session.Frame(), blank.Frame()) << event.index();
  }
}

TEST(Session, RepeatedPaintsGiveIdenticalFrames) {
  Session session;
  session.Apply(ClickEvent{IDC_AMBOS});
  const Image first = session.Frame();
  session.Apply(std::vector<Event>{PaintEvent{}, PaintEvent{}});
  EXPECT_EQ(session.Frame(), first);
}

TEST(Session, UnturnedHypercubeCornersLandOnTheirPixels) {
  Session session;
  // Replaces the opening, already turned vertices. This goes round Apply, so the Paint below is
  // needed to bring them into the pixels.
  BuildHypercube(session.viewer().polytope);
  session.Paint();
  const Image frame = session.Frame();
  // Vertex (-200, -200, -200, -200) starts its edges, so its pixel is drawn.
  EXPECT_EQ(frame.At(163, 163), PackRgb(kWhite));
  // Vertex (200, 200, 200, 200) ends all four of its edges at (280, 280), the
  // end pixel being left out; the pixel before it on the diagonal edge along
  // T is drawn. A truncation at a wider precision would end the edge at 279.
  EXPECT_EQ(frame.At(279, 279), PackRgb(kWhite));
  // This pixel stays background only while no edge starts at that vertex, so it also pins the
  // direction in which the edges are drawn.
  EXPECT_EQ(frame.At(280, 280), PackRgb(kDarkGrey));
}

}  // namespace
