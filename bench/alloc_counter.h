// Counts the heap allocations of the whole process, through a replaced global
// operator new linked into each benchmark binary.
#pragma once

#include <cstdint>

// Allocations made through any form of operator new since the process started.
uint64_t HeapAllocationCount();
