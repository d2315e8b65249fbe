// Cuts every edge with the space T = c and groups the cut points by face.
#include "geometry/section.h"

#include "geometry/precondition.h"
#include "geometry/projection.h"

// Finds where the edges meet the cutting space, then lists the points face by face, and projects
// them last. The link between the two passes is edgeOfPoint, which remembers the edge each point
// came from so that it can be matched against the edges of a face.
void PointDifference(const Point4& a, const Point4& b, Point4& out) {
  const Point4 left = a;
  const Point4 right = b;
  for (int axis = 0; axis < 4; ++axis) out[axis] = left[axis] - right[axis];
}

namespace {

bool FaceHasEdge(const int32_t (&faceEdges)[4], int32_t edge) {
  return faceEdges[0] == edge || faceEdges[1] == edge || faceEdges[2] == edge ||
         faceEdges[3] == edge;
}

}  // namespace

void ComputeSection(const Polytope& polytope, int32_t cutOffset, SectionResult& section) {
  // A point per edge at most, and four entries per face.
  HYPERCUBE_REQUIRE(polytope.edgeCount >= 0 && polytope.edgeCount <= kTableCapacity &&
                        polytope.faceCount >= 0 && polytope.faceCount <= kTableCapacity,
                    "the polytope's counts lie outside its tables");
  int32_t edgeOfPoint[kTableCapacity];
  int32_t n = 0;
  const double c = static_cast<double>(cutOffset);

  for (int32_t j = 0; j < polytope.edgeCount; ++j) {
    const Point4& s = polytope.vertices[polytope.edges[j].start];
    const Point4& e = polytope.vertices[polytope.edges[j].end];
    Point4 d;
    PointDifference(e, s, d);
    if (d[kT] == 0.0) continue;  // parallel to the cutting space
    // With s at T = -200, e at T = 200 and c = 100, beta is 300 / 400 = 0.75.
    const double beta = (c - s[kT]) / d[kT];
    // Both ends count, so a cut through a vertex stores a coinciding point for each non-parallel
    // edge that meets there.
    if (beta < 0.0 || beta > 1.0) continue;
    Point4& point = section.points[n];
    for (int axis = 0; axis < 4; ++axis) point[axis] = beta * d[axis] + s[axis];
    edgeOfPoint[n] = j;
    ++n;
  }

  int32_t m = 0;
  // Faces form the outer loop, so the entries of one face are contiguous.
  for (int32_t f = 0; f < polytope.faceCount; ++f) {
    for (int32_t k = 0; k < n; ++k) {
      if (FaceHasEdge(polytope.faceEdges[f], edgeOfPoint[k])) {
        section.faceOfEntry[m] = f;
        section.pointOfEntry[m] = k;
        ++m;
      }
    }
  }
  section.lastEntry = m - 1;
  section.pointCount = n;

  for (int32_t k = 0; k < n; ++k) ProjectAlongT(section.points[k], section.points[k]);
}
