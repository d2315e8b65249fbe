// The checked preconditions of the model and the frame: in every build, a call
// that breaks one stops and names the file, the line, the condition and why
// it matters, and a call right at the limit runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "fakes.h"
#include "geometry/polytope.h"
#include "geometry/projection.h"
#include "geometry/section.h"
#include "viewer/frame.h"

namespace {

// The hypercube with its table counts changed after the build, projection on.
std::unique_ptr<Viewer> HypercubeViewer(int32_t vertexCount) {
  auto viewer = std::make_unique<Viewer>();
  BuildHypercube(viewer->polytope);
  viewer->polytope.vertexCount = vertexCount;
  viewer->view.showProjection = 1;
  return viewer;
}

// Nothing is checked after RenderFrame, because the callers expect it to stop inside. Only the
// count is out of step with the tables: the 32 edges still name vertices 0 to 15, so a failure can
// come only from the count.
void RenderWithVertices(int32_t vertexCount) {
  const std::unique_ptr<Viewer> viewer = HypercubeViewer(vertexCount);
  RecordingSurface surface;
  viewer::RenderFrame(*viewer, surface);
}

// The count stays at 16, so valid ends run from 0 to 15, and the tests pass 16 and -1, the nearest
// values on either side. Row 31 is the last of the hypercube's 32 edges, so a check that stopped
// early would miss it.
void RenderWithEdgeToVertex(int32_t end) {
  const std::unique_ptr<Viewer> viewer = HypercubeViewer(16);
  viewer->polytope.edges[31].end = end;
  RecordingSurface surface;
  viewer::RenderFrame(*viewer, surface);
}

// Sets the counts without filling rows, since the limit depends on the counts alone. An extrusion
// doubles the vertices, makes 2 * edges + vertices edges and 2 * faces + edges faces, and each
// result has to fit in 40 rows. The hypercube's 16, 32 and 24 would become 32, 80 and 72.
void ExtrudeCounts(PolytopeCounts counts) {
  auto polytope = std::make_unique<Polytope>();
  polytope->vertexCount = counts.vertices;
  polytope->edgeCount = counts.edges;
  polytope->faceCount = counts.faces;
  Extrude(*polytope, 0, 0, 0, 1);
}

// The hypercube is built first and its counts overwritten afterwards, because the build sets them
// itself. Callers push one count to 41 and leave the other at the hypercube's own 32 edges or 24
// faces, so each case tests one bound.
void SectionWithCounts(int32_t edges, int32_t faces) {
  auto polytope = std::make_unique<Polytope>();
  BuildHypercube(*polytope);
  polytope->edgeCount = edges;
  polytope->faceCount = faces;
  auto section = std::make_unique<SectionResult>();
  ComputeSection(*polytope, 0, *section);
}

// Only T decides whether this projection may run, so the other coordinates are plain filler. T has
// to be below 800. A NaN fails too, because the condition is written as a less-than, which is
// false for NaN.
void ProjectT(double t) {
  Point4 q{};
  ProjectAlongT(Point4{{t, 1, 2, 3}}, q);
}

void ProjectX(double x) {
  Point4 q{};
  ProjectAlongX(Point4{{0, x, 2, 3}}, q);
}

// The call is a plain function pointer, so a lambda in the table can't capture anything and has to
// carry its bad values in its own body.
struct BrokenCall {
  const char* name;
  void (*call)();
  const char* file;     // where the check is, as a pattern
  const char* message;  // why the condition matters, as the failed check prints it
};

// GoogleTest finds this overload through the type's namespace and prints the case name in place of
// the struct's raw bytes.
void PrintTo(const BrokenCall& c, std::ostream* os) { *os << c.name; }

class BrokenPrecondition : public ::testing::TestWithParam<BrokenCall> {};

TEST_P(BrokenPrecondition, StopsWithItsFileLineAndMessage) {
  // In this style the child process runs the test binary again from the start up to the death
  // test, instead of going on from a fork of the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string message = GetParam().message;
  // The call runs in the child process, and the pattern is searched for in what it writes to
  // stderr, so a directory in front of the file name does no harm. Both file and message go in as
  // regular expressions: dots in file names are escaped in the table, and a message with special
  // characters would need the same.
  EXPECT_DEATH(GetParam().call(), std::string(GetParam().file) +
                                      ":[0-9]+: precondition failed: .+ \\(" + message + "\\)");
}

// The report names the condition as it is written.
TEST(BrokenPreconditionReport, NamesTheCondition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Brackets and parentheses are escaped because this is a pattern. The closing space requires the
  // condition to end right after the cast, so a longer condition text would not match.
  EXPECT_DEATH(ProjectT(800.0), "precondition failed: p\\[kT\\] < static_cast<double>\\(e\\) ");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BrokenPrecondition,
    ::testing::Values(
        BrokenCall{"FrameOfOneVertexMoreThanTheScratchCopy",
                   [] { RenderWithVertices(kProjectedCapacity + 1); }, "viewer/frame\\.cpp",
                   "more vertices than the scratch copy holds"},
        BrokenCall{"FrameOfAsManyVerticesAsTheTables", [] { RenderWithVertices(kTableCapacity); },
                   "viewer/frame\\.cpp", "more vertices than the scratch copy holds"},
        BrokenCall{"FrameOfANegativeVertexCount", [] { RenderWithVertices(-1); },
                   "viewer/frame\\.cpp", "more vertices than the scratch copy holds"},
        BrokenCall{"FrameWithAnEdgePastTheVertices", [] { RenderWithEdgeToVertex(16); },
                   "viewer/frame\\.cpp", "an edge names no vertex"},
        BrokenCall{"FrameWithAnEdgeToANegativeVertex", [] { RenderWithEdgeToVertex(-1); },
                   "viewer/frame\\.cpp", "an edge names no vertex"},
        BrokenCall{"ExtrudingTheHypercubeOnceMore", [] { ExtrudeCounts(kHypercubeCounts); },
                   "geometry/polytope\\.cpp", "the extrusion would write past kTableCapacity"},
        BrokenCall{"ExtrudingOneVertexPastTheVertexTable",
                   [] {
                     // Gives 42 vertices but only 21 edges and no faces, so the vertex table alone
                     // overflows.
                     ExtrudeCounts({21, 0, 0});
                   },
                   "geometry/polytope\\.cpp", "the extrusion would write past kTableCapacity"},
        BrokenCall{"ExtrudingOneEdgePastTheEdgeTable",
                   [] {
                     // Gives 2 * 20 + 2 = 42 edges, while the 4 vertices and 20 faces still fit.
                     ExtrudeCounts({2, 20, 0});
                   },
                   "geometry/polytope\\.cpp", "the extrusion would write past kTableCapacity"},
        BrokenCall{"ExtrudingOneFacePastTheFaceTable",
                   [] {
                     // Gives 2 * 20 + 2 = 42 faces, while the 4 vertices and 6 edges still fit.
                     ExtrudeCounts({2, 2, 20});
                   },
                   "geometry/polytope\\.cpp", "the extrusion would write past kTableCapacity"},
        BrokenCall{"ExtrudingANegativeCount",
                   [] {
                     // Doubling gives -2, which lies below 40, so an upper bound alone would let
                     // this through.
                     ExtrudeCounts({-1, 0, 0});
                   },
                   "geometry/polytope\\.cpp", "the extrusion would write past kTableCapacity"},
        BrokenCall{"SectionOfOneEdgeMoreThanTheTable", [] { SectionWithCounts(41, 24); },
                   "geometry/section\\.cpp", "the polytope's counts lie outside its tables"},
        BrokenCall{"SectionOfOneFaceMoreThanTheTable", [] { SectionWithCounts(32, 41); },
                   "geometry/section\\.cpp", "the polytope's counts lie outside its tables"},
        BrokenCall{"ProjectingAlongTFromTheEye", [] { ProjectT(800.0); },
                   "geometry/projection\\.cpp", "the point lies at or behind the eye on T"},
        BrokenCall{"ProjectingAlongTFromBehindTheEye", [] { ProjectT(1e9); },
                   "geometry/projection\\.cpp", "the point lies at or behind the eye on T"},
        BrokenCall{"ProjectingAlongTANotANumber",
                   [] { ProjectT(std::numeric_limits<double>::quiet_NaN()); },
                   "geometry/projection\\.cpp", "the point lies at or behind the eye on T"},
        BrokenCall{"ProjectingAlongXFromTheEye", [] { ProjectX(800.0); },
                   "geometry/projection\\.cpp", "the point lies at or behind the eye on X"},
        BrokenCall{"ProjectingAlongXANotANumber",
                   [] { ProjectX(std::numeric_limits<double>::quiet_NaN()); },
                   "geometry/projection\\.cpp", "the point lies at or behind the eye on X"}),
    [](const auto& info) { return info.param.name; });

// Right at each limit the call runs and does its work, in every build.
TEST(PreconditionLimit, AFrameOfAsManyVerticesAsTheScratchCopyHoldsIsDrawn) {
  const std::unique_ptr<Viewer> viewer = HypercubeViewer(kProjectedCapacity);
  // Edge 0 now starts at the last vertex the scratch copy can hold, so the frame has to read that
  // slot and not merely accept the count.
  viewer->polytope.edges[0] = Edge{kProjectedCapacity - 1, 0};
  RecordingSurface surface;
  viewer::RenderFrame(*viewer, surface);
  // The edge was replaced, not added, so there is still one line for each of the hypercube's 32
  // edges.
  EXPECT_EQ(surface.lines.size(), 32u);
}

TEST(PreconditionLimit, AnExtrusionThatFillsEveryTableRuns) {
  auto polytope = std::make_unique<Polytope>();
  polytope->vertexCount = 20;  // 40 vertices after
  Extrude(*polytope, 0, 0, 0, 1);
  EXPECT_EQ(polytope->vertexCount, 40);
  // With no edges before, the 20 new ones each join an old vertex to its copy.
  EXPECT_EQ(polytope->edgeCount, 20);

  polytope->vertexCount = 2;  // 2 + 2 * 19 = 40 edges and 2 * 10 + 19 = 39 faces after
  polytope->edgeCount = 19;
  polytope->faceCount = 10;
  // The counts were set again by hand, so this call does not build on the 40 vertices of the first
  // one, which could not be doubled again.
  Extrude(*polytope, 0, 0, 0, 1);
  EXPECT_EQ(polytope->edgeCount, 40);
  EXPECT_EQ(polytope->faceCount, 39);
}

TEST(PreconditionLimit, ASectionOfFullTablesIsComputed) {
  auto polytope = std::make_unique<Polytope>();
  BuildHypercube(*polytope);
  polytope->edgeCount = kTableCapacity;  // the rows past 32 join vertex 0 to itself
  polytope->faceCount = kTableCapacity;
  auto section = std::make_unique<SectionResult>();
  ComputeSection(*polytope, 0, *section);
  // T = 0 crosses only the eight edges along T. The others keep one T over their whole length, as
  // do the added rows that join a vertex to itself, so they give no point.
  EXPECT_EQ(section->pointCount, 8);
}

TEST(PreconditionLimit, APointJustInFrontOfTheEyeIsProjected) {
  // This is the largest double below 800, about 1.1e-13 away, so the divisor is tiny but not zero.
  const double justBelow = std::nextafter(800.0, 0.0);
  Point4 q{};
  ProjectAlongT(Point4{{justBelow, 1, 0, 0}}, q);
  EXPECT_TRUE(std::isfinite(q[kX]));
  EXPECT_GT(q[kX], 1e12);  // the scale -400 / (T - 800) is huge
  ProjectAlongX(Point4{{0, justBelow, 1, 0}}, q);
  EXPECT_TRUE(std::isfinite(q[kY]));
}

}  // namespace
