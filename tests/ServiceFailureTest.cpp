// Each public member when a service throws: the service's own exception
// reaches the caller of that member (the double's own type, which nothing
// of the library throws or falls back on), and the member leaves its outputs
// as the linked class does; where the class over C leaves them otherwise,
// the test says so (docs/c.md names it).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "ConverterFixture.h"

namespace {

using vORNsac::ProductResourceIDConvert;

// What a member leaves in a text output the class over C writes through
// the C surface, when a service throws before the member is done.
#if defined(PRIDC_CLASS_OVER_C)
const char* const kTextLeftUntouched = "";
#else
const char* const kTextLeftUntouched = "stale";
#endif

struct Fault {
  const char* name;
  void (*turn)(bool on);
  const std::type_info& thrown;
};

const Fault kTraceThrows{"trace throws", recording::throwFromTrace,
                         typeid(recording::TraceFailure)};
const Fault kSetBodyThrows{"setBody throws", recording::throwFromSetBody,
                           typeid(recording::TraceFailure)};

// A function trace of `Label` throws.
template <const char* Label>
void functionTraceThrows(bool on) {
  recording::throwFromFunctionTrace(on ? Label : "");
}
constexpr char kInstance[] = "ProductResourceIDConvert, instance()";
constexpr char kDestroy[] = "ProductResourceIDConvert, destroy()";
constexpr char kFinalize[] = "ProductResourceIDConvert, finalize()";
constexpr char kResourceIdToFdn[] = "ProductResourceIDConvert, oid2Fdn()";
constexpr char kFdnToResourceId[] = "ProductResourceIDConvert, fdn2Oid()";
const std::type_info& kFunctionTraceFailure = typeid(recording::FunctionTraceFailure);

struct Case {
  const char* member;
  Fault fault;
  // Calls the member with the outputs; `text` starts "stale", `id` 99.
  std::function<void(ProductResourceIDConvert&, std::string& text, unsigned int& id)> call;
  std::string textLeft;
  unsigned int idLeft;
};

using ServiceFailureTest = ConverterTest;

TEST_F(ServiceFailureTest,
       TheServicesOwnExceptionReachesTheCallerAndTheOutputsAreAsTheClassLeavesThem) {
  const Case cases[] = {
      {"AdpResDN2FDN", kTraceThrows,
       [](ProductResourceIDConvert& c, std::string& text, unsigned int&) {
         c.AdpResDN2FDN("NE=1", text);
       },
       kTextLeftUntouched, 99},
      {"AdpResDN2FDN", kSetBodyThrows,
       [](ProductResourceIDConvert& c, std::string& text, unsigned int&) {
         c.AdpResDN2FDN("NE=1", text);
       },
       kTextLeftUntouched, 99},
      {"AdpFDN2ResDN", kTraceThrows,
       [](ProductResourceIDConvert& c, std::string& text, unsigned int&) {
         c.AdpFDN2ResDN("NE=1", text);
       },
       "", 99},
      {"resourceId2Fdn",
       {"its function trace throws", functionTraceThrows<kResourceIdToFdn>, kFunctionTraceFailure},
       [](ProductResourceIDConvert& c, std::string& text, unsigned int&) {
         c.resourceId2Fdn("NE=1", text);
       },
       kTextLeftUntouched,
       99},
      {"fdn2ResourceId",
       {"its function trace throws", functionTraceThrows<kFdnToResourceId>, kFunctionTraceFailure},
       [](ProductResourceIDConvert& c, std::string& text, unsigned int&) {
         c.fdn2ResourceId("NE=1", text);
       },
       kTextLeftUntouched,
       99},
      {"AdpResDN2DevID", kTraceThrows,
       [](ProductResourceIDConvert& c, std::string&, unsigned int& id) {
         c.AdpResDN2DevID("NE", id);
       },
       "stale", 99},
      {"AdpFDN2DevID", kSetBodyThrows,
       [](ProductResourceIDConvert& c, std::string&, unsigned int& id) {
         c.AdpFDN2DevID("NE", id);
       },
       "stale", 0},
      {"initialize", kTraceThrows,
       [](ProductResourceIDConvert& c, std::string&, unsigned int&) { c.initialize(nullptr); },
       "stale", 99},
      {"finalize",
       {"its function trace throws", functionTraceThrows<kFinalize>, kFunctionTraceFailure},
       [](ProductResourceIDConvert& c, std::string&, unsigned int&) { c.finalize(); },
       "stale",
       99},
      {"instance",
       {"its function trace throws", functionTraceThrows<kInstance>, kFunctionTraceFailure},
       [](ProductResourceIDConvert&, std::string&, unsigned int&) {
         static_cast<void>(ProductResourceIDConvert::instance());
       },
       "stale",
       99},
      {"destroy",
       {"its function trace throws", functionTraceThrows<kDestroy>, kFunctionTraceFailure},
       [](ProductResourceIDConvert&, std::string&, unsigned int&) {
         ProductResourceIDConvert::destroy();
       },
       "stale",
       99},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.member) + ", " + c.fault.name;
    ProductResourceIDConvert& converter = converterWithSeparator(",");
    std::string text = "stale";
    unsigned int id = 99;
    c.fault.turn(true);
    try {
      c.call(converter, text, id);
      ADD_FAILURE() << name << ": nothing thrown";
    } catch (const recording::Failure& failure) {
      EXPECT_EQ(typeid(failure), c.fault.thrown) << name << ": " << failure.what();
    } catch (const std::exception& other) {
      ADD_FAILURE() << name << ": " << typeid(other).name() << " " << other.what();
    }
    c.fault.turn(false);
    EXPECT_EQ(text, c.textLeft) << name;
    EXPECT_EQ(id, c.idLeft) << name;
    // The converter goes on.
    ProductResourceIDConvert* again = ProductResourceIDConvert::instance();
    ASSERT_NE(again, nullptr) << name;
    EXPECT_EQ(again->AdpFDN2DevID("NE=5", id), 0) << name;
  }
}

}  // namespace
