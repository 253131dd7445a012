// Each conversion, and instance(), beside its floor.

#include <string>

#include "Benchmarks.h"
#include "Floors.h"
#include "Inputs.h"
#include "Measure.h"
#include "ProductResourceIDConvert.h"

namespace bench {
namespace {

using vORNsac::ProductResourceIDConvert;

// The same array drives the building of the input sets and the registration below, so a count
// added here has its DNs before a benchmark asks for them.
constexpr int kComponentCounts[] = {1, 10, 1000};

// `convert(devId, out)` over the varied device IDs, into one reused string.
template <typename Convert>
void overDeviceIds(benchmark::State& state, Convert convert) {
  const auto& ids = inputs::variedDeviceIds();
  std::string out;
  std::size_t index = 0;
  // The warm-up length equals the set's size, so it uses each ID once and leaves `out` large
  // enough for the longest DN before allocations are counted. The index then wraps by mask: with
  // 1024 IDs, call 1024 gives 1024 & 1023 = 0, so timing starts again at the first ID. A set whose
  // size is not a power of two would skip inputs.
  measure(state, ids.size(), [&] { return convert(ids[inputs::next(index, ids.size())], out); });
}

// `convert(dn, out)` over the DNs of `components` components, into one
// reused string.
template <typename Convert>
void overDns(benchmark::State& state, int components, Convert convert) {
  const auto& dns = inputs::dnsOf(components);
  std::string out;
  std::size_t index = 0;
  measure(state, dns.size(), [&] { return convert(dns[inputs::next(index, dns.size())], out); });
}

// Takes the callable by value because it runs after the registering function has returned. For the
// same reason the lambdas below capture `cvt` and `components` by copy; a captured reference to
// either would dangle.
template <typename Function>
void add(const std::string& name, Function function) {
  benchmark::RegisterBenchmark(name.c_str(), function);
}

void addDeviceIdToDn(ProductResourceIDConvert* cvt, std::vector<summary::Comparison>& out) {
  add("AdpDevID2FDN/varied_ids", [cvt](benchmark::State& state) {
    overDeviceIds(state,
                  [cvt](unsigned int id, std::string& dn) { return cvt->AdpDevID2FDN(id, dn); });
  });
  add("AdpDevID2ResDN/varied_ids", [cvt](benchmark::State& state) {
    overDeviceIds(state,
                  [cvt](unsigned int id, std::string& dn) { return cvt->AdpDevID2ResDN(id, dn); });
  });
  add("floor:snprintf/varied_ids", [](benchmark::State& state) {
    overDeviceIds(state, [](unsigned int id, std::string& dn) {
      floors::snprintfDeviceId(id, dn);
      // The floor returns nothing, while measure() takes any non-zero result as a failed
      // conversion, so the lambda supplies the 0.
      return 0;
    });
  });
  add("floor:to_chars/varied_ids", [](benchmark::State& state) {
    overDeviceIds(state, [](unsigned int id, std::string& dn) {
      floors::toCharsDeviceId(id, dn);
      return 0;
    });
  });

  // A comparison refers to its two benchmarks by name, so these strings must stay equal to the
  // ones given to add() above. One floor may serve several rows, as the snprintf one does here.
  out.push_back({"AdpDevID2FDN, varied IDs", "AdpDevID2FDN/varied_ids", "floor:snprintf/varied_ids",
                 1.3, true});
  out.push_back({"  the same against to_chars (the limit)", "AdpDevID2FDN/varied_ids",
                 "floor:to_chars/varied_ids", 0, true});
  out.push_back({"AdpDevID2ResDN, varied IDs", "AdpDevID2ResDN/varied_ids",
                 "floor:snprintf/varied_ids", 1.3, true});
}

void addDnToDeviceId(ProductResourceIDConvert* cvt, int components,
                     std::vector<summary::Comparison>& out) {
  const std::string suffix = "/components:" + std::to_string(components);
  add("AdpResDN2DevID" + suffix, [cvt, components](benchmark::State& state) {
    // The result is a number, so the string that overDns() passes stays unused. `id` is local to
    // the call and handed to DoNotOptimize, which keeps the result in use.
    overDns(state, components, [cvt](const inputs::Dn& dn, std::string&) {
      unsigned int id = 0;
      const int code = cvt->AdpResDN2DevID(dn.text, id);
      benchmark::DoNotOptimize(id);
      return code;
    });
  });
  add("AdpFDN2DevID" + suffix, [cvt, components](benchmark::State& state) {
    overDns(state, components, [cvt](const inputs::Dn& dn, std::string&) {
      unsigned int id = 0;
      const int code = cvt->AdpFDN2DevID(dn.text, id);
      benchmark::DoNotOptimize(id);
      return code;
    });
  });
  // The floor is told where the number starts and stops at the first character that is not a
  // digit. For "NE=42,SH=7" it starts at offset 3, reads 42 and ends at the comma, so the
  // components after the first add no parsing to it.
  add("floor:from_chars" + suffix, [components](benchmark::State& state) {
    overDns(state, components, [](const inputs::Dn& dn, std::string&) {
      benchmark::DoNotOptimize(floors::fromCharsNumber(dn.text, dn.numberOffset));
      return 0;
    });
  });

  // This wording is for the row's label; the benchmark names are built from `suffix`, which has no
  // singular form.
  const std::string of =
      std::to_string(components) + (components == 1 ? " component" : " components");
  out.push_back(
      {"AdpResDN2DevID, " + of, "AdpResDN2DevID" + suffix, "floor:from_chars" + suffix, 3, true});
  out.push_back(
      {"AdpFDN2DevID, " + of, "AdpFDN2DevID" + suffix, "floor:from_chars" + suffix, 3, true});
}

// Both directions read the same DNs and share one floor, a traced copy of the input text. The
// strings they write are reused between calls, so the steady state can work within the capacity
// gained in the warm-up.
void addDnToDn(ProductResourceIDConvert* cvt, int components,
               std::vector<summary::Comparison>& out) {
  const std::string suffix = "/components:" + std::to_string(components);
  add("AdpResDN2FDN" + suffix, [cvt, components](benchmark::State& state) {
    overDns(state, components, [cvt](const inputs::Dn& dn, std::string& fdn) {
      return cvt->AdpResDN2FDN(dn.text, fdn);
    });
  });
  add("AdpFDN2ResDN" + suffix, [cvt, components](benchmark::State& state) {
    overDns(state, components, [cvt](const inputs::Dn& dn, std::string& resDn) {
      return cvt->AdpFDN2ResDN(dn.text, resDn);
    });
  });
  add("floor:traced_assign" + suffix, [components](benchmark::State& state) {
    overDns(state, components, [](const inputs::Dn& dn, std::string& copy) {
      floors::quietlyTracedAssign(dn.text, copy);
      return 0;
    });
  });

  const std::string of =
      std::to_string(components) + (components == 1 ? " component" : " components");
  out.push_back(
      {"AdpResDN2FDN, " + of, "AdpResDN2FDN" + suffix, "floor:traced_assign" + suffix, 1.5, true});
  out.push_back(
      {"AdpFDN2ResDN, " + of, "AdpFDN2ResDN" + suffix, "floor:traced_assign" + suffix, 1.5, true});
}

// There are no inputs to cycle through, so one warm-up call is enough. A null pointer becomes -1,
// which makes measure() end the benchmark with an error. The floor therefore depends on publish()
// having stored a non-null pointer first.
void addInstance(std::vector<summary::Comparison>& out) {
  add("instance", [](benchmark::State& state) {
    measure(state, 1, [] { return ProductResourceIDConvert::instance() != nullptr ? 0 : -1; });
  });
  add("floor:traced_acquire", [](benchmark::State& state) {
    measure(state, 1, [] { return floors::quietlyTracedAcquire() != nullptr ? 0 : -1; });
  });
  out.push_back({"instance()", "instance", "floor:traced_acquire", 1.5, true});
}

}  // namespace

std::vector<summary::Comparison> registerConversionBenchmarks() {
  ProductResourceIDConvert* cvt = ProductResourceIDConvert::instance();
  // Gives the floor the pointer it loads. Without this, quietlyTracedAcquire() would return null
  // and its benchmark would end in the warm-up.
  floors::publish(cvt);

  // Built now rather than on a benchmark's first call, so the first timed
  // benchmark does not pay for them.
  static_cast<void>(inputs::variedDeviceIds());
  // The sets draw from one seeded generator, so the order in which they are first built decides
  // their contents. Reordering these calls, or building another set before them, changes the
  // measured inputs.
  for (int components : kComponentCounts) static_cast<void>(inputs::dnsOf(components));

  // Rows are kept in the order of the calls below: 3 for device ID to DN, 2 for each of the 3
  // counts in both loops, and 1 for instance(), 16 in all.
  std::vector<summary::Comparison> comparisons;
  addDeviceIdToDn(cvt, comparisons);
  for (int components : kComponentCounts) addDnToDeviceId(cvt, components, comparisons);
  for (int components : kComponentCounts) addDnToDn(cvt, components, comparisons);
  addInstance(comparisons);
  return comparisons;
}

}  // namespace bench
