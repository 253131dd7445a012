// instance() and a conversion on several threads at once. The conversions
// take no lock and share only read-only state, so each thread should get
// about as much done as a thread alone.

#include <string>

#include "Benchmarks.h"
#include "Floors.h"
#include "Inputs.h"
#include "Measure.h"
#include "ProductResourceIDConvert.h"

namespace bench {
namespace {

using vORNsac::ProductResourceIDConvert;

constexpr int kThreadCounts[] = {1, 2, 4, 8};
constexpr double kMinShareOfOneThread = 0.8;
// The names and labels in registerScalingBenchmarks() spell out this 10 as text, so they must
// change together with it.
constexpr int kComponents = 10;

// Each thread has its own output string and index; the inputs are shared.
void instanceAndDeviceIdToDn(benchmark::State& state) {
  // Each thread runs this whole function, so the set must already be built; here it is just looked
  // up and read.
  const auto& ids = inputs::variedDeviceIds();
  std::string dn;
  std::size_t index = 0;
  // The warm-up runs on each thread as well, since each has its own string to grow. The allocation
  // counter is also per thread, so one thread's count does not include another's.
  measure(state, ids.size(), [&] {
    // instance() is called inside the measured lambda, not once before it, so that its cost under
    // contention is part of the figure.
    return ProductResourceIDConvert::instance()->AdpDevID2FDN(ids[inputs::next(index, ids.size())],
                                                              dn);
  });
}

void floorOfInstanceAndDeviceIdToDn(benchmark::State& state) {
  const auto& ids = inputs::variedDeviceIds();
  std::string dn;
  std::size_t index = 0;
  measure(state, ids.size(), [&] {
    // The loaded pointer has no further use, so DoNotOptimize keeps the load from being dropped.
    // The result is 0 whatever the pointer is.
    benchmark::DoNotOptimize(floors::quietlyTracedAcquire());
    floors::snprintfDeviceId(ids[inputs::next(index, ids.size())], dn);
    return 0;
  });
}

void instanceAndDnToDeviceId(benchmark::State& state) {
  const auto& dns = inputs::dnsOf(kComponents);
  std::size_t index = 0;
  measure(state, dns.size(), [&] {
    unsigned int id = 0;
    const int code = ProductResourceIDConvert::instance()->AdpFDN2DevID(
        dns[inputs::next(index, dns.size())].text, id);
    benchmark::DoNotOptimize(id);
    return code;
  });
}

// Each index starts at 0, so the threads walk the same DNs in the same order and share the text
// they read, as in the contender.
void floorOfInstanceAndDnToDeviceId(benchmark::State& state) {
  const auto& dns = inputs::dnsOf(kComponents);
  std::size_t index = 0;
  measure(state, dns.size(), [&] {
    benchmark::DoNotOptimize(floors::quietlyTracedAcquire());
    const inputs::Dn& dn = dns[inputs::next(index, dns.size())];
    benchmark::DoNotOptimize(floors::fromCharsNumber(dn.text, dn.numberOffset));
    return 0;
  });
}

void addThreaded(const std::string& name, void (*function)(benchmark::State&)) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), function);
  // Rates are taken from wall-clock time. CPU time would not show how much the threads get done
  // side by side.
  b->UseRealTime();
  // Each Threads() call adds a run instead of replacing the last, so one name gives four runs.
  for (int threads : kThreadCounts) b->Threads(threads);
}

// Contender and floor are registered with the same thread counts, 8 runs in all, so each count has
// a floor to stand beside. The returned record holds the plain names, without the suffixes the
// library appends for real time and threads.
summary::Scaling add(const std::string& label, const std::string& name,
                     void (*function)(benchmark::State&), const std::string& floorName,
                     void (*floor)(benchmark::State&)) {
  addThreaded(name, function);
  addThreaded(floorName, floor);
  return summary::Scaling{label, name, floorName,
                          std::vector<int>(std::begin(kThreadCounts), std::end(kThreadCounts)),
                          kMinShareOfOneThread};
}

}  // namespace

std::vector<summary::Scaling> registerScalingBenchmarks() {
  // Built now, before several threads read them.
  static_cast<void>(inputs::variedDeviceIds());
  // If this set was built by an earlier registration, the call is a plain lookup and the inputs
  // stay the same.
  static_cast<void>(inputs::dnsOf(kComponents));
  return {
      add("instance() + AdpDevID2FDN, varied IDs", "instance+AdpDevID2FDN/varied_ids",
          instanceAndDeviceIdToDn, "floor:traced_acquire+snprintf/varied_ids",
          floorOfInstanceAndDeviceIdToDn),
      add("instance() + AdpFDN2DevID, 10 components", "instance+AdpFDN2DevID/components:10",
          instanceAndDnToDeviceId, "floor:traced_acquire+from_chars/components:10",
          floorOfInstanceAndDnToDeviceId),
  };
}

}  // namespace bench
