// Memory that runs out under the class over the C surface, in the library
// or in the host's services (the recording double, handed over as the
// host's own): each member then throws std::bad_alloc and nothing else (not
// the std::runtime_error the class over C falls back on), and the next call
// works. One allocation fails at a time, each in turn. ELF only: a
// replaced operator new does not reach a DLL.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <typeinfo>

#include "ConverterFixture.h"
#include "FailingAllocation.h"

namespace {

using vORNsac::ProductResourceIDConvert;

// Longer than a short string holds, so that each copy allocates.
const std::string kLongSeparator = "--separator-beyond-the-small-buffer--";
const std::string kLongDn = "NE=42" + kLongSeparator + "Region=a-name-beyond-the-small-buffer";

// Fails each allocation of `call` in turn, until it gets through with none
// left to fail; each failure must come out as std::bad_alloc, or be
// absorbed. Returns how many came out.
int failEachAllocation(const std::string& name, const std::function<void()>& call) {
  int thrown = 0;
  for (long n = 1;; ++n) {
    if (n > 20000) {
      ADD_FAILURE() << name << " never got through";
      return thrown;
    }
    bool badAlloc = false;
    const char* other = nullptr;  // no allocation while the failure is armed
    failing_allocation::failAt(n);
    try {
      call();
    } catch (const std::bad_alloc&) {
      badAlloc = true;
    } catch (const std::exception& exception) {
      other = typeid(exception).name();
    } catch (...) {
      other = "an exception of no std::exception";
    }
    const bool injected = failing_allocation::disarm();
    EXPECT_EQ(other, nullptr) << name << ", allocation " << n << ": " << other;
    if (!injected) {
      EXPECT_FALSE(badAlloc) << name << " with no failure left";
      return thrown;
    }
    thrown += badAlloc;
  }
}

class ClassOverCFaultTest : public ConverterTest {
 protected:
  void SetUp() override {
    ConverterTest::SetUp();
    recording::setSetting("/vorn/eam/dn_separator", kLongSeparator);
  }
  void TearDown() override {
    failing_allocation::disarm();
    ConverterTest::TearDown();
  }
};

TEST_F(ClassOverCFaultTest, EachAllocationOfTheFirstInstanceIsABadAllocAndTheNextGetsThrough) {
  EXPECT_GE(failEachAllocation("instance()",
                               [] {
                                 ProductResourceIDConvert::destroy();
                                 static_cast<void>(ProductResourceIDConvert::instance());
                               }),
            1);
  EXPECT_EQ(ProductResourceIDConvert::instance()->GetNEDNSeparator(), kLongSeparator);
}

TEST_F(ClassOverCFaultTest, EachAllocationOfAMemberIsABadAlloc) {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  const struct {
    const char* name;
    std::function<void()> call;
  } members[] = {
      {"AdpResDN2FDN",
       [converter] {
         std::string fdn;
         converter->AdpResDN2FDN(kLongDn, fdn);
       }},
      {"AdpFDN2ResDN",
       [converter] {
         std::string resDn;
         converter->AdpFDN2ResDN(kLongDn, resDn);
       }},
      {"resourceId2Fdn",
       [converter] {
         std::string fdn;
         converter->resourceId2Fdn(kLongDn, fdn);
       }},
      {"AdpFDN2DevID",
       [converter] {
         unsigned int id = 0;
         converter->AdpFDN2DevID(kLongDn, id);
       }},
      {"AdpResDN2DevID of a DN that fails",
       [converter] {
         unsigned int id = 0;
         converter->AdpResDN2DevID(kLongSeparator, id);
       }},
      {"GetNEDNSeparator", [converter] { static_cast<void>(converter->GetNEDNSeparator()); }},
      {"the copy constructor", [converter] { static_cast<void>(copyOf(*converter)); }},
      {"finalize", [converter] { converter->finalize(); }},
  };
  for (const auto& member : members) {
    EXPECT_GE(failEachAllocation(member.name, member.call), 1) << member.name;
  }
}

}  // namespace
