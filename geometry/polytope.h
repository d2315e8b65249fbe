// The hypercube model: fixed-capacity vertex, edge and face tables, filled by
// extruding a single vertex once along each of the four axes.
#pragma once

#include <cstdint>

// Storage order of the four coordinates. X points out of the screen towards the
// viewer, Y to the right, Z along the screen's vertical, T is the fourth axis.
inline constexpr int kT = 0;
inline constexpr int kX = 1;
inline constexpr int kY = 2;
inline constexpr int kZ = 3;

struct Point4 {
  double c[4];  // indexed by kT, kX, kY, kZ

  double& operator[](int i) { return c[i]; }
  double operator[](int i) const { return c[i]; }
};

struct Edge {
  int32_t start;
  int32_t end;  // the order matters: faces are matched against ordered pairs
};

inline constexpr int kTableCapacity = 40;
inline constexpr int32_t kHalfSize = 200;
inline constexpr int32_t kEdgeLength = 2 * kHalfSize;

struct Polytope {
  int32_t vertexCount;
  int32_t edgeCount;
  int32_t faceCount;
  Point4 vertices[kTableCapacity];
  Edge edges[kTableCapacity];
  // Corners of each square face in order around it (c3 joins back to c0).
  int32_t faceVertices[kTableCapacity][4];
  // Edge of each side by slot: c0-c1, c3-c2, c0-c3, c1-c2.
  int32_t faceEdges[kTableCapacity][4];
};

// The table counts of a polytope.
struct PolytopeCounts {
  int32_t vertices;
  int32_t edges;
  int32_t faces;
};

// The counts after one extrusion of a polytope with these counts.
constexpr PolytopeCounts Extruded(PolytopeCounts c) {
  return {2 * c.vertices, 2 * c.edges + c.vertices, 2 * c.faces + c.edges};
}

// Whether an extrusion of a polytope with these counts stays within the
// tables: every row it writes lies below the capacity.
constexpr bool ExtrusionFits(PolytopeCounts c) {
  const int64_t v = c.vertices;
  const int64_t e = c.edges;
  const int64_t f = c.faces;
  return v >= 0 && e >= 0 && f >= 0 && 2 * v <= kTableCapacity && 2 * e + v <= kTableCapacity &&
         2 * f + e <= kTableCapacity;
}

// A single vertex extruded once along each of the four axes.
inline constexpr PolytopeCounts kHypercubeCounts =
    Extruded(Extruded(Extruded(Extruded({1, 0, 0}))));

// Doubles the polytope along the offset (dT, dX, dY, dZ). Precondition,
// asserted: ExtrusionFits of its counts.
void Extrude(Polytope& polytope, double dT, double dX, double dY, double dZ);

// Rebuilds every table from scratch: the hypercube with vertices at +-200.
void BuildHypercube(Polytope& polytope);
