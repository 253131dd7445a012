// Faults inside the first instance(): the settings service or the trace
// service throws, or one allocation fails. Whatever the fault, the exception
// reaches the caller, the lock is free again, _instance holds nothing or a
// ready object, and the next instance() works. Leaks show in the sanitizer
// run, which checks every one of these paths.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ConverterState.h"
#include "FailingAllocation.h"
#include "ProductResourceIDConvert.h"
#include "RecordingServices.h"
#include "Watchdog.h"
#include "port/TestPort.h"

namespace {

using vORNsac::ProductResourceIDConvert;
using Parameters = std::pair<std::string, std::string>;

constexpr char kSeparatorKey[] = "/vorn/eam/dn_separator";
constexpr char kLocalNMKey[] = "/vorn/eam/dn_localne";
// Longer than a short string holds, so that storing each value allocates,
// and unlike the defaults, so that a value that was not read shows.
const Parameters kConfigured = {"--separator-beyond-the-small-buffer--",
                                "OS=1,Region=a-local-nm-beyond-the-small-buffer"};

const char* const kConstructor = "ProductResourceIDConvert, ProductResourceIDConvert()";
const char* const kDestructor = "ProductResourceIDConvert, ~ProductResourceIDConvert()";

Parameters parametersOf(const ProductResourceIDConvert& converter) {
  return {converter.GetNEDNSeparator(), converter.GetLocalNM()};
}

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProductResourceIDConvert::destroy();
    recording::reset();
    recording::setSetting(kSeparatorKey, kConfigured.first);
    recording::setSetting(kLocalNMKey, kConfigured.second);
  }
  void TearDown() override {
    failing_allocation::disarm();
    recording::reset();
    // A test that found the lock held must still end.
    watchdog::finishesInTime("destroy() after the test",
                             [] { ProductResourceIDConvert::destroy(); });
  }

  // What a fault must leave behind, checked once the fault is switched off.
  static void expectRecovered() {
    ASSERT_TRUE(converter_state::lockIsFree());
    if (const ProductResourceIDConvert* left = converter_state::published()) {
      EXPECT_EQ(parametersOf(*left), kConfigured) << "a published object is a ready one";
    }
    const Parameters next = watchdog::finishesInTime("instance() after the fault", [] {
      const ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
      return converter != nullptr ? parametersOf(*converter) : Parameters{};
    });
    EXPECT_EQ(next, kConfigured) << "the next instance() reads the parameters";
    watchdog::finishesInTime("destroy() after the fault",
                             [] { ProductResourceIDConvert::destroy(); });
    EXPECT_EQ(converter_state::published(), nullptr);
  }
};

struct ServiceFault {
  const char* name;
  void (*turn)(bool on);
};
void PrintTo(const ServiceFault& fault, std::ostream* out) { *out << fault.name; }

class ServiceFaultTest : public FaultTest, public ::testing::WithParamInterface<ServiceFault> {};

TEST_P(ServiceFaultTest, ExceptionPassesAndNothingStaysBehind) {
  GetParam().turn(true);
  EXPECT_THROW(ProductResourceIDConvert::instance(), recording::Failure);
  GetParam().turn(false);

  EXPECT_EQ(converter_state::published(), nullptr);
  int made = 0;
  int freed = 0;
  for (const recording::Record& r : recording::records()) {
    made += r.kind == recording::Record::kEnter && r.text == kConstructor;
    freed += r.kind == recording::Record::kExit && r.text == kDestructor;
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(freed, 1) << "the half-made object is freed";
  expectRecovered();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServiceFaultTest,
    ::testing::Values(
        ServiceFault{"FirstLookupThrows", [](bool on) { recording::throwOnLookup(on ? 1 : 0); }},
        ServiceFault{"SecondLookupThrows", [](bool on) { recording::throwOnLookup(on ? 2 : 0); }},
        ServiceFault{"SetBodyThrows", recording::throwFromSetBody},
        ServiceFault{"TraceThrows", recording::throwFromTrace}),
    [](const ::testing::TestParamInfo<ServiceFault>& instance) { return instance.param.name; });

// A function trace of the converter throws: on its own, or while the object
// that a first fault left half-made is freed. Only one exception can reach
// the caller, and it is the first: the process does not end in
// std::terminate, and nothing stays behind.
struct FunctionTraceFault {
  const char* name;
  const char* throwingTrace;
  void (*firstFault)(bool on);  // null: the function trace's is the only fault
  const char* expectedMessage;
};
void PrintTo(const FunctionTraceFault& fault, std::ostream* out) { *out << fault.name; }

class FunctionTraceFaultTest : public FaultTest,
                               public ::testing::WithParamInterface<FunctionTraceFault> {};

TEST_P(FunctionTraceFaultTest, TheFirstExceptionReachesTheCaller) {
  const FunctionTraceFault& fault = GetParam();
  recording::throwFromFunctionTrace(fault.throwingTrace);
  if (fault.firstFault != nullptr) fault.firstFault(true);
  std::string caught;
  try {
    ProductResourceIDConvert::instance();
  } catch (const recording::Failure& e) {
    caught = e.what();
  }
  if (fault.firstFault != nullptr) fault.firstFault(false);
  recording::throwFromFunctionTrace("");

  EXPECT_EQ(caught, fault.expectedMessage);
  EXPECT_EQ(converter_state::published(), nullptr);
  expectRecovered();
}

const char kFunctionTraceFails[] = "recording double: function trace fails";

INSTANTIATE_TEST_SUITE_P(
    Faults, FunctionTraceFaultTest,
    ::testing::Values(
        FunctionTraceFault{"InstanceTraceThrows", "ProductResourceIDConvert, instance()", nullptr,
                           kFunctionTraceFails},
        FunctionTraceFault{"ConstructorTraceThrows", kConstructor, nullptr, kFunctionTraceFails},
        FunctionTraceFault{"CleanupTraceThrowsAfterFirstLookup", kDestructor,
                           [](bool on) { recording::throwOnLookup(on ? 1 : 0); },
                           "recording double: lookup fails"},
        FunctionTraceFault{"CleanupTraceThrowsAfterSecondLookup", kDestructor,
                           [](bool on) { recording::throwOnLookup(on ? 2 : 0); },
                           "recording double: lookup fails"},
        FunctionTraceFault{"CleanupTraceThrowsAfterSetBody", kDestructor,
                           recording::throwFromSetBody, "recording double: setBody fails"},
        FunctionTraceFault{"CleanupTraceThrowsAfterTrace", kDestructor, recording::throwFromTrace,
                           "recording double: trace fails"}),
    [](const ::testing::TestParamInfo<FunctionTraceFault>& instance) {
      return instance.param.name;
    });

// The destructor's trace throws in destroy(): the exception reaches the
// caller, and the object is gone all the same (freed, unpublished, and the
// next instance() reads the parameters again).
TEST_F(FaultTest, DestroyPassesWhatTheDestructorsTraceThrowsAndLeavesNothing) {
  ASSERT_NE(ProductResourceIDConvert::instance(), nullptr);
  recording::throwFromFunctionTrace(kDestructor);
  std::string caught;
  try {
    ProductResourceIDConvert::destroy();
  } catch (const recording::Failure& e) {
    caught = e.what();
  }
  recording::throwFromFunctionTrace("");

  EXPECT_EQ(caught, kFunctionTraceFails);
  EXPECT_EQ(converter_state::published(), nullptr);
  expectRecovered();
}

// Fails the first allocation, then the second, and so on, until instance()
// gets through with no failure left to inject.
TEST_F(FaultTest, EachAllocationOfTheFirstInstanceMayFail) {
  if (!test_port::replacedAllocatorReachesLibraries()) {
    GTEST_SKIP() << "the converter's allocations do not go through this program's operator new";
  }
  constexpr long kGiveUp = 10000;
  long failedCalls = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, kGiveUp) << "instance() never got through";
    bool threw = false;
    failing_allocation::failAt(n);
    try {
      ProductResourceIDConvert::instance();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    if (!failing_allocation::disarm()) {
      EXPECT_FALSE(threw);
      break;  // n lies past the last allocation: the call made them all
    }
    SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
    failedCalls += threw;
    expectRecovered();
    if (HasFatalFailure()) return;
    recording::clearRecords();
  }
  // The object, the two values and the trace records all allocate.
  EXPECT_GE(failedCalls, 4);
}

// AdpFDN2ResDN clears its output first, so when the trace service or the
// copy throws, the caller's string holds no text of an earlier call: it is
// empty, or already the converted name.
TEST_F(FaultTest, AThrowingAdpFDN2ResDNLeavesNoStaleOutput) {
  ProductResourceIDConvert* const converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  // Longer than a short string holds, so that the copy allocates.
  const std::string fdn = "NE=1,Region=a-name-beyond-the-small-string-buffer";
  const std::string stale = "stale text of an earlier call";
  int throws = 0;
  const auto expectNoStaleText = [&](const std::string& fault, const std::function<void()>& arm,
                                     const std::function<bool()>& disarm) {
    std::string out = stale;  // shorter than fdn, so the copy must allocate
    bool threw = false;
    arm();
    try {
      converter->AdpFDN2ResDN(fdn, out);
    } catch (const std::exception&) {
      threw = true;
    }
    const bool injected = disarm();
    if (injected && threw) {
      ++throws;
      EXPECT_TRUE(out.empty() || out == fdn) << fault << ": " << out;
    } else if (injected) {
      EXPECT_EQ(out, fdn) << fault << ", absorbed (as a function trace's destructor does)";
    }
    return injected;
  };

  expectNoStaleText(
      "setBody throws", [] { recording::throwFromSetBody(true); },
      [] { return recording::throwFromSetBody(false), true; });
  expectNoStaleText(
      "trace throws", [] { recording::throwFromTrace(true); },
      [] { return recording::throwFromTrace(false), true; });
  EXPECT_EQ(throws, 2);
  // The copy's allocation fails only where this program's operator new is
  // also the converter's.
  if (!test_port::replacedAllocatorReachesLibraries()) return;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "AdpFDN2ResDN never got through";
    if (!expectNoStaleText(
            "allocation " + std::to_string(n) + " fails", [n] { failing_allocation::failAt(n); },
            [] { return failing_allocation::disarm(); })) {
      break;
    }
  }
  // Failed allocations before the copy and in it.
  EXPECT_GE(throws, 4);
}

}  // namespace
