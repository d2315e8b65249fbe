// The central projections along T and along X, including their exact bits.
#include "geometry/projection.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the two central projections, which scale a point by 400 / (800 - c), where c is its T or
// its X, and set that coordinate to 400. The tables and worked examples check values, while the
// later tests compare whole points bit for bit. Two properties matter there: a projected point
// goes through the same projection again unchanged, and the output may be the input itself. When
// both are used, T comes first and X then works on its result.
struct ProjectionCase {
  const char* name;
  Point4 in;
  Point4 expected;  // T of the expected point is the value it must keep
};

class ProjectAlongTCase : public ::testing::TestWithParam<ProjectionCase> {};

// The output starts at zero, so the expected T of 400 has to be written by the call. The scale is
// 0.5 at T = 0, 1/3 at T = -400 and 1 at T = 400.
TEST_P(ProjectAlongTCase, GivesTheImage) {
  Point4 out{};
  ProjectAlongT(GetParam().in, out);
  for (int axis = 0; axis < 4; ++axis) EXPECT_DOUBLE_EQ(out[axis], GetParam().expected[axis]);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ProjectAlongTCase,
    ::testing::Values(ProjectionCase{"HalvedAtTZero", {{0, 100, -100, 200}}, {{400, 50, -50, 100}}},
                      ProjectionCase{"ThirdAtMinus400", {{-400, 300, 0, 0}}, {{400, 100, 0, 0}}},
                      ProjectionCase{"KeptInTheImageSpace", {{400, 7, -8, 9}}, {{400, 7, -8, 9}}},
                      ProjectionCase{
                          "FirstVertex", {{-200, -200, -200, -200}}, {{400, -80, -80, -80}}}),
    [](const auto& info) { return info.param.name; });

TEST(ProjectAlongX, ScalesYAndZAndLeavesT) {
  Point4 out{{-1, -1, -1, -1}};
  // X = 200 gives the scale 400 / 600, so 90 becomes 60 and -30 becomes -20.
  ProjectAlongX(Point4{{400, 200, 90, -30}}, out);
  EXPECT_EQ(out[kT], -1.0);  // a separate output keeps its own T
  EXPECT_EQ(out[kX], 400.0);
  EXPECT_DOUBLE_EQ(out[kY], 60.0);
  EXPECT_DOUBLE_EQ(out[kZ], -20.0);
}

TEST(Projections, VerticesThroughBothProjections) {
  Point4 first{{-200, -200, -200, -200}};
  ProjectAlongT(first, first);
  // X is already -80 here, so the second scale is 400 / 880 and Y goes from -80 to about -36.36.
  ProjectAlongX(first, first);
  EXPECT_EQ(first[kT], 400.0);
  EXPECT_EQ(first[kX], 400.0);
  EXPECT_DOUBLE_EQ(first[kY], -36.36363636363637);
  EXPECT_DOUBLE_EQ(first[kZ], -36.36363636363637);

  Point4 last{{200, 200, 200, 200}};
  ProjectAlongT(last, last);
  // The scale at T = 200 is 2/3. The next call sees X = 133.33 and scales by about 0.6, which
  // would give 80 without rounding.
  EXPECT_DOUBLE_EQ(last[kY], 133.33333333333334);
  ProjectAlongX(last, last);
  // One unit in the last place below 80, as double rounding makes it.
  EXPECT_EQ(last[kY], 79.99999999999999);
  EXPECT_EQ(last[kZ], 79.99999999999999);
  // The small difference matters to code that cuts off the fraction: this value becomes 79, where
  // an exact 80 would stay 80.
  EXPECT_LT(last[kY], 80.0);
}

// After one call the projected coordinate is exactly 400, so the second scale is exactly 1 and
// multiplying by it changes no bit. Comparing memory also tells 0.0 from -0.0, which a comparison
// with == does not.
TEST(Projections, SecondCallLeavesEveryBitUnchanged) {
  const Point4 samples[] = {{{-200, -200, -200, -200}},
                            {{200, 200, 200, 200}},
                            {{13.7, -322.1, 101.25, 57.5}},
                            {{-399.9, 0.1, -0.3, 123.456}}};
  for (const Point4& sample : samples) {
    Point4 once = sample;
    ProjectAlongT(once, once);
    Point4 twice = once;
    ProjectAlongT(twice, twice);
    EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
    ProjectAlongX(once, once);
    twice = once;
    ProjectAlongX(twice, twice);
    EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
  }
}

TEST(Projections, InPlaceEqualsSeparateOutput) {
  const Point4 sample{{-123.25, 211.5, -87.125, 64.0}};
  Point4 inPlace = sample;
  Point4 separate{};
  ProjectAlongT(inPlace, inPlace);
  ProjectAlongT(sample, separate);
  EXPECT_EQ(std::memcmp(&inPlace, &separate, sizeof inPlace), 0);

  Point4 xInPlace = sample;
  // This output starts as a copy because ProjectAlongX leaves T alone. From a zeroed point, T
  // would differ and the comparison would fail.
  Point4 xSeparate = sample;
  ProjectAlongX(xInPlace, xInPlace);
  ProjectAlongX(sample, xSeparate);
  EXPECT_EQ(std::memcmp(&xInPlace, &xSeparate, sizeof xInPlace), 0);
}

}  // namespace
