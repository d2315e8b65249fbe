// The frame renderer. Each vertex is projected along T into a scratch copy;
// line ends are projected along X in place, which changes a point only the
// first time because the projection is exactly idempotent.
#include "viewer/frame.h"

#include "geometry/precondition.h"
#include "geometry/projection.h"

static_assert(kHypercubeCounts.vertices <= kProjectedCapacity,
              "the scratch copy holds every vertex of the hypercube");

// The cast drops the fraction, so -0.5 gives 199.5 and pixel 199, while -199.5 and -200.5 both
// land on 0. The sum must fit an int, since converting a larger double is undefined.
int PixelOf(double coordinate) {
  const double sum = coordinate + kPixelOffset;
  return static_cast<int>(sum);
}

namespace {

void DrawSegment(DrawingSurface& surface, Point4& from, Point4& to) {
  ProjectAlongX(from, from);
  ProjectAlongX(to, to);
  surface.DrawLine(PixelOf(from[kY]), PixelOf(from[kZ]), PixelOf(to[kY]), PixelOf(to[kZ]));
}

void DrawProjection(const Polytope& polytope, DrawingSurface& surface) {
  HYPERCUBE_REQUIRE(polytope.vertexCount >= 0 && polytope.vertexCount <= kProjectedCapacity,
                    "more vertices than the scratch copy holds");
  // Projecting into a copy keeps the polytope's own vertices four-dimensional; later turns and
  // CaptureState work from them.
  Point4 projected[kProjectedCapacity];
  for (int32_t i = 0; i < polytope.vertexCount; ++i) {
    ProjectAlongT(polytope.vertices[i], projected[i]);
  }
  for (int32_t k = 0; k < polytope.edgeCount; ++k) {
    const Edge& edge = polytope.edges[k];
    HYPERCUBE_REQUIRE(edge.start >= 0 && edge.start < polytope.vertexCount && edge.end >= 0 &&
                          edge.end < polytope.vertexCount,
                      "an edge names no vertex");
    DrawSegment(surface, projected[edge.start], projected[edge.end]);
  }
}

// Joins neighbouring entries of the same face; entries are grouped by face.
void DrawSection(SectionResult& section, DrawingSurface& surface) {
  // lastEntry is an index, not a count, so i + 1 stays within it and a value of 0 draws nothing.
  // With faces 0, 0, 1, 1 the entry pairs (0, 1) and (2, 3) are joined and (1, 2) is skipped.
  for (int32_t i = 0; i < section.lastEntry; ++i) {
    if (section.faceOfEntry[i] != section.faceOfEntry[i + 1]) continue;
    DrawSegment(surface, section.points[section.pointOfEntry[i]],
                section.points[section.pointOfEntry[i + 1]]);
  }
}

}  // namespace

void viewer::RenderFrame(Viewer& viewer, DrawingSurface& surface) {
  const DrawingSurface::Pen sectionPen = surface.CreatePen(kSectionColour);
  const DrawingSurface::Pen projectionPen = surface.CreatePen(kProjectionColour);
  surface.OpenWindowSurface();
  surface.CreateCanvas(kCanvasSize, kCanvasSize);

  surface.SelectPen(projectionPen);
  surface.SelectBackgroundBrush();
  // Covers the whole block copied below, so nothing an earlier frame left on the canvas shows
  // through.
  surface.DrawRectangle(0, 0, kFrameSize, kFrameSize);

  if (viewer.view.showProjection != 0) {
    surface.SelectPen(projectionPen);
    DrawProjection(viewer.polytope, surface);
  }
  // Drawn after the projection so that red lies over white where they cross. While the switch is
  // off, viewer.section is not brought up to date.
  if (viewer.view.showSection != 0) {
    ComputeSection(viewer.polytope, viewer.view.cutOffset, viewer.section);
    surface.SelectPen(sectionPen);
    DrawSection(viewer.section, surface);
  }

  surface.CopyToWindow(kFrameSize, kFrameSize, kFrameLeft, kFrameTop);
  surface.ReleaseCanvas();
  surface.ReleaseWindowSurface();
  // The pens go after the canvas, since a GDI pen must not be deleted while it is selected into a
  // device context.
  surface.DeletePen(projectionPen);
  surface.DeletePen(sectionPen);
}
