// Many threads on the one converter, with the default services as a host
// links them. Tracing stays off: then nothing but the converter's own
// synchronisation orders the threads, and ThreadSanitizer sees every race.
// Each test runs for a fixed time, whatever the number of cores.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ConverterState.h"
#include "DefaultSettings.h"
#include "PrivateMembers.h"
#include "ProductResourceIDConvert.h"

namespace {

using vORNsac::ProductResourceIDConvert;
namespace default_settings = vORNSetting::default_settings;

constexpr auto kRunFor = std::chrono::milliseconds(300);
constexpr char kSeparator[] = ";";
constexpr char kLocalNM[] = "OS=7";

class StressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProductResourceIDConvert::destroy();
    std::string error;
    ASSERT_TRUE(default_settings::loadText(std::string("<vorn><eam><dn_separator>") + kSeparator +
                                               "</dn_separator><dn_localne>" + kLocalNM +
                                               "</dn_localne></eam></vorn>",
                                           "stress settings", error))
        << error;
  }
  void TearDown() override {
    ProductResourceIDConvert::destroy();
    default_settings::unload();
  }

  static bool isReady(const ProductResourceIDConvert& converter) {
    return converter.GetNEDNSeparator() == kSeparator && converter.GetLocalNM() == kLocalNM;
  }
};

// Lets a group of threads go at the same moment.
class StartingGate {
 public:
  explicit StartingGate(int threads) : waiting_(threads) {}
  void arriveAndWait() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting_;
};

TEST_F(StressTest, ConversionsRunWhileOthersCallInstanceAndFinalize) {
  ProductResourceIDConvert* const converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);

  constexpr unsigned kConverting = 4;
  constexpr unsigned kLifecycle = 2;
  std::atomic<bool> stop{false};
  std::atomic<long> wrong{0};
  std::vector<long> rounds(kConverting + kLifecycle, 0);
  StartingGate gate(kConverting + kLifecycle);
  std::vector<std::thread> threads;

  for (unsigned t = 0; t < kConverting; ++t) {
    threads.emplace_back([&, t] {
      gate.arriveAndWait();
      std::string fdn;
      std::string resDn;
      // Spread over the whole ID space, so that every keyword's range is hit.
      for (unsigned int id = t * 0x40000000u + 1; !stop.load(); id += 0x10001u) {
        unsigned int back = 0;
        converter->AdpDevID2FDN(id, fdn);
        converter->AdpFDN2ResDN(fdn + kSeparator + "SH=1", resDn);
        wrong += converter->AdpResDN2DevID(resDn, back) != 0 || back != id;
        wrong += converter->GetNEDNSeparator() != kSeparator;
        ++rounds[t];
      }
    });
  }
  for (unsigned t = kConverting; t < kConverting + kLifecycle; ++t) {
    threads.emplace_back([&, t] {
      gate.arriveAndWait();
      while (!stop.load()) {
        wrong += ProductResourceIDConvert::instance() != converter;
        wrong += converter->finalize() != 0;
        wrong += converter->initialize(nullptr) != 0;  // already read: only traces
        ++rounds[t];
      }
    });
  }
  std::this_thread::sleep_for(kRunFor);
  stop = true;
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(wrong.load(), 0);
  for (long done : rounds) EXPECT_GT(done, 0);
  EXPECT_TRUE(isReady(*converter));
}

// The creators never touch the pointer they get: after destroy() it may be
// gone, and using it would be the host's error, not the converter's.
TEST_F(StressTest, DestroyRacesAFirstInstance) {
  constexpr int kCreators = 3;
  const auto deadline = std::chrono::steady_clock::now() + kRunFor;
  int round = 0;
  for (; round < 2 || std::chrono::steady_clock::now() < deadline; ++round) {
    StartingGate gate(kCreators + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < kCreators; ++c) {
      threads.emplace_back([&] {
        gate.arriveAndWait();
        ProductResourceIDConvert::instance();
      });
    }
    threads.emplace_back([&] {
      gate.arriveAndWait();
      ProductResourceIDConvert::destroy();
    });
    for (std::thread& thread : threads) thread.join();

    ASSERT_TRUE(converter_state::lockIsFree()) << "round " << round;
    if (const ProductResourceIDConvert* left = converter_state::published()) {
      ASSERT_TRUE(isReady(*left)) << "round " << round;
    }
    const ProductResourceIDConvert* next = ProductResourceIDConvert::instance();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(isReady(*next)) << "round " << round << ": the parameters were not read";
    ProductResourceIDConvert::destroy();
  }
  RecordProperty("rounds", round);
}

// Readers that wait for the first object without the lock, then take it from
// instance()'s lock-free path and read it at once. Only the store that
// publishes the pointer orders the object's initialisation before their
// reads, so ThreadSanitizer reports a race if that store does not release.
TEST_F(StressTest, ReadersOfAJustPublishedObjectSeeItReady) {
  constexpr int kReaders = 4;
  ProductResourceIDConvert** const slot = get(private_members::InstanceSlot{});
  const auto deadline = std::chrono::steady_clock::now() + kRunFor;
  std::atomic<long> wrong{0};
  int round = 0;
  for (; round < 2 || std::chrono::steady_clock::now() < deadline; ++round) {
    ProductResourceIDConvert::destroy();
    StartingGate gate(kReaders + 1);
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
      threads.emplace_back([&] {
        gate.arriveAndWait();
        // Relaxed, so that the wait itself orders nothing.
        while (__atomic_load_n(slot, __ATOMIC_RELAXED) == nullptr) std::this_thread::yield();
        const ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
        wrong += converter == nullptr || !isReady(*converter);
      });
    }
    threads.emplace_back([&] {
      gate.arriveAndWait();
      ProductResourceIDConvert::instance();
    });
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
  RecordProperty("rounds", round);
}

}  // namespace
