// The C surface: the process's converter behind plain functions, status
// codes and caller-owned buffers (the default services' are in
// DefaultServices.cpp).

#include "ProductResourceIDConvertC.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "ByteCount.h"
#include "DeviceIdDn.h"
#include "DnParsing.h"
#include "ProductResourceIDConvert.h"
#include "Surface.h"

namespace {

using pridc_c::guarded;
using pridc_c::ProductResourceIDConvert;
using pridc_c::textIn;
using pridc_c::TextOut;
using pridc_c::withConverter;

// The header's version is written out by hand for hosts to compare at
// compile time; a release that forgets it does not build.
static_assert(PRIDC_VERSION_MAJOR == PRIDC_PROJECT_VERSION_MAJOR &&
                  PRIDC_VERSION_MINOR == PRIDC_PROJECT_VERSION_MINOR &&
                  PRIDC_VERSION_PATCH == PRIDC_PROJECT_VERSION_PATCH,
              "ProductResourceIDConvertC.h's PRIDC_VERSION_ macros are the project version");

using DnToDevId = int (ProductResourceIDConvert::*)(const std::string&, unsigned int&);
using DnToDn = int (ProductResourceIDConvert::*)(const std::string&, std::string&);

// Room for every device ID's DN and its NUL in a buffer of
// PRIDC_DEVID_DN_MAX + 1 bytes, the size the header promises will do: a DN
// written where that much room is left needs no copy and no check.
static_assert(sizeof(shared::DeviceIdDn) <= PRIDC_DEVID_DN_MAX + 1,
              "the writer's room fits in the header's bound");

// Writes the DN of `deviceId` at `at`, which has room for any DN, and returns
// its length.
[[nodiscard]] std::size_t writeDnInPlace(std::uint32_t deviceId, char* at) noexcept {
  // The writer's array is of char, whose objects may be written through it.
  return shared::writeDeviceIdDn(deviceId, *reinterpret_cast<shared::DeviceIdDn*>(at));
}

// The DN of `deviceId` by the rules of text out: PRIDC_OK or PRIDC_E_BUFFER.
[[nodiscard]] int writeDn(std::uint32_t deviceId, const TextOut& out) noexcept {
  if (out.size >= sizeof(shared::DeviceIdDn)) {
    const std::size_t length = writeDnInPlace(deviceId, out.buffer);
    out.buffer[length] = '\0';
    if (out.length != nullptr) *out.length = length;
    return PRIDC_OK;
  }
  shared::DeviceIdDn dn;
  const std::size_t length = shared::writeDeviceIdDn(deviceId, dn);
  return out.write({dn, length});
}

// AdpDevID2FDN and AdpDevID2ResDN give the same DN for every ID, and
// neither fails: both directions' calls and batches write it with the one
// writer of a device ID's DN, which takes a fraction of the time of the
// class's snprintf.
[[nodiscard]] int devIdToDn(std::uint32_t deviceId, const TextOut& out) {
  if (!out.valid()) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  // Once the converter exists, writing a DN calls neither the class nor a
  // service and throws nothing: the guard would have nothing to catch and a
  // call's notes nothing to note.
  if (pridc_c::heldConverter() != nullptr) return writeDn(deviceId, out);
  // The class is not called, but a call is a first use like any other: it
  // creates the converter, which reads its settings.
  const int status =
      withConverter([&](ProductResourceIDConvert&) { return writeDn(deviceId, out); });
  // No conversion fails, but creating the converter may.
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER) out.clear();
  return status;
}

// Reads the device ID of `dn` in place with the converter's DN separator,
// as the class reads it: PRIDC_OK with the ID in `deviceId`, or
// PRIDC_E_CONVERSION where the class would refuse the DN. A separator too
// long for a short string is copied on the heap, so memory can run out.
[[nodiscard]] int readInPlace(const ProductResourceIDConvert& instance, std::string_view dn,
                              std::uint32_t& deviceId) noexcept {
  try {
    const std::int64_t read = shared::dn::deviceIdOfDn(dn, instance.GetNEDNSeparator());
    if (read == shared::dn::kNoDeviceIdNumber) return PRIDC_E_CONVERSION;
    deviceId = static_cast<std::uint32_t>(read);
    return PRIDC_OK;
  } catch (const std::bad_alloc&) {
    return PRIDC_E_MEMORY;
  } catch (...) {
    return PRIDC_E_INTERNAL;
  }
}

[[nodiscard]] int dnToDevId(DnToDevId conversion, const char* dn, std::size_t dnLength,
                            std::uint32_t* deviceId) {
  if (deviceId == nullptr) return PRIDC_E_ARGUMENT;
  *deviceId = 0;
  std::string_view given;
  if (!textIn(dn, dnLength, given)) return PRIDC_E_ARGUMENT;
  // Once the converter exists, a DN that reads costs neither a copy into the
  // std::string the class takes nor the guard of a call into the class: the
  // class would read it the same way and trace nothing. Only a DN that it
  // refuses goes to the class, for the class's refusal and trace records.
  if (const ProductResourceIDConvert* const held = pridc_c::heldConverter()) {
    const int status = readInPlace(*held, given, *deviceId);
    if (status != PRIDC_E_CONVERSION) return status;
  }
  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    const std::string text(given);
    unsigned int id = 0;
    const int code = (instance.*conversion)(text, id);
    *deviceId = id;
    return code == 0 ? PRIDC_OK : PRIDC_E_CONVERSION;
  });
  // A host's leave that failed after the conversion: no result.
  if (status != PRIDC_OK && status != PRIDC_E_CONVERSION) *deviceId = 0;
  return status;
}

[[nodiscard]] int dnToDn(DnToDn conversion, const char* dn, std::size_t dnLength,
                         const TextOut& out) {
  std::string_view given;
  if (!out.valid() || !textIn(dn, dnLength, given)) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    const std::string text(given);
    std::string result;
    if ((instance.*conversion)(text, result) != 0) return PRIDC_E_CONVERSION;
    return out.write(result);
  });
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER) out.clear();
  return status;
}

[[nodiscard]] int parameter(std::string (ProductResourceIDConvert::*getter)() const,
                            const TextOut& out) {
  if (!out.valid()) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  const int status = withConverter(
      [&](ProductResourceIDConvert& instance) { return out.write((instance.*getter)()); });
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER) out.clear();
  return status;
}

// Writes the DNs of `count` IDs joined by `delimiter` into `buffer` while
// they fit in `size` bytes with a NUL after them, and returns their whole
// length; past what fits only the length is counted. Writes no NUL.
[[nodiscard]] std::size_t joinDns(const std::uint32_t* deviceIds, std::size_t count, char delimiter,
                                  char* buffer, std::size_t size) noexcept {
  std::size_t needed = 0;
  shared::DeviceIdDn dn;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t delimiterLength = i > 0 ? 1 : 0;
    // In place while there is room for the delimiter and the writer's
    // array, which holds any DN and the NUL after it.
    if (needed < size && size - needed >= delimiterLength + sizeof dn) {
      if (i > 0) buffer[needed++] = delimiter;
      needed += writeDnInPlace(deviceIds[i], buffer + needed);
      continue;
    }
    const std::size_t length = shared::writeDeviceIdDn(deviceIds[i], dn);
    const std::size_t piece = length + delimiterLength;
    // Once a DN did not fit, `needed` is past the buffer and nothing more
    // is written.
    if (needed + piece < size) {
      if (i > 0) buffer[needed++] = delimiter;
      std::memcpy(buffer + needed, dn, length);
      needed += length;
    } else {
      needed += piece;
    }
  }
  return needed;
}

[[nodiscard]] int devIdsToDns(const std::uint32_t* deviceIds, std::size_t count, char delimiter,
                              const TextOut& out) {
  // Refused before anything is read or written. Up to the bound every DN
  // and its delimiter fit in PRIDC_DEVID_DN_MAX + 1 bytes, so the length
  // counted below never wraps.
  if (!out.valid() || (deviceIds == nullptr && count > 0)) return PRIDC_E_ARGUMENT;
  if (count > PRIDC_DEVIDS_COUNT_MAX) return PRIDC_E_OVERFLOW;
  // The class is not called, but a batch is a first use like any other: it
  // creates the converter, which reads its settings.
  const int status = withConverter([&](ProductResourceIDConvert&) {
    const std::size_t needed = joinDns(deviceIds, count, delimiter, out.buffer, out.size);
    if (out.length != nullptr) *out.length = needed;
    if (needed >= out.size) {
      if (out.size > 0) out.buffer[0] = '\0';
      return PRIDC_E_BUFFER;
    }
    out.buffer[needed] = '\0';
    return PRIDC_OK;
  });
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER) out.clear();
  return status;
}

// Whether `text` holds `count` DNs joined by `delimiter`: count - 1
// delimiters, or for count 0 no text at all.
[[nodiscard]] bool holdsDns(std::string_view text, char delimiter, std::size_t count) noexcept {
  if (count == 0) return text.empty();
  return pridc_c::countOf(delimiter, text) == count - 1;
}

// Aligned to a cache line: where the linker put the loop below moved the
// batch's time by up to a quarter from one build to the next.
[[nodiscard, gnu::aligned(64)]] int dnsToDevIds(DnToDevId conversion, const char* dns,
                                                std::size_t dnsLength, char delimiter,
                                                std::uint32_t* deviceIds, int* statuses,
                                                std::size_t count, std::size_t* firstFailed) {
  // Refused before anything is read or written: no array of more IDs than
  // the bound has a size that size_t holds.
  std::string_view text;
  if (!textIn(dns, dnsLength, text) || (deviceIds == nullptr && count > 0)) {
    return PRIDC_E_ARGUMENT;
  }
  if (count > PRIDC_DNS_COUNT_MAX) return PRIDC_E_OVERFLOW;
  // A text that holds another number of DNs than `count` converts nothing,
  // writes nothing and traces nothing, and that is known only at its end.
  // By then a pass that converted would have overwritten what the caller's
  // arrays held and traced the DNs that failed, neither of which can be
  // taken back: so the delimiters are counted in a pass of their own first,
  // a count that the compiler turns into vector compares, and the DNs are
  // read in a second.
  if (!holdsDns(text, delimiter, count)) return PRIDC_E_ARGUMENT;

  // Every ID and status is written once, by the loop; a call that fails as
  // a whole writes them all below instead.
  std::size_t failed = count;
  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    // Read once for the batch: the class writes it only as the converter is
    // made.
    const std::string separator = instance.GetNEDNSeparator();
    // A DN is read in place, with the rule the class reads it with, and
    // only one that fails goes to the class, copied into the std::string it
    // takes: the class reads it the same way, fails the same way, and
    // leaves the single form's trace records (a success leaves none).
    std::string failing;
    std::string_view rest = text;
    for (std::size_t i = 0; i < count; ++i) {
      // The last DN runs to the end of the text: the count says it holds no
      // delimiter.
      const std::size_t end = i + 1 < count ? rest.find(delimiter) : rest.size();
      const std::string_view dn = rest.substr(0, end);
      rest.remove_prefix(i + 1 < count ? end + 1 : end);
      const std::int64_t read = shared::dn::deviceIdOfDn(dn, separator);
      unsigned int id = static_cast<std::uint32_t>(read);
      bool converted = read != shared::dn::kNoDeviceIdNumber;
      if (!converted) {
        failing.assign(dn);
        id = 0;
        converted = (instance.*conversion)(failing, id) == 0;
      }
      deviceIds[i] = id;
      if (statuses != nullptr) statuses[i] = converted ? PRIDC_OK : PRIDC_E_CONVERSION;
      if (!converted && failed == count) failed = i;
    }
    return failed == count ? PRIDC_OK : PRIDC_E_CONVERSION;
  });
  if (status == PRIDC_OK || status == PRIDC_E_CONVERSION) {
    if (firstFailed != nullptr) *firstFailed = failed;
    return status;
  }
  // Failed as a whole (memory, the converter): no DN has a result.
  std::fill(deviceIds, deviceIds + count, 0u);
  if (statuses != nullptr) std::fill(statuses, statuses + count, status);
  if (firstFailed != nullptr) *firstFailed = 0;
  return status;
}

}  // namespace

extern "C" {

const char* PRIDC_CALL pridc_version(void) { return PRIDC_VERSION_STRING; }

unsigned PRIDC_CALL pridc_version_number(void) { return PRIDC_VERSION_NUMBER; }

const char* PRIDC_CALL pridc_strerror(int status) {
  switch (status) {
    case PRIDC_OK:
      return "success";
    case PRIDC_E_CONVERSION:
      return "the value does not convert";
    case PRIDC_E_BUFFER:
      return "the buffer is too small for the result";
    case PRIDC_E_ARGUMENT:
      return "an argument is NULL or out of range";
    case PRIDC_E_MEMORY:
      return "out of memory";
    case PRIDC_E_SETTINGS:
      return "a settings or trace file cannot be used";
    case PRIDC_E_INTERNAL:
      return "internal error";
    case PRIDC_E_NOT_FOUND:
      return "the key is not found";
    case PRIDC_E_STATE:
      return "too late or twice: the converter exists, or the service was handed over already";
    case PRIDC_E_SERVICE:
      return "a service of the host failed";
    case PRIDC_E_OVERFLOW:
      return "a length or count is too large to be represented";
    case PRIDC_E_REENTRY:
      return "called from a service of the host while the converter is made or destroyed";
    default:
      return "unknown status";
  }
}

int PRIDC_CALL pridc_devid_to_fdn(uint32_t device_id, char* buffer, size_t size, size_t* length) {
  return devIdToDn(device_id, {buffer, size, length});
}

int PRIDC_CALL pridc_devid_to_resdn(uint32_t device_id, char* buffer, size_t size, size_t* length) {
  return devIdToDn(device_id, {buffer, size, length});
}

int PRIDC_CALL pridc_fdn_to_devid(const char* fdn, size_t fdn_length, uint32_t* device_id) {
  return dnToDevId(&ProductResourceIDConvert::AdpFDN2DevID, fdn, fdn_length, device_id);
}

int PRIDC_CALL pridc_resdn_to_devid(const char* resdn, size_t resdn_length, uint32_t* device_id) {
  return dnToDevId(&ProductResourceIDConvert::AdpResDN2DevID, resdn, resdn_length, device_id);
}

int PRIDC_CALL pridc_resdn_to_fdn(const char* resdn, size_t resdn_length, char* buffer, size_t size,
                                  size_t* length) {
  return dnToDn(&ProductResourceIDConvert::AdpResDN2FDN, resdn, resdn_length,
                {buffer, size, length});
}

int PRIDC_CALL pridc_fdn_to_resdn(const char* fdn, size_t fdn_length, char* buffer, size_t size,
                                  size_t* length) {
  return dnToDn(&ProductResourceIDConvert::AdpFDN2ResDN, fdn, fdn_length, {buffer, size, length});
}

int PRIDC_CALL pridc_dn_separator(char* buffer, size_t size, size_t* length) {
  return parameter(&ProductResourceIDConvert::GetNEDNSeparator, {buffer, size, length});
}

int PRIDC_CALL pridc_local_nm(char* buffer, size_t size, size_t* length) {
  return parameter(&ProductResourceIDConvert::GetLocalNM, {buffer, size, length});
}

int PRIDC_CALL pridc_devids_to_fdns(const uint32_t* device_ids, size_t count, char delimiter,
                                    char* buffer, size_t size, size_t* length) {
  return devIdsToDns(device_ids, count, delimiter, {buffer, size, length});
}

int PRIDC_CALL pridc_devids_to_resdns(const uint32_t* device_ids, size_t count, char delimiter,
                                      char* buffer, size_t size, size_t* length) {
  return devIdsToDns(device_ids, count, delimiter, {buffer, size, length});
}

int PRIDC_CALL pridc_fdns_to_devids(const char* dns, size_t dns_length, char delimiter,
                                    uint32_t* device_ids, int* statuses, size_t count,
                                    size_t* first_failed) {
  return dnsToDevIds(&ProductResourceIDConvert::AdpFDN2DevID, dns, dns_length, delimiter,
                     device_ids, statuses, count, first_failed);
}

int PRIDC_CALL pridc_resdns_to_devids(const char* dns, size_t dns_length, char delimiter,
                                      uint32_t* device_ids, int* statuses, size_t count,
                                      size_t* first_failed) {
  return dnsToDevIds(&ProductResourceIDConvert::AdpResDN2DevID, dns, dns_length, delimiter,
                     device_ids, statuses, count, first_failed);
}

}  // extern "C"
