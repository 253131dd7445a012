#include "FailingAllocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace failing_allocation {
namespace {

// Per thread, so that allocations of other threads (the test framework's, a
// watchdog's) never move the count.
thread_local long allocationsUntilFailure = 0;
thread_local bool injected = false;

void* allocate(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) {
    injected = true;
    throw std::bad_alloc();
  }
  for (;;) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* allocateOrNull(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

}  // namespace

void failAt(long n) {
  allocationsUntilFailure = n;
  injected = false;
}

bool disarm() {
  allocationsUntilFailure = 0;
  return injected;
}

}  // namespace failing_allocation

// Every non-aligned form is replaced, all on malloc and free, so that memory
// from one form freed by another never meets the sanitizers' own operators.
// The aligned forms keep the runtime's pair. Default visibility: the
// libraries the executable loads bind to these.
#define PRIDC_REPLACED __attribute__((visibility("default")))

PRIDC_REPLACED void* operator new(std::size_t size) { return failing_allocation::allocate(size); }
PRIDC_REPLACED void* operator new[](std::size_t size) { return failing_allocation::allocate(size); }
PRIDC_REPLACED void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return failing_allocation::allocateOrNull(size);
}
PRIDC_REPLACED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return failing_allocation::allocateOrNull(size);
}
PRIDC_REPLACED void operator delete(void* memory) noexcept { std::free(memory); }
PRIDC_REPLACED void operator delete[](void* memory) noexcept { std::free(memory); }
#if !defined(__cpp_sized_deallocation)
// <new> declares the sized forms only where sized deallocation is on (GCC's
// default, not Clang's); they are replaced all the same, for the libraries
// built with it.
void operator delete(void* memory, std::size_t) noexcept;
void operator delete[](void* memory, std::size_t) noexcept;
#endif
PRIDC_REPLACED void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
PRIDC_REPLACED void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
PRIDC_REPLACED void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
PRIDC_REPLACED void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
