#include "Floors.h"

#include <charconv>
#include <cstdint>

#include <ace/OS_NS_stdio.h>

#include "DeviceIdDn.h"
#include "TraceClient.h"

namespace floors {
namespace {

// The converter's trace module and level, passed the way it passes them.
const int kModule = 1;
const vORNcommon::_ETraceLevel kDetail = vORNcommon::TRACE_DEBUG;

void* published = nullptr;

}  // namespace

void snprintfDeviceId(unsigned int devId, std::string& out) {
  char text[21];
  ACE_OS::snprintf(text, 20, "NE=%ld", static_cast<long>(static_cast<std::int32_t>(devId)));
  out.assign(text);
}

void toCharsDeviceId(unsigned int devId, std::string& out) {
  shared::DeviceIdDn dn;
  out.assign(dn, shared::writeDeviceIdDn(devId, dn));
}

unsigned int fromCharsNumber(const std::string& dn, std::size_t numberOffset) {
  std::int32_t number = 0;
  std::from_chars(dn.data() + numberOffset, dn.data() + dn.size(), number);
  return static_cast<unsigned int>(number);
}

void quietlyTracedAssign(const std::string& in, std::string& out) {
  // Asked for the entry message, the hook's function trace around the copy,
  // then asked for the exit message: with tracing off nothing more happens.
  vORNcommon::TraceClient::Instance()->checkValid(kDetail, kModule);
  {
    vORNcommon::FuncTraceWrapper scope(kModule, "floor");
    out = in;
  }
  vORNcommon::TraceClient::Instance()->checkValid(kDetail, kModule);
}

void* quietlyTracedAcquire() {
  vORNcommon::FuncTraceWrapper scope(kModule, "floor");
  return __atomic_load_n(&published, __ATOMIC_ACQUIRE);
}

void publish(void* pointer) { __atomic_store_n(&published, pointer, __ATOMIC_RELEASE); }

}  // namespace floors
