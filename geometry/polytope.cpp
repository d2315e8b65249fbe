// Builds the hypercube by extrusion and indexes the edges of every face.
#include "geometry/polytope.h"

#include "geometry/precondition.h"

void Extrude(Polytope& polytope, double dT, double dX, double dY, double dZ) {
  const int32_t v = polytope.vertexCount;
  const int32_t e = polytope.edgeCount;
  const int32_t f = polytope.faceCount;
  HYPERCUBE_REQUIRE(ExtrusionFits({v, e, f}), "the extrusion would write past kTableCapacity");
  const double d[4] = {dT, dX, dY, dZ};

  for (int32_t i = 0; i < v; ++i) {
    for (int axis = 0; axis < 4; ++axis) {
      polytope.vertices[v + i][axis] = polytope.vertices[i][axis] + d[axis];
    }
    polytope.edges[e + i] = Edge{i, v + i};
  }
  polytope.vertexCount = 2 * v;

  for (int32_t k = 0; k < e; ++k) {
    const Edge old = polytope.edges[k];
    polytope.edges[e + v + k] = Edge{old.start + v, old.end + v};
    int32_t* side = polytope.faceVertices[f + k];
    side[0] = old.start;
    side[1] = old.end;
    side[2] = old.end + v;
    side[3] = old.start + v;
  }
  polytope.edgeCount = 2 * e + v;

  for (int32_t m = 0; m < f; ++m) {
    for (int corner = 0; corner < 4; ++corner) {
      polytope.faceVertices[f + e + m][corner] = polytope.faceVertices[m][corner] + v;
    }
  }
  polytope.faceCount = 2 * f + e;
}

namespace {

bool IsEdge(const Edge& edge, int32_t from, int32_t to) {
  return edge.start == from && edge.end == to;
}

// For each face, finds the stored edge of each side in the orientation the
// extrusion gave it. A slot is written only when its edge is found.
void IndexFaceEdges(Polytope& polytope) {
  for (int32_t f = 0; f < polytope.faceCount; ++f) {
    const int32_t* c = polytope.faceVertices[f];
    for (int32_t k = 0; k < polytope.edgeCount; ++k) {
      const Edge& edge = polytope.edges[k];
      if (IsEdge(edge, c[0], c[1])) polytope.faceEdges[f][0] = k;
      if (IsEdge(edge, c[3], c[2])) polytope.faceEdges[f][1] = k;
      if (IsEdge(edge, c[0], c[3])) polytope.faceEdges[f][2] = k;
      if (IsEdge(edge, c[1], c[2])) polytope.faceEdges[f][3] = k;
    }
  }
}

}  // namespace

// The four extrusions of BuildHypercube, each from the counts the last left.
constexpr bool HypercubeExtrusionsFit() {
  PolytopeCounts counts{1, 0, 0};
  for (int axis = 0; axis < 4; ++axis) {
    if (!ExtrusionFits(counts)) return false;
    counts = Extruded(counts);
  }
  return true;
}
static_assert(HypercubeExtrusionsFit(), "the hypercube's extrusions fit the tables");

void BuildHypercube(Polytope& polytope) {
  const double corner = -static_cast<double>(kHalfSize);
  polytope.vertices[0] = Point4{{corner, corner, corner, corner}};
  polytope.vertexCount = 1;
  polytope.edgeCount = 0;
  polytope.faceCount = 0;

  const double length = static_cast<double>(kEdgeLength);
  Extrude(polytope, length, 0, 0, 0);
  Extrude(polytope, 0, length, 0, 0);
  Extrude(polytope, 0, 0, length, 0);
  Extrude(polytope, 0, 0, 0, length);

  IndexFaceEdges(polytope);
}
