// The C surface's device-ID call and its two batches, beside their floors.
// Before a contender is timed, its output is checked against what the class
// gives for the same inputs, and a batch of DNs also against the C batch for
// texts at the edges of its job: a floor that wrote something else would not
// be the least work for the same result.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Benchmarks.h"
#include "Floors.h"
#include "Inputs.h"
#include "Measure.h"
#include "ProductResourceIDConvert.h"
#include "ProductResourceIDConvertC.h"

namespace bench {
namespace {

using vORNsac::ProductResourceIDConvert;

constexpr char kDelimiter = '\n';

// The varied device IDs as one batch, and what the class gives for them.
struct Batch {
  std::vector<std::uint32_t> ids;
  std::vector<std::string> dns;         // the class's DN of each ID
  std::string joined;                   // those DNs joined by kDelimiter
  std::vector<std::uint32_t> idsOfDns;  // the class's reading of each DN
};

const Batch& batch() {
  static const Batch made = [] {
    ProductResourceIDConvert* const cvt = ProductResourceIDConvert::instance();
    Batch b;
    for (const unsigned int id : inputs::variedDeviceIds()) {
      std::string dn;
      cvt->AdpDevID2FDN(id, dn);
      unsigned int back = 0;
      static_cast<void>(cvt->AdpFDN2DevID(dn, back));
      if (!b.joined.empty()) b.joined += kDelimiter;
      b.joined += dn;
      b.ids.push_back(id);
      b.dns.push_back(std::move(dn));
      b.idsOfDns.push_back(back);
    }
    return b;
  }();
  return made;
}

// Room for every DN of the batch, its delimiter and the NUL.
std::size_t joinedCapacity() { return batch().ids.size() * (PRIDC_DEVID_DN_MAX + 1) + 1; }

// Ends the benchmark when `same` is false: its contender would be timed
// giving another result than the class.
bool checked(benchmark::State& state, bool same) {
  if (!same) state.SkipWithError("the output differs from the class's or the C surface's");
  return same;
}

// `write(id, buffer, size, length)`, which returns 0 on success, over the
// varied IDs into one buffer of PRIDC_DEVID_DN_MAX + 1 bytes.
template <typename Write>
void overDeviceIds(benchmark::State& state, Write write) {
  const Batch& b = batch();
  char buffer[PRIDC_DEVID_DN_MAX + 1];
  std::size_t length = 0;
  bool same = true;
  for (std::size_t i = 0; i < b.ids.size() && same; ++i) {
    same = write(b.ids[i], buffer, sizeof buffer, &length) == 0 &&
           std::string_view(buffer, length) == b.dns[i] && buffer[length] == '\0';
  }
  if (!checked(state, same)) return;
  std::size_t index = 0;
  measure(state, b.ids.size(), [&] {
    const int code =
        write(b.ids[inputs::next(index, b.ids.size())], buffer, sizeof buffer, &length);
    benchmark::DoNotOptimize(buffer);
    return code;
  });
}

// `join(ids, count, buffer, length)`, which returns 0 on success, over the
// whole batch.
template <typename Join>
void overTheBatchOfIds(benchmark::State& state, Join join) {
  const Batch& b = batch();
  std::vector<char> buffer(joinedCapacity());
  std::size_t length = 0;
  const bool same = join(b.ids.data(), b.ids.size(), buffer.data(), &length) == 0 &&
                    std::string_view(buffer.data(), length) == b.joined;
  if (!checked(state, same)) return;
  measure(state, 1, [&] {
    const int code = join(b.ids.data(), b.ids.size(), buffer.data(), &length);
    benchmark::DoNotOptimize(buffer.data());
    return code;
  });
}

// Batches of DNs at the edges of the job, joined by kDelimiter: texts that
// hold another number of DNs than their count, and DNs that fail or that
// are read only by the whole rule (separators before the number, blanks,
// signs, numbers out of range).
struct DnsAtTheEdge {
  std::string_view text;
  std::size_t count;
};
constexpr DnsAtTheEdge kDnsAtTheEdges[] = {
    {"", 0},
    {"", 1},
    {"NE=5", 0},
    {"NE=5\nNE=6", 1},
    {"NE=5\nNE=6", 3},
    {"\n", 2},
    {"X,NE=5\n,NE=6\nNE= 7\nNE=+8\nNE=-1\nNE=4294967296\nNE=-2147483649\nNE=5abc\n=9\nNE="
     "\nNE\nONE=1,SH=2\n,,",
     13},
};

// Whether `read(text, ids, statuses, count, firstFailed)` gives what
// pridc_fdns_to_devids gives for each batch at the edges: its status, every
// ID and status, and the first that failed, or nothing written at all.
template <typename Read>
bool readsAtTheEdgesAsTheCBatch(Read read) {
  for (const DnsAtTheEdge& edge : kDnsAtTheEdges) {
    // One more than the count, each set to what no call writes.
    std::vector<std::uint32_t> ids(edge.count + 1, 0xDEADBEEFu);
    std::vector<int> statuses(edge.count + 1, 77);
    std::size_t firstFailed = 99;
    std::vector<std::uint32_t> expectedIds = ids;
    std::vector<int> expectedStatuses = statuses;
    std::size_t expectedFirstFailed = firstFailed;
    const int expected =
        pridc_fdns_to_devids(edge.text.data(), edge.text.size(), kDelimiter, expectedIds.data(),
                             expectedStatuses.data(), edge.count, &expectedFirstFailed);
    if (read(edge.text, ids.data(), statuses.data(), edge.count, &firstFailed) != expected ||
        ids != expectedIds || statuses != expectedStatuses || firstFailed != expectedFirstFailed) {
      return false;
    }
  }
  return true;
}

// `read(text, ids, statuses, count, firstFailed)`, which returns the C
// batch's status, over the whole batch's DNs; first checked against the
// class on them, and against the C batch at the edges.
template <typename Read>
void overTheBatchOfDns(benchmark::State& state, Read read) {
  const Batch& b = batch();
  std::vector<std::uint32_t> ids(b.ids.size(), 0xDEADBEEFu);
  std::size_t firstFailed = 0;
  const bool same = read(b.joined, ids.data(), nullptr, ids.size(), &firstFailed) == PRIDC_OK &&
                    ids == b.idsOfDns && firstFailed == ids.size() &&
                    readsAtTheEdgesAsTheCBatch(read);
  if (!checked(state, same)) return;
  measure(state, 1, [&] {
    const int code = read(b.joined, ids.data(), nullptr, ids.size(), &firstFailed);
    benchmark::DoNotOptimize(ids.data());
    return code;
  });
}

template <typename Function>
void add(const std::string& name, Function function) {
  benchmark::RegisterBenchmark(name.c_str(), function);
}

void addDeviceIdToDn(std::vector<summary::Comparison>& out) {
  add("pridc_devid_to_fdn/varied_ids", [](benchmark::State& state) {
    overDeviceIds(state, [](std::uint32_t id, char* buffer, std::size_t size, std::size_t* length) {
      return pridc_devid_to_fdn(id, buffer, size, length);
    });
  });
  add("floor:to_chars_into/varied_ids",
      [](benchmark::State& state) { overDeviceIds(state, floors::toCharsDeviceIdInto); });
  out.push_back({"pridc_devid_to_fdn, varied IDs", "pridc_devid_to_fdn/varied_ids",
                 "floor:to_chars_into/varied_ids", 2, true});
}

// The single DN -> device-ID call over DNs of `components` components, beside
// the class's floor for the same reading: std::from_chars of the first
// component's number.
void addDnToDeviceId(int components, std::vector<summary::Comparison>& out) {
  const std::string suffix = "/components:" + std::to_string(components);
  add("pridc_fdn_to_devid" + suffix, [components](benchmark::State& state) {
    const std::vector<inputs::Dn>& dns = inputs::dnsOf(components);
    ProductResourceIDConvert* const cvt = ProductResourceIDConvert::instance();
    bool same = true;
    for (std::size_t i = 0; i < dns.size() && same; ++i) {
      std::uint32_t id = 0xDEADBEEFu;
      unsigned int expected = 0;
      same = pridc_fdn_to_devid(dns[i].text.data(), dns[i].text.size(), &id) == PRIDC_OK &&
             cvt->AdpFDN2DevID(dns[i].text, expected) == 0 && id == expected;
    }
    if (!checked(state, same)) return;
    std::size_t index = 0;
    measure(state, dns.size(), [&] {
      const inputs::Dn& dn = dns[inputs::next(index, dns.size())];
      std::uint32_t id = 0;
      const int code = pridc_fdn_to_devid(dn.text.data(), dn.text.size(), &id);
      benchmark::DoNotOptimize(id);
      return code;
    });
  });
  const std::string of =
      std::to_string(components) + (components == 1 ? " component" : " components");
  out.push_back({"pridc_fdn_to_devid, " + of, "pridc_fdn_to_devid" + suffix,
                 "floor:from_chars" + suffix, 2.5, true});
}

void addBatches(std::vector<summary::Comparison>& out) {
  const std::string suffix = "/batch:" + std::to_string(batch().ids.size());
  add("pridc_devids_to_fdns" + suffix, [](benchmark::State& state) {
    overTheBatchOfIds(
        state, [](const std::uint32_t* ids, std::size_t count, char* buffer, std::size_t* length) {
          return pridc_devids_to_fdns(ids, count, kDelimiter, buffer, joinedCapacity(), length);
        });
  });
  add("floor:to_chars_joined" + suffix, [](benchmark::State& state) {
    overTheBatchOfIds(
        state, [](const std::uint32_t* ids, std::size_t count, char* buffer, std::size_t* length) {
          *length = floors::toCharsDeviceIdsJoined(ids, count, kDelimiter, buffer);
          return 0;
        });
  });
  add("pridc_fdns_to_devids" + suffix, [](benchmark::State& state) {
    overTheBatchOfDns(state, [](std::string_view text, std::uint32_t* ids, int* statuses,
                                std::size_t count, std::size_t* firstFailed) {
      return pridc_fdns_to_devids(text.data(), text.size(), kDelimiter, ids, statuses, count,
                                  firstFailed);
    });
  });
  add("floor:read_joined" + suffix, [](benchmark::State& state) {
    overTheBatchOfDns(state, [](std::string_view text, std::uint32_t* ids, int* statuses,
                                std::size_t count, std::size_t* firstFailed) {
      // The converter's separator, read once as the batch reads it once.
      static const std::string separator = ProductResourceIDConvert::instance()->GetNEDNSeparator();
      return floors::deviceIdsOfDnsJoined(text, kDelimiter, separator, ids, statuses, count,
                                          firstFailed);
    });
  });

  const std::string of = std::to_string(batch().ids.size());
  out.push_back({"pridc_devids_to_fdns, " + of + " varied IDs", "pridc_devids_to_fdns" + suffix,
                 "floor:to_chars_joined" + suffix, 1.2, true});
  out.push_back({"pridc_fdns_to_devids, " + of + " FDNs", "pridc_fdns_to_devids" + suffix,
                 "floor:read_joined" + suffix, 1.3, true});
}

}  // namespace

std::vector<summary::Comparison> registerCSurfaceBenchmarks() {
  // Built now rather than on a benchmark's first call, so the first timed
  // benchmark does not pay for them.
  static_cast<void>(batch());

  std::vector<summary::Comparison> comparisons;
  addDeviceIdToDn(comparisons);
  // The floor of each is registered with the class's own conversions.
  for (const int components : {1, 10}) addDnToDeviceId(components, comparisons);
  addBatches(comparisons);
  return comparisons;
}

}  // namespace bench
