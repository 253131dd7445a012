// A hand-over of the host's settings and another thread's first use of the
// converter at once: they must happen one after the other, so that the first
// use takes the host's services exactly when the hand-over says PRIDC_OK.
//
// The interleaving is forced rather than hoped for: this executable
// interposes dladdr, which the hand-over calls between its check and its
// install (to keep the callback's module loaded), and holds the hand-over
// there until the first use has gone as far as it can; and it interposes
// pthread_mutex_lock, to see the first use wait for a lock the hand-over
// holds. ELF only: interposition needs a dynamic linker that resolves by
// symbol name.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProductResourceIDConvertC.h"

namespace {

std::atomic<bool> g_pauseHandOver{false};
std::atomic<bool> g_handOverPaused{false};
std::atomic<bool> g_firstUseStopped{false};
thread_local bool t_firstUse = false;

// Yields until `done` holds, for a few seconds at most.
template <typename Done>
void waitFor(const Done& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int dladdr(const void* address, Dl_info* info) {
  using Dladdr = int (*)(const void*, Dl_info*);
  static const auto next = reinterpret_cast<Dladdr>(dlsym(RTLD_NEXT, "dladdr"));
  if (g_pauseHandOver.exchange(false)) {
    g_handOverPaused.store(true);
    waitFor([] { return g_firstUseStopped.load(); });
  }
  return next(address, info);
}

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  static const auto next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  // The first use meets a lock that someone holds while the hand-over is
  // held: it can go no further until the hand-over is done.
  if (t_firstUse && g_handOverPaused.load() && !g_firstUseStopped.load()) {
    if (pthread_mutex_trylock(mutex) == 0) return 0;
    g_firstUseStopped.store(true);
  }
  return next(mutex);
}

namespace {

int PRIDC_CALL lookUp(void* /*context*/, const char* key, std::size_t /*length*/,
                      pridc_value* value) {
  if (std::strcmp(key, "/vorn/eam/dn_separator") != 0) return PRIDC_E_NOT_FOUND;
  return pridc_value_set(value, ";", 1);
}

TEST(HandOverRaceTest, AFirstUseDuringAHandOverTakesTheServicesTheHandOverReportsAsTaken) {
  std::string separator;
  int firstUse = 99;
  std::thread user([&] {
    t_firstUse = true;
    waitFor([] { return g_handOverPaused.load(); });
    char text[16] = "";
    firstUse = pridc_dn_separator(text, sizeof text, nullptr);
    separator = text;
    g_firstUseStopped.store(true);
  });
  g_pauseHandOver.store(true);
  const int handOver = pridc_use_settings(lookUp, nullptr);
  user.join();

  ASSERT_TRUE(g_handOverPaused.load()) << "the hand-over called no dladdr: nothing was forced";
  EXPECT_EQ(firstUse, PRIDC_OK);
  // Never a mix: the first use took the host's settings if and only if the
  // hand-over was accepted. Here it was first, and the first use waited.
  EXPECT_EQ(handOver, PRIDC_OK);
  EXPECT_EQ(separator, handOver == PRIDC_OK ? ";" : ",");
}

}  // namespace
