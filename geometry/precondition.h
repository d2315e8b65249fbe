// Preconditions of the model and the frame, checked in every build: a call
// that breaks one prints where (file and line) and what (the condition and
// why it matters) on standard error and stops the program. They guard writes
// into fixed tables, so they stay on where a release build drops assert().
#pragma once

// Prints "FILE:LINE: precondition failed: CONDITION (WHAT)" and aborts.
[[noreturn]] void PreconditionFailed(const char* file, int line, const char* condition,
                                     const char* what);

#define HYPERCUBE_REQUIRE(condition, what)                      \
  do {                                                          \
    if (!(condition)) [[unlikely]]                              \
      PreconditionFailed(__FILE__, __LINE__, #condition, what); \
  } while (false)
