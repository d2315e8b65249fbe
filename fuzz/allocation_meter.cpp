// The global operator new and delete of every program that links the meter:
// malloc and free, with the usable size of each block counted while a meter is
// open on the allocating thread. Asking for more than a process may hold is
// answered with std::bad_alloc, as by the library's own operator new.
#include "fuzz/allocation_meter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Plain data, so that it needs no constructor before the first allocation.
struct Tally {
  int open = 0;
  long long live = 0;
  long long peak = 0;
  std::size_t largest = 0;
};
thread_local Tally tally;

void* Allocate(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  if (tally.open > 0) {
    const std::size_t usable = malloc_usable_size(block);
    tally.live += static_cast<long long>(usable);
    if (tally.live > tally.peak) tally.peak = tally.live;
    if (size > tally.largest) tally.largest = size;
  }
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  if (tally.open > 0) tally.live -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

AllocationMeter::AllocationMeter() {
  if (tally.open++ == 0) tally = Tally{1, 0, 0, 0};
}

AllocationMeter::~AllocationMeter() { --tally.open; }

std::size_t AllocationMeter::peak() const { return static_cast<std::size_t>(tally.peak); }

std::size_t AllocationMeter::largest() const { return tally.largest; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
