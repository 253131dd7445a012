// Faults around the host's own services under the C surface, on the default
// services that forward to them: allocations that fail while a lookup's value
// is taken or a record forwarded, and in the handle functions, give
// PRIDC_E_MEMORY or, where the host's callback saw the failure and passed it
// on, PRIDC_E_SERVICE; never an exception through a C caller, and the next
// call works. ELF only: a replaced operator new does not reach a DLL.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "FailingAllocation.h"
#include "ProductResourceIDConvertC.h"

namespace {

// Longer than a short string holds, so that taking it allocates.
const std::string kLongSeparator = "--separator-beyond-the-small-buffer--";
const std::string kLongDn = "NE=42" + kLongSeparator + "Region=a-name-beyond-the-small-buffer";

int PRIDC_CALL lookUp(void* /*context*/, const char* key, size_t /*length*/, pridc_value* value) {
  if (std::strcmp(key, "/vorn/eam/dn_separator") != 0) return PRIDC_E_NOT_FOUND;
  // A failure of pridc_value_set is passed on as the callback's answer.
  return pridc_value_set(value, kLongSeparator.data(), kLongSeparator.size());
}

int PRIDC_CALL everyLevel(void* /*context*/, int /*level*/, int /*module*/, int* enabled) {
  *enabled = 1;
  return PRIDC_OK;
}

long g_records = 0;

int PRIDC_CALL countRecord(void* /*context*/, int /*level*/, int /*module*/, const char* /*text*/,
                           size_t /*length*/) {
  ++g_records;
  return PRIDC_OK;
}

// Services can be handed over once per process; the tests may run in one.
void handOverOnce() {
  static const bool handedOver = [] {
    pridc_trace_service service{};
    service.struct_size = sizeof service;
    service.is_enabled = everyLevel;
    service.record = countRecord;
    return pridc_use_settings(lookUp, nullptr) == PRIDC_OK &&
           pridc_use_trace(&service, nullptr) == PRIDC_OK;
  }();
  ASSERT_TRUE(handedOver);
}

// Whether the failure was injected: each call settles it right after its C
// call, before its checks allocate.
bool g_injected = false;

void settle() { g_injected = failing_allocation::disarm(); }

// Fails each allocation of `call` in turn, until it gets through with none
// left to fail. Each failure gives one of `failures` (or is absorbed);
// returns how many did not get through.
int failEachAllocation(const char* name, const std::function<int()>& call,
                       std::initializer_list<int> failures) {
  int failed = 0;
  for (long n = 1;; ++n) {
    if (n > 10000) {
      ADD_FAILURE() << name << " never got through";
      return failed;
    }
    failing_allocation::failAt(n);
    const int status = call();
    if (!g_injected) {
      EXPECT_EQ(status, PRIDC_OK) << name << " with no failure left";
      return failed;
    }
    bool expected = status == PRIDC_OK;
    for (const int failure : failures) expected = expected || status == failure;
    EXPECT_TRUE(expected) << name << ", allocation " << n << ": " << status;
    failed += status != PRIDC_OK;
  }
}

// Makes the converter afresh.
int makeTheConverter() {
  EXPECT_EQ(pridc_converter_destroy(), PRIDC_OK);
  pridc_converter* converter = nullptr;
  const int status = pridc_converter_instance(&converter);
  settle();
  EXPECT_EQ(converter == nullptr, status != PRIDC_OK);
  return status;
}

class CSurfaceServicesFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { handOverOnce(); }
  void TearDown() override { failing_allocation::disarm(); }
};

// Making the converter takes the lookup's value and forwards records: each
// allocation on the way fails it, and nothing is made until one gets
// through, which then has the value whole.
TEST_F(CSurfaceServicesFaultTest, EachAllocationOfMakingTheConverter) {
  const long recordsBefore = g_records;
  EXPECT_GE(failEachAllocation("pridc_converter_instance", makeTheConverter,
                               {PRIDC_E_MEMORY, PRIDC_E_SERVICE}),
            1);
  EXPECT_GT(g_records, recordsBefore);
  char separator[64];
  ASSERT_EQ(pridc_dn_separator(separator, sizeof separator, nullptr), PRIDC_OK);
  EXPECT_EQ(separator, kLongSeparator);
}

TEST_F(CSurfaceServicesFaultTest, EachAllocationOfTheHandleFunctions) {
  pridc_converter* converter = nullptr;
  ASSERT_EQ(pridc_converter_instance(&converter), PRIDC_OK);
  const std::function<int()> calls[] = {
      [converter] {
        pridc_converter* copy = converter;
        const int status = pridc_converter_copy(converter, &copy);
        settle();
        EXPECT_EQ(copy == nullptr, status != PRIDC_OK);
        if (status == PRIDC_OK) {
          EXPECT_EQ(pridc_converter_release(copy), PRIDC_OK);
        }
        return status;
      },
      [converter] {
        char buffer[128] = "stale";
        std::size_t length = 99;
        int result = 99;
        const int status = pridc_converter_fdn_to_resdn(converter, kLongDn.data(), kLongDn.size(),
                                                        buffer, sizeof buffer, &length, &result);
        settle();
        if (status == PRIDC_OK) {
          EXPECT_EQ(buffer, kLongDn);
        } else {
          EXPECT_TRUE(buffer[0] == '\0' && length == 0);
        }
        return status;
      },
      [converter] {
        std::uint32_t id = 99;
        const int status =
            pridc_converter_fdn_to_devid(converter, kLongDn.data(), kLongDn.size(), &id, nullptr);
        settle();
        EXPECT_EQ(id, status == PRIDC_OK ? 42u : 0u);
        return status;
      },
      [converter] {
        char buffer[64] = "stale";
        const int status = pridc_converter_dn_separator(converter, buffer, sizeof buffer, nullptr);
        settle();
        EXPECT_EQ(buffer, status == PRIDC_OK ? kLongSeparator : std::string());
        return status;
      },
  };
  int index = 0;
  for (const auto& call : calls) {
    const std::string name = "handle call " + std::to_string(index++);
    EXPECT_GE(failEachAllocation(name.c_str(), call, {PRIDC_E_MEMORY}), 1);
  }
}

}  // namespace
