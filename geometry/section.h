// The section of the hypercube by the cutting space T = c: one point per edge
// that crosses it, and the entries that list those points face by face.
#pragma once

#include <cstdint>

#include "geometry/polytope.h"

// A face has four edges and an edge yields at most one point, so no cut, not
// even one through vertices, can make more than four entries per face.
inline constexpr int kEntryCapacity = 4 * kTableCapacity;

struct SectionResult {
  // The points in the order found (ascending edge), projected along T.
  Point4 points[kTableCapacity];
  int32_t faceOfEntry[kEntryCapacity];
  int32_t pointOfEntry[kEntryCapacity];
  int32_t lastEntry;  // number of entries minus one; -1 when there are none
  // Points found by the last call. Drawing reaches points through the entries
  // alone; the count is kept for inspection and tests.
  int32_t pointCount;
};

// out = a - b, component by component; out may be a or b.
void PointDifference(const Point4& a, const Point4& b, Point4& out);

// Rewrites `section` with the section of `polytope` by T = cutOffset.
// Precondition, asserted: the polytope's counts lie within its tables.
void ComputeSection(const Polytope& polytope, int32_t cutOffset, SectionResult& section);
