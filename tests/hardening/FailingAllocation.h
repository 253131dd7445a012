#ifndef PRIDC_TESTS_HARDENING_FAILING_ALLOCATION_H_
#define PRIDC_TESTS_HARDENING_FAILING_ALLOCATION_H_

// Linking FailingAllocation.cpp replaces the global operator new of the test
// executable, and with it that of every library the executable loads, so that
// a test can make exactly one allocation fail with std::bad_alloc.
//
// Only the throwing forms are counted. The nothrow forms, which ACE uses for
// its message blocks, always allocate: their failure never reaches the
// converter as an exception.

namespace failing_allocation {

// The `n`-th throwing allocation made by the calling thread from now on
// throws std::bad_alloc; the ones before and after it succeed.
void failAt(long n);

// Stops counting. Returns whether the failure was injected since failAt().
bool disarm();

}  // namespace failing_allocation

#endif  // PRIDC_TESTS_HARDENING_FAILING_ALLOCATION_H_
