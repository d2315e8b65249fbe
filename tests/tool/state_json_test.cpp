// The state JSON: its members, the section as ComputeSection leaves it, and
// doubles that read back to the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "geometry/section.h"
#include "tools/replay/replay.h"
#include "viewer/control_ids.h"
#include "viewer/controls.h"

namespace {

using nlohmann::json;
using replay::ScrollEvent;
using replay::Session;

// Parses the JSON that StateToJson writes for a session and compares it with the viewer's records
// and with a section computed afresh. The tests bring a session to a state by events, or by
// writing its vertices directly, then check the member names and their order, the vertices, and
// the section's points and entries. Doubles are compared through their bit patterns, since ==
// would take -0.0 for 0.0.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

void ExpectSamePoint(const json& row, const Point4& p, const std::string& where) {
  // Shape is checked before any element is read. A failure here leaves the helper alone, so the
  // calling test goes on to the next point.
  ASSERT_TRUE(row.is_array()) << where;
  ASSERT_EQ(row.size(), 4u) << where;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Bits(row[i].get<double>()), Bits(p[i])) << where << " component " << i;
  }
}

TEST(StateJson, HoldsTheViewStateByName) {
  Session session;
  // The scroll on the cut bar also switches the section on, which is why showSection is 1 below
  // although no button was clicked. One line up moves the cut from 0 to -5.
  session.Apply(std::vector<replay::Event>{ScrollEvent{IDC_ROT_ZT, kScrollThumbTrack, 30},
                                           ScrollEvent{IDC_TRS, kScrollLineUp, 0}});
  const json state = json::parse(replay::StateToJson(session.viewer()));
  EXPECT_EQ(state["showProjection"], 1);
  EXPECT_EQ(state["showSection"], 1);
  EXPECT_EQ(state["cutOffset"], -5);
  EXPECT_EQ(state["rotationPos"],
            json({{"YZ", 346}, {"XZ", 68}, {"XY", 32}, {"ZT", 30}, {"YT", 0}, {"XT", 0}}));
  const std::vector<std::string> keys = {"showProjection", "showSection", "rotationPos",
                                         "cutOffset",      "vertices",    "verticesByAxis",
                                         "section"};
  std::vector<std::string> written;
  // The plain json type sorts its keys, so the order in which members were written can be seen
  // only through ordered_json.
  const nlohmann::ordered_json ordered =
      nlohmann::ordered_json::parse(replay::StateToJson(session.viewer()));
  for (const auto& item : ordered.items()) written.push_back(item.key());
  EXPECT_EQ(written, keys);
}

TEST(StateJson, VerticesInStorageOrderToTheBit) {
  Session session;
  session.Apply(ScrollEvent{IDC_ROT_XT, kScrollThumbTrack, 17});
  const Polytope& polytope = session.viewer().polytope;
  const json state = json::parse(replay::StateToJson(session.viewer()));
  ASSERT_EQ(state["vertices"].size(), 16u);
  for (int i = 0; i < polytope.vertexCount; ++i) {
    ExpectSamePoint(state["vertices"][i], polytope.vertices[i], "vertex " + std::to_string(i));
  }
}

// After a frame the viewer's own section points are also projected along X;
// the JSON gives them as ComputeSection leaves them, projected along T only.
TEST(StateJson, SectionAsComputeSectionLeavesIt) {
  // The cut is already at 0; the event is there to switch the section on and draw a frame, after
  // which the viewer's own section points are no longer the ones to compare with.
  Session session;
  session.Apply(ScrollEvent{IDC_TRS, kScrollThumbTrack, 0});  // section on, c = 0
  const json state = json::parse(replay::StateToJson(session.viewer()));

  SectionResult expected{};
  // Computed from the same vertices at the same offset into a result of its own, so the viewer's
  // section is not touched.
  ComputeSection(session.viewer().polytope, 0, expected);
  const json& points = state["section"]["points"];
  ASSERT_EQ(points.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    ExpectSamePoint(points[k], expected.points[k], "point " + std::to_string(k));
    EXPECT_EQ(points[k][0], 400.0);
  }
  // Twelve different first numbers appear twice each, and each of the second numbers 0 to 7 three
  // times: the pairs join eight points by twelve edges, as in a cube. [0,0] and [0,1], for
  // example, join points 0 and 1.
  const json entries = json::parse(
      "[[0,0],[0,1],[1,0],[1,2],[4,1],[4,3],[5,2],[5,3],[6,0],[6,4],[9,1],[9,5],"
      "[14,2],[14,6],[17,3],[17,7],[18,4],[18,5],[19,4],[19,6],[22,5],[22,7],[23,6],[23,7]]");
  EXPECT_EQ(state["section"]["entries"], entries);
}

TEST(StateJson, SectionIsComputedWhileTheSwitchIsOff) {
  Session session;
  // Guards the premise: if the opening state had the section on, the counts below would prove
  // nothing about the switch.
  ASSERT_EQ(session.viewer().view.showSection, 0);
  const json state = json::parse(replay::StateToJson(session.viewer()));
  EXPECT_EQ(state["showSection"], 0);
  EXPECT_EQ(state["section"]["points"].size(), 8u);
  EXPECT_EQ(state["section"]["entries"].size(), 24u);
}

TEST(StateJson, ACutBeyondTheHypercubeHasEmptyLists) {
  Session session;
  session.Apply(ScrollEvent{IDC_TRS, kScrollThumbTrack, kCutLimit});
  const json state = json::parse(replay::StateToJson(session.viewer()));
  // An empty list must be written as []; a null or a missing member would not compare equal to
  // json::array().
  EXPECT_EQ(state["section"]["points"], json::array());
  EXPECT_EQ(state["section"]["entries"], json::array());
}

// Values whose shortest text is long, tiny, huge or signed zero must all come
// back to the same bits.
TEST(StateJson, DoublesReadBackToTheSameBits) {
  // The 14 values fill 48 places, three components of 16 vertices. As 14 is not a multiple of 3,
  // each value comes round in X, Y and Z: 0.1 is written at n = 0, 14 and 28, which are X, Z and
  // Y.
  const double values[] = {0.1,
                           1.0 / 3.0,
                           -2.0 / 3.0,
                           -0.0,
                           0.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           79.99999999999999,
                           std::nextafter(200.0, 0.0),
                           std::nextafter(-200.0, 0.0),
                           123456789.12345679,
                           1e-300};
  Session session;
  // The vertices are changed in place and no event follows, so the JSON must be taken from the
  // polytope as it stands, not from the last frame.
  Polytope& polytope = session.viewer().polytope;
  int n = 0;
  for (int i = 0; i < polytope.vertexCount; ++i) {
    // T stays as it is, so that the section stays a section.
    for (int c = kX; c <= kZ; ++c) polytope.vertices[i][c] = values[n++ % std::size(values)];
  }
  const json state = json::parse(replay::StateToJson(session.viewer()));
  for (int i = 0; i < polytope.vertexCount; ++i) {
    ExpectSamePoint(state["vertices"][i], polytope.vertices[i], "vertex " + std::to_string(i));
  }
}

}  // namespace
