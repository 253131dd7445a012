// The converter's lifecycle and parameters, seen through the services a host
// links.

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ConverterFixture.h"

namespace {

using recording::enter;
using recording::exit;
using recording::message;
using vORNsac::ProductResourceIDConvert;

constexpr const char* kSeparatorKey = "/vorn/eam/dn_separator";
constexpr const char* kLocalNMKey = "/vorn/eam/dn_localne";
// One full read of the parameters, in the order the converter makes it. Tests compare the whole
// lookup list with this, so a repeated, missing or reordered lookup fails them.
const std::vector<std::string> kBothLookups = {kSeparatorKey, kLocalNMKey};

// The code a lookup reports for a key that has no setting. It reappears in the traces whenever the
// defaults stay in place.
const std::string kAbsentCodeText = std::to_string(recording::kAbsentCode);

// Texts of the function traces. They must match the converter's own character for character, since
// records are compared whole.
const char* const kInstance = "ProductResourceIDConvert, instance()";
const char* const kDestroy = "ProductResourceIDConvert, destroy()";
const char* const kFinalize = "ProductResourceIDConvert, finalize()";
const char* const kConstructor = "ProductResourceIDConvert, ProductResourceIDConvert()";
const char* const kDestructor = "ProductResourceIDConvert, ~ProductResourceIDConvert()";

using LifecycleTest = ConverterTest;

TEST_F(LifecycleTest, FirstInstanceCreatesReadsAndTraces) {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);

  EXPECT_EQ(recording::lookups(), kBothLookups);
  // The parameter messages come after the constructor's exit and before instance()'s, so reading
  // is a step that follows construction. In "= ,, iRet=" the first comma is the separator's value
  // and the second belongs to the message.
  const std::vector<recording::Record> expected = {
      enter(kInstance),
      enter(kConstructor),
      exit(kConstructor),
      message(3, "GetNEParameterFromXml :  m_strNEDNSeparator = ,, iRet=" + kAbsentCodeText),
      message(3, "GetNEParameterFromXml :  m_strLocalNM = OS=1, iRet=" + kAbsentCodeText),
      message(2, "ProductResourceIDConvert, GetNEParameterFromXml()! return " + kAbsentCodeText),
      exit(kInstance),
  };
  EXPECT_EQ(recording::records(), expected) << recording::describe(recording::records());
  EXPECT_EQ(converter->GetNEDNSeparator(), ",");
  EXPECT_EQ(converter->GetLocalNM(), "OS=1");
}

TEST_F(LifecycleTest, LaterInstancesReturnTheSameObjectWithoutReading) {
  ProductResourceIDConvert* first = ProductResourceIDConvert::instance();
  // Clears the traces but not the lookups, so the list below still holds the first call's two keys
  // and would grow if the second call read again.
  recording::clearRecords();

  EXPECT_EQ(ProductResourceIDConvert::instance(), first);
  EXPECT_EQ(recording::lookups(), kBothLookups);
  EXPECT_EQ(recording::records(),
            (std::vector<recording::Record>{enter(kInstance), exit(kInstance)}));
}

TEST_F(LifecycleTest, ConfiguredParametersReplaceTheDefaults) {
  // Settings have to be in place before the first instance(), which is when they are read; later
  // calls do not look at them.
  recording::setSetting(kSeparatorKey, ";");
  recording::setSetting(kLocalNMKey, "OS=7");
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();

  EXPECT_EQ(converter->GetNEDNSeparator(), ";");
  EXPECT_EQ(converter->GetLocalNM(), "OS=7");
  const std::vector<recording::Record> expected = {
      message(3, "GetNEParameterFromXml :  m_strNEDNSeparator = ;, iRet=0"),
      message(3, "GetNEParameterFromXml :  m_strLocalNM = OS=7, iRet=0"),
      message(2, "ProductResourceIDConvert, GetNEParameterFromXml()! return 0"),
  };
  EXPECT_EQ(recording::messages(), expected);
}

// Each lookup with a code of its own, and a value written or not whatever
// the code: the members hold what the service wrote, each trace shows its
// lookup's code, and initialisation reports the second lookup's code.
TEST_F(LifecycleTest, EachParameterTakesWhatItsLookupWroteAndTheSecondCodeIsReported) {
  // What the settings service does for one key. Code and value are independent, so a case can
  // write a value and still report a failure, or report success and write nothing.
  struct Lookup {
    int code;
    const char* written;  // null: the value is left as it was
  };
  const struct {
    Lookup separator;
    Lookup localNM;
    std::string expectedSeparator;
    std::string expectedLocalNM;
  } cases[] = {
      {{3, nullptr}, {9, nullptr}, ",", "OS=1"},
      {{4, ";"}, {-1, "OS=5"}, ";", "OS=5"},  // written together with a failure code
      {{0, "/"}, {12, nullptr}, "/", "OS=1"},
      {{5, nullptr}, {0, "OS=8"}, ",", "OS=8"},
      {{0, nullptr}, {-2, ""}, ",", ""},  // found with nothing written; an empty text written
  };
  for (const auto& c : cases) {
    // Without destroy() the object of the previous case would be returned with its old parameters,
    // and no lookup would run.
    ProductResourceIDConvert::destroy();
    recording::reset();
    recording::setLookup(kSeparatorKey, c.separator.code, c.separator.written);
    recording::setLookup(kLocalNMKey, c.localNM.code, c.localNM.written);
    const ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
    // A non-zero code from either lookup does not stop instance() from giving an object.
    ASSERT_NE(converter, nullptr);

    EXPECT_EQ(converter->GetNEDNSeparator(), c.expectedSeparator);
    EXPECT_EQ(converter->GetLocalNM(), c.expectedLocalNM);
    // For the second case the messages are ";" with iRet=4, "OS=5" with iRet=-1, and a return of
    // -1: the first lookup's code appears only in its own message.
    const std::vector<recording::Record> expected = {
        message(3, "GetNEParameterFromXml :  m_strNEDNSeparator = " + c.expectedSeparator +
                       ", iRet=" + std::to_string(c.separator.code)),
        message(3, "GetNEParameterFromXml :  m_strLocalNM = " + c.expectedLocalNM +
                       ", iRet=" + std::to_string(c.localNM.code)),
        message(2, "ProductResourceIDConvert, GetNEParameterFromXml()! return " +
                       std::to_string(c.localNM.code)),
    };
    EXPECT_EQ(recording::messages(), expected) << recording::describe(recording::messages());
  }
}

// An empty setting counts as a value and does not fall back to ",". A converter set up this way
// finds no components in any DN.
TEST_F(LifecycleTest, AnEmptyConfiguredSeparatorIsKept) {
  recording::setSetting(kSeparatorKey, "");
  EXPECT_EQ(ProductResourceIDConvert::instance()->GetNEDNSeparator(), "");
}

TEST_F(LifecycleTest, GettersReturnCopies) {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  std::string separator = converter->GetNEDNSeparator();
  std::string localNM = converter->GetLocalNM();
  separator += "changed";
  localNM.clear();
  EXPECT_EQ(converter->GetNEDNSeparator(), ",");
  EXPECT_EQ(converter->GetLocalNM(), "OS=1");
}

// Once the process's flag is set, initialize() returns 0 before any lookup; the unchanged lookup
// list shows this.
TEST_F(LifecycleTest, RepeatedInitializeOnlyWritesTheNotice) {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  recording::clearRecords();

  EXPECT_EQ(converter->initialize(nullptr), 0);
  EXPECT_EQ(recording::lookups(), kBothLookups);
  EXPECT_EQ(recording::records(),
            (std::vector<recording::Record>{
                message(5, "@@@ProductResourceIDConvert::initialize return 0 for isInit = true")}));
}

// finalize() neither frees the object nor clears the flag: instance() still gives the same
// pointer, and a further initialize() does not read again.
TEST_F(LifecycleTest, FinalizeOnlyTracesAndLeavesTheObjectUsable) {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  recording::clearRecords();

  EXPECT_EQ(converter->finalize(), 0);
  EXPECT_EQ(recording::records(),
            (std::vector<recording::Record>{enter(kFinalize), exit(kFinalize)}));
  EXPECT_EQ(ProductResourceIDConvert::instance(), converter);
  std::string fdn;
  EXPECT_EQ(converter->AdpDevID2FDN(42, fdn), 0);
  EXPECT_EQ(fdn, "NE=42");
  EXPECT_EQ(converter->initialize(nullptr), 0);  // still initialised
  EXPECT_EQ(recording::lookups(), kBothLookups);
}

TEST_F(LifecycleTest, DestroyDeletesAndTheNextInstanceStartsAfresh) {
  ProductResourceIDConvert::instance();
  recording::clearRecords();

  ProductResourceIDConvert::destroy();
  // The destructor's pair lies inside destroy()'s, so the object is gone before destroy() traces
  // its exit.
  const std::vector<recording::Record> expected = {enter(kDestroy), enter(kDestructor),
                                                   exit(kDestructor), exit(kDestroy)};
  EXPECT_EQ(recording::records(), expected) << recording::describe(recording::records());

  recording::setSetting(kSeparatorKey, "/");
  ProductResourceIDConvert* fresh = ProductResourceIDConvert::instance();
  ASSERT_NE(fresh, nullptr);
  // Four entries, two for each object, because the list keeps growing across destroy().
  EXPECT_EQ(recording::lookups(),
            (std::vector<std::string>{kSeparatorKey, kLocalNMKey, kSeparatorKey, kLocalNMKey}));
  EXPECT_EQ(fresh->GetNEDNSeparator(), "/");
}

// The lookup count follows the flag: 2 after instance(), then 4 because the first destroy()
// cleared the flag and the copy read again. The second destroy() finds no object, hence no
// destructor trace, yet the count of 6 at the end shows that it cleared the flag once more.
TEST_F(LifecycleTest, DestroyWithoutAnObjectClearsTheProcessFlag) {
  ProductResourceIDConvert& copy = copyOf(*ProductResourceIDConvert::instance());
  ProductResourceIDConvert::destroy();
  copy.initialize(nullptr);  // the flag is the process's: the copy reads
  ASSERT_EQ(recording::lookups().size(), 4u);
  recording::clearRecords();

  ProductResourceIDConvert::destroy();
  EXPECT_EQ(recording::records(),
            (std::vector<recording::Record>{enter(kDestroy), exit(kDestroy)}));
  copy.initialize(nullptr);
  EXPECT_EQ(recording::lookups().size(), 6u);
}

// initialize() on a copy sets the process's flag while no object exists; the
// next instance() still builds an object that reads its parameters.
TEST_F(LifecycleTest, AFreshObjectReadsItsParametersEvenAfterACopysInitialize) {
  ProductResourceIDConvert& copy = copyOf(*ProductResourceIDConvert::instance());
  ProductResourceIDConvert::destroy();
  copy.initialize(nullptr);
  recording::setSetting(kSeparatorKey, "/");
  recording::clearRecords();

  ProductResourceIDConvert* fresh = ProductResourceIDConvert::instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetNEDNSeparator(), "/");
  EXPECT_EQ(fresh->GetLocalNM(), "OS=1");
  // Two lookups each for the first object, the copy and the fresh object. A count of 4 would mean
  // that the fresh object trusted the flag the copy had set.
  EXPECT_EQ(recording::lookups().size(), 6u);
  EXPECT_EQ(
      recording::messages().back(),
      message(2, "ProductResourceIDConvert, GetNEParameterFromXml()! return " + kAbsentCodeText));
}

// A service that writes and then throws leaves what it wrote in the member
// of a copy whose initialize() read the parameters.
TEST_F(LifecycleTest, ALookupThatThrowsAfterWritingLeavesWhatItWrote) {
  ProductResourceIDConvert& copy = copyOf(*ProductResourceIDConvert::instance());
  ProductResourceIDConvert::destroy();
  recording::setLookup(kSeparatorKey, 0, "/");
  recording::throwOnLookup(1);
  EXPECT_THROW(copy.initialize(nullptr), recording::LookupFailure);
  EXPECT_EQ(copy.GetNEDNSeparator(), "/");
  EXPECT_EQ(copy.GetLocalNM(), "OS=1");
}

TEST_F(LifecycleTest, CopiesAreMemberwiseAndSilent) {
  recording::setSetting(kSeparatorKey, "#");
  recording::setSetting(kLocalNMKey, "OS=9");
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  recording::clearRecords();

  ProductResourceIDConvert& copy = copyOf(*converter);
  EXPECT_EQ(copy.GetNEDNSeparator(), "#");
  EXPECT_EQ(copy.GetLocalNM(), "OS=9");
  unsigned int id = 0;
  EXPECT_EQ(copy.AdpResDN2DevID("NE=5#SH=1", id), 0);
  EXPECT_EQ(id, 5u);

  // Gives the source of the assignment other values than the copy holds, so that the comparison
  // shows both members being replaced.
  ProductResourceIDConvert::destroy();
  recording::reset();
  ProductResourceIDConvert* other = ProductResourceIDConvert::instance();  // defaults
  copy = *other;
  EXPECT_EQ(copy.GetNEDNSeparator(), ",");
  EXPECT_EQ(copy.GetLocalNM(), "OS=1");
  // Assigning to a copy leaves the process's own object as it was.
  EXPECT_EQ(ProductResourceIDConvert::instance(), other);
  // The instance() calls above left traces, so the assignment is repeated on a cleared record to
  // show that it writes none.
  recording::clearRecords();
  copy = *other;
  EXPECT_TRUE(recording::records().empty());
}

TEST_F(LifecycleTest, ConcurrentFirstCallsShareOneObjectAndOneRead) {
  constexpr int kThreads = 16;
  std::vector<ProductResourceIDConvert*> seen(kThreads, nullptr);
  // Acts as a starting gate: each thread counts itself down and then spins until the count is 0,
  // so that all 16 reach instance() as close together as possible.
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      // The vector has its full size before the threads start and each thread writes only its own
      // element, so no lock is needed.
      seen[i] = ProductResourceIDConvert::instance();
    });
  }
  for (std::thread& t : threads) t.join();

  ASSERT_NE(seen[0], nullptr);
  for (ProductResourceIDConvert* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(recording::lookups(), kBothLookups);
  // Equal pointers alone would not show that a second object was built and thrown away, so the
  // constructor's traces are counted as well.
  int constructed = 0;
  for (const recording::Record& r : recording::records()) {
    constructed += r.kind == recording::Record::kEnter && r.text == kConstructor;
  }
  EXPECT_EQ(constructed, 1);
}

// A settings service that throws: the exception reaches the caller, the half
// made object is freed, nothing is published, and the lock is free again.
class ThrowingSettingsTest : public ConverterTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThrowingSettingsTest, InstanceThrowsAndTheNextCallWorks) {
  recording::throwOnLookup(GetParam());
  EXPECT_THROW(ProductResourceIDConvert::instance(), recording::LookupFailure);

  const std::vector<recording::Record> all = recording::records();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], exit(kDestructor)) << recording::describe(all);
  EXPECT_EQ(all.back(), exit(kInstance));

  recording::setSetting(kSeparatorKey, ";");
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(converter->GetNEDNSeparator(), ";");  // read afresh, not skipped
}

// With 1 the read fails at the separator; with 2 the separator has already been read when the
// second lookup throws.
INSTANTIATE_TEST_SUITE_P(FirstOrSecondLookup, ThrowingSettingsTest, ::testing::Values(1, 2));

// The settings service throws, and so does the function trace of the half
// made object's destructor as it is freed: the caller gets the first, the
// cause.
TEST_F(LifecycleTest, TheCauseReachesTheCallerWhenFreeingTheHalfMadeObjectThrowsToo) {
  recording::throwOnLookup(1);
  recording::throwFromFunctionTrace(kDestructor);
  EXPECT_THROW(ProductResourceIDConvert::instance(), recording::LookupFailure);
  recording::throwFromFunctionTrace("");
  EXPECT_NE(ProductResourceIDConvert::instance(), nullptr);
}

#if defined(PRIDC_CLASS_OVER_C)
// A service that calls instance() or destroy() while the library makes the
// converter, with the lock that guards it held, gets std::logic_error at
// once instead of waiting for that lock for ever; the call that made the
// converter rethrows it, and the next one works.
class ReenteringServiceTest : public ConverterTest,
                              public ::testing::WithParamInterface<void (*)()> {};

TEST_P(ReenteringServiceTest, GetsALogicErrorAndTheNextCallWorks) {
  recording::callDuringLookup(GetParam());
  EXPECT_THROW(ProductResourceIDConvert::instance(), std::logic_error);
  recording::callDuringLookup(nullptr);
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  std::string fdn;
  EXPECT_EQ(converter->AdpDevID2FDN(1, fdn), 0);
  EXPECT_EQ(fdn, "OS=1");
}

INSTANTIATE_TEST_SUITE_P(
    InstanceOrDestroy, ReenteringServiceTest,
    ::testing::Values([] { static_cast<void>(ProductResourceIDConvert::instance()); },
                      [] { ProductResourceIDConvert::destroy(); }));
#endif

// destroy() racing a first instance() must never publish an object that
// skipped reading its parameters.
TEST_F(LifecycleTest, DestroyRacingFirstInstanceNeverSkipsTheRead) {
  recording::setSetting(kSeparatorKey, ";");
  recording::enableLevels({});
  for (int round = 0; round < 200; ++round) {
    // Both wait for the start together; yielding, so that on a machine with
    // fewer free cores than threads the waiting does not hold off the thread
    // that gives the start.
    std::atomic<bool> go{false};
    std::thread creator([&] {
      while (!go.load()) std::this_thread::yield();
      ProductResourceIDConvert::instance();
    });
    std::thread destroyer([&] {
      while (!go.load()) std::this_thread::yield();
      ProductResourceIDConvert::destroy();
    });
    go.store(true);
    creator.join();
    destroyer.join();
    ASSERT_EQ(ProductResourceIDConvert::instance()->GetNEDNSeparator(), ";") << "round " << round;
    ProductResourceIDConvert::destroy();
  }
}

}  // namespace
