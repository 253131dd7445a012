#include "HeapCounter.h"

#include <cstdlib>
#include <new>

// The replacements below must be the ones the converter's shared library and
// libstdc++ bind to, so they keep default visibility even though the program
// is built with hidden visibility.
#define PRIDC_REPLACEMENT __attribute__((visibility("default")))

namespace {

// Constant-initialised, so reading it from operator new allocates nothing.
thread_local std::uint64_t allocations = 0;

void* allocate(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  void* block = nullptr;
  if (posix_memalign(&block, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) == 0) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

namespace heap {

std::uint64_t allocationsOnThisThread() { return allocations; }

}  // namespace heap

// libstdc++'s array and nothrow forms call these, so together they cover
// every form of new.
PRIDC_REPLACEMENT void* operator new(std::size_t size) { return allocate(size); }
PRIDC_REPLACEMENT void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
PRIDC_REPLACEMENT void operator delete(void* block) noexcept { std::free(block); }
#if !defined(__cpp_sized_deallocation)
// <new> declares the sized forms only where sized deallocation is on (GCC's
// default, not Clang's); they are replaced all the same, for the libraries
// built with it.
void operator delete(void* block, std::size_t) noexcept;
void operator delete(void* block, std::size_t, std::align_val_t) noexcept;
#endif
PRIDC_REPLACEMENT void operator delete(void* block, std::size_t) noexcept { std::free(block); }
PRIDC_REPLACEMENT void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
PRIDC_REPLACEMENT void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
