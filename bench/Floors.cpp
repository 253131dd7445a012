/*
 * Writes and reads device-ID DNs with little more than snprintf, to_chars, from_chars and memchr,
 * and repeats the trace calls around a string copy and a pointer load. The to_chars writers take
 * the keyword from the shared device-ID code, while the snprintf one writes "NE" for any ID. The
 * readers check neither keywords nor parse errors. The one piece of shared state is a pointer that
 * publish() stores and quietlyTracedAcquire() loads, null until then.
 */
#include "Floors.h"

#include <charconv>
#include <cstdint>
#include <cstring>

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
  // The cast to 32 bits comes first so that high IDs turn negative even where long has 64 bits:
  // 0xFFFFFFFF gives "NE=-1", not "NE=4294967295". The longest text, "NE=-2147483648", has 14
  // characters and fits.
  ACE_OS::snprintf(text, 20, "NE=%ld", static_cast<long>(static_cast<std::int32_t>(devId)));
  out.assign(text);
}

void toCharsDeviceId(unsigned int devId, std::string& out) {
  shared::DeviceIdDn dn;
  out.assign(dn, shared::writeDeviceIdDn(devId, dn));
}

int toCharsDeviceIdInto(std::uint32_t devId, char* buffer, std::size_t size, std::size_t* length) {
  shared::DeviceIdDn dn;
  const std::size_t written = shared::writeDeviceIdDn(devId, dn);
  *length = written;
  // Equality fails too, because the NUL needs a byte: "OS=1" has length 4 and needs a size of 5.
  // On failure `length` is already set and `buffer` is untouched.
  if (written >= size) return -1;
  std::memcpy(buffer, dn, written);
  buffer[written] = '\0';
  return 0;
}

std::size_t toCharsDeviceIdsJoined(const std::uint32_t* devIds, std::size_t count, char delimiter,
                                   char* buffer) {
  char* out = buffer;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) *out++ = delimiter;
    // Room for a whole DN is there, so it is written in place.
    const std::string_view keyword = shared::deviceIdRange(devIds[i]).keyword;
    std::memcpy(out, keyword.data(), keyword.size());
    out += keyword.size();
    *out++ = '=';
    // Eleven characters hold the longest value, "-2147483648", so to_chars cannot run out of room
    // and its end pointer is where the next DN continues.
    out = std::to_chars(out, out + 11, static_cast<std::int32_t>(devIds[i])).ptr;
  }
  *out = '\0';
  return static_cast<std::size_t>(out - buffer);
}

std::size_t fromCharsNumbersJoined(std::string_view text, char delimiter, std::uint32_t* devIds,
                                   std::size_t count) {
  const char* at = text.data();
  const char* const end = at + text.size();
  std::size_t read = 0;
  // For "NE=42\nOS=1" the first pass reads 42, finds the delimiter at offset 5 and resumes at 6.
  // The last DN has no delimiter after it, so `at` becomes `end` and the loop stops.
  while (read < count && at < end) {
    const auto* equals =
        static_cast<const char*>(std::memchr(at, '=', static_cast<std::size_t>(end - at)));
    if (equals == nullptr) break;
    std::int32_t number = 0;
    at = std::from_chars(equals + 1, end, number).ptr;
    devIds[read++] = static_cast<std::uint32_t>(number);
    const auto* delimiterAt =
        static_cast<const char*>(std::memchr(at, delimiter, static_cast<std::size_t>(end - at)));
    at = delimiterAt != nullptr ? delimiterAt + 1 : end;
  }
  return read;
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
    // The inner block makes the wrapper's destructor run before the second checkValid.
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
