// Counts what operator new hands out on this thread while a meter is open, so
// that a test or a fuzz target can hold a parser's memory to a bound.
#pragma once

#include <cstddef>

class AllocationMeter {
 public:
  AllocationMeter();
  ~AllocationMeter();
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;

  // The most bytes held at once since the meter opened (blocks made before it
  // opened and freed meanwhile count as nothing), and the largest single block.
  std::size_t peak() const;
  std::size_t largest() const;
};
