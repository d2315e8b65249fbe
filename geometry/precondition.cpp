// The report of a broken precondition.
#include "geometry/precondition.h"

#include <cstdio>
#include <cstdlib>

// Writes one line to standard error and flushes it before aborting, since abort need not flush
// streams.
void PreconditionFailed(const char* file, int line, const char* condition, const char* what) {
  std::fprintf(stderr, "%s:%d: precondition failed: %s (%s)\n", file, line, condition, what);
  std::fflush(stderr);
  std::abort();
}
