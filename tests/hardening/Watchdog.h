#ifndef PRIDC_TESTS_HARDENING_WATCHDOG_H_
#define PRIDC_TESTS_HARDENING_WATCHDOG_H_

// Runs a call that could block forever, such as an instance() behind a lock
// a fault left taken, so that the test fails instead of hanging.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace watchdog {

inline constexpr std::chrono::seconds kPatience{10};

// Runs `call` on a thread of its own and returns its result. When it is not
// done within kPatience it is stuck (a thread cannot be cancelled, and the
// future would wait for it on destruction), so the process ends there with
// the reason on stderr.
template <typename Call>
[[nodiscard]] auto finishesInTime(const char* what, Call&& call) {
  auto result = std::async(std::launch::async, std::forward<Call>(call));
  if (result.wait_for(kPatience) != std::future_status::ready) {
    // About to abort: a message that cannot be written is lost either way.
    (void)std::fprintf(stderr,
                       "watchdog: %s still blocked after %lld s; the converter's lock is held\n",
                       what, static_cast<long long>(kPatience.count()));
    (void)std::fflush(stderr);
    std::abort();
  }
  return result.get();
}

}  // namespace watchdog

#endif  // PRIDC_TESTS_HARDENING_WATCHDOG_H_
