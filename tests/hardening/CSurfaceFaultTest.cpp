// Faults under the C surface: a failing allocation is PRIDC_E_MEMORY, any
// other exception PRIDC_E_INTERNAL, never an exception through a C caller;
// the outputs are left as after a failed conversion, and the next call
// works. The allocations fail through a replaced operator new, and the
// exceptions come from the recording services, which this program defines
// in place of the default ones (ELF only: a DLL can be given neither).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FailingAllocation.h"
#include "ProductResourceIDConvertC.h"
#include "RecordingServices.h"

namespace {

// Longer than a short string holds, so that copying them allocates.
const std::string kLongDn = "NE=42,Region=a-name-beyond-the-small-string-buffer";
const std::string kLongSeparator = "--separator-beyond-the-small-buffer--";

// A call of the surface that checks its own outputs against what a failure
// leaves, and returns its status.
struct Call {
  const char* name;
  std::function<int()> run;
};

int devIdToFdnLeavingNothing() {
  char buffer[32] = "stale";
  std::size_t length = 99;
  const int status = pridc_devid_to_fdn(42, buffer, sizeof buffer, &length);
  if (status != PRIDC_OK) {
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0u);
  }
  return status;
}

// Fails each allocation of `call` in turn, until it gets through with none
// left to fail. Every failure is PRIDC_E_MEMORY, or absorbed on the way (a
// trace record that could not be made); returns how many were PRIDC_E_MEMORY.
int failEachAllocation(const Call& call) {
  int memoryErrors = 0;
  for (long n = 1;; ++n) {
    if (n > 10000) {
      ADD_FAILURE() << call.name << " never got through";
      return memoryErrors;
    }
    failing_allocation::failAt(n);
    const int status = call.run();
    if (!failing_allocation::disarm()) {
      EXPECT_EQ(status, PRIDC_OK) << call.name << " with no failure left";
      return memoryErrors;
    }
    EXPECT_TRUE(status == PRIDC_E_MEMORY || status == PRIDC_OK)
        << call.name << ", allocation " << n << ": " << status;
    memoryErrors += status == PRIDC_E_MEMORY;
  }
}

class CSurfaceFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recording::reset();
    recording::setSetting("/vorn/eam/dn_separator", kLongSeparator);
  }
  void TearDown() override {
    failing_allocation::disarm();
    recording::reset();
  }
};

// The first call creates the converter, and a fault there reaches the
// caller as a status; the converter is created by a later call all the same.
TEST_F(CSurfaceFaultTest, FaultsOfTheFirstConversion) {
  recording::throwOnLookup(1);
  EXPECT_EQ(devIdToFdnLeavingNothing(), PRIDC_E_INTERNAL);
  recording::throwOnLookup(0);

  EXPECT_GE(failEachAllocation({"the first pridc_devid_to_fdn", devIdToFdnLeavingNothing}), 1);
  char separator[64];
  ASSERT_EQ(pridc_dn_separator(separator, sizeof separator, nullptr), PRIDC_OK);
  EXPECT_EQ(separator, kLongSeparator);
}

TEST_F(CSurfaceFaultTest, EachAllocationOfACallIsAMemoryError) {
  ASSERT_EQ(devIdToFdnLeavingNothing(), PRIDC_OK);  // the converter exists from here on
  const std::string batch = kLongDn + "\n" + kLongDn;
  std::FILE* settings = std::fopen("c_surface_fault_settings.xml", "w");
  ASSERT_NE(settings, nullptr);
  const bool written =
      std::fputs("<vorn><eam><dn_localne>OS=1,Region=a-long-local-nm</dn_localne></eam></vorn>\n",
                 settings) >= 0;
  ASSERT_TRUE(std::fclose(settings) == 0 && written);

  const std::vector<Call> calls = {
      {"pridc_resdn_to_fdn",
       [] {
         char buffer[128] = "stale";
         std::size_t length = 99;
         const int status =
             pridc_resdn_to_fdn(kLongDn.data(), kLongDn.size(), buffer, sizeof buffer, &length);
         if (status != PRIDC_OK) {
           EXPECT_TRUE(buffer[0] == '\0' && length == 0);
         }
         return status;
       }},
      {"pridc_fdn_to_devid",
       [] {
         std::uint32_t id = 99;
         const int status = pridc_fdn_to_devid(kLongDn.data(), kLongDn.size(), &id);
         EXPECT_EQ(id, status == PRIDC_OK ? 42u : 0u);
         return status;
       }},
      {"pridc_dn_separator",
       [] {
         char buffer[64] = "stale";
         std::size_t length = 99;
         const int status = pridc_dn_separator(buffer, sizeof buffer, &length);
         if (status != PRIDC_OK) {
           EXPECT_TRUE(buffer[0] == '\0' && length == 0);
         }
         return status;
       }},
      {"pridc_fdns_to_devids",
       [&batch] {
         std::uint32_t ids[2] = {99, 99};
         int statuses[2] = {99, 99};
         std::size_t firstFailed = 99;
         const int status =
             pridc_fdns_to_devids(batch.data(), batch.size(), '\n', ids, statuses, 2, &firstFailed);
         // A batch that fails as a whole has no result for any DN.
         for (int i = 0; i < 2; ++i) {
           EXPECT_EQ(statuses[i], status);
           EXPECT_EQ(ids[i], status == PRIDC_OK ? 42u : 0u);
         }
         EXPECT_EQ(firstFailed, status == PRIDC_OK ? 2u : 0u);
         return status;
       }},
      {"pridc_load_settings",
       [] {
         char message[128] = "stale";
         const int status =
             pridc_load_settings("c_surface_fault_settings.xml", message, sizeof message);
         if (status == PRIDC_E_MEMORY) {
           EXPECT_STREQ(message, "");
         }
         // The settings service reports memory that ran out while it read
         // the file as a file it could not use, and says so.
         if (status == PRIDC_E_SETTINGS) {
           EXPECT_NE(std::strstr(message, "out of memory"), nullptr) << message;
           return PRIDC_E_MEMORY;
         }
         return status;
       }},
  };
  for (const Call& call : calls) EXPECT_GE(failEachAllocation(call), 1) << call.name;
}

// A trace service that throws, on the failure path of a conversion.
TEST_F(CSurfaceFaultTest, AThrowingTraceIsAnInternalError) {
  ASSERT_EQ(devIdToFdnLeavingNothing(), PRIDC_OK);
  recording::throwFromTrace(true);
  std::uint32_t id = 99;
  EXPECT_EQ(pridc_fdn_to_devid("no-equals-sign", 14, &id), PRIDC_E_INTERNAL);
  EXPECT_EQ(id, 0u);
  recording::throwFromTrace(false);
  EXPECT_EQ(pridc_fdn_to_devid("NE=7", 4, &id), PRIDC_OK);
  EXPECT_EQ(id, 7u);
}

}  // namespace
