// The C surface: the process's converter and the default services behind
// plain functions, status codes and caller-owned buffers.

#include "ProductResourceIDConvertC.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "DeviceIdRanges.h"
#include "ProductResourceIDConvert.h"
#include "Surface.h"

namespace {

using pridc_c::guarded;
using pridc_c::isText;
using pridc_c::ProductResourceIDConvert;
using pridc_c::textOf;
using pridc_c::TextOut;
using pridc_c::withConverter;

static_assert(std::is_same_v<pridc_trace_sink, vORNcommon::default_trace::RecordSink>,
              "a C sink is handed to the default trace service as it is");

// Copies `text` into `message`, cut to fit with its NUL.
void writeMessage(std::string_view text, char* message, std::size_t size) {
  if (message == nullptr || size == 0) return;
  const std::size_t kept = std::min(text.size(), size - 1);
  // The empty text's data() may be null, which memcpy may not be given.
  if (kept > 0) std::memcpy(message, text.data(), kept);
  message[kept] = '\0';
}

using DnToDevId = int (ProductResourceIDConvert::*)(const std::string&, unsigned int&);
using DnToDn = int (ProductResourceIDConvert::*)(const std::string&, std::string&);

// AdpDevID2ResDN takes its ID by reference; this gives it the shape of the
// other direction's calls.
[[nodiscard]] int devIdToResDn(ProductResourceIDConvert& instance, unsigned int devId,
                               std::string& dn) {
  return instance.AdpDevID2ResDN(devId, dn);
}
[[nodiscard]] int devIdToFdn(ProductResourceIDConvert& instance, unsigned int devId,
                             std::string& dn) {
  return instance.AdpDevID2FDN(devId, dn);
}
using DevIdConversion = int (*)(ProductResourceIDConvert&, unsigned int, std::string&);

[[nodiscard]] int devIdToDn(DevIdConversion conversion, std::uint32_t deviceId,
                            const TextOut& out) {
  if (!out.valid()) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    std::string dn;
    conversion(instance, deviceId, dn);
    return out.write(dn);
  });
  // No conversion fails, but creating the converter may.
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER) out.clear();
  return status;
}

[[nodiscard]] int dnToDevId(DnToDevId conversion, const char* dn, std::size_t dnLength,
                            std::uint32_t* deviceId) {
  if (deviceId == nullptr) return PRIDC_E_ARGUMENT;
  *deviceId = 0;
  if (!isText(dn, dnLength)) return PRIDC_E_ARGUMENT;
  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    const std::string text(textOf(dn, dnLength));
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
  if (!out.valid() || !isText(dn, dnLength)) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    const std::string text(textOf(dn, dnLength));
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

// Room for any keyword, '=' and a signed 32-bit decimal.
using DeviceIdDn = char[32];

// Writes the DN that AdpDevID2FDN gives `deviceId` (the keyword of its
// class, then the ID as a signed 32-bit decimal) and returns its length.
// Every format is a keyword, '=' and "%ld" (DeviceIdRanges.h asserts it), so
// the keyword and '=' are the text before the '%'. The batch forms write
// millions of DNs, and this takes a fraction of the time of the class's
// snprintf.
[[nodiscard]] std::size_t writeDeviceIdDn(std::uint32_t deviceId, DeviceIdDn& out) {
  const char* format = vORNsac::deviceIdFormat(deviceId);
  std::size_t length = 0;
  for (; format[length] != '%'; ++length) out[length] = format[length];
  const auto written =
      std::to_chars(out + length, std::end(out), static_cast<std::int32_t>(deviceId));
  return static_cast<std::size_t>(written.ptr - out);
}

// AdpDevID2FDN and AdpDevID2ResDN give the same DN for every ID, so the
// batches of both directions write it the same way.
[[nodiscard]] int devIdsToDns(const std::uint32_t* deviceIds, std::size_t count, char delimiter,
                              const TextOut& out) {
  if (!out.valid() || (deviceIds == nullptr && count > 0)) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  // The class is not called, but a batch is a first use like any other: it
  // creates the converter, which reads its settings.
  const int status = withConverter([&](ProductResourceIDConvert&) {
    // Written straight into the caller's buffer while it fits; past that
    // only the length is counted.
    std::size_t needed = 0;
    DeviceIdDn dn;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t length = writeDeviceIdDn(deviceIds[i], dn);
      const std::size_t piece = length + (i > 0 ? 1 : 0);
      if (needed + piece < out.size) {
        if (i > 0) out.buffer[needed++] = delimiter;
        std::memcpy(out.buffer + needed, dn, length);
        needed += length;
      } else {
        needed += piece;
      }
    }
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

[[nodiscard]] int dnsToDevIds(DnToDevId conversion, const char* dns, std::size_t dnsLength,
                              char delimiter, std::uint32_t* deviceIds, int* statuses,
                              std::size_t count, std::size_t* firstFailed) {
  if (firstFailed != nullptr) *firstFailed = count;
  if (!isText(dns, dnsLength) || (deviceIds == nullptr && count > 0)) return PRIDC_E_ARGUMENT;
  const std::string_view text = textOf(dns, dnsLength);
  const std::size_t delimiters =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), delimiter));
  const std::size_t given = count == 0 && text.empty() ? 0 : delimiters + 1;
  if (given != count) return PRIDC_E_ARGUMENT;
  std::fill(deviceIds, deviceIds + count, 0u);
  if (statuses != nullptr) std::fill(statuses, statuses + count, PRIDC_E_CONVERSION);

  const int status = withConverter([&](ProductResourceIDConvert& instance) {
    bool allConverted = true;
    std::string dn;  // reused, so a batch of short DNs allocates nothing
    std::string_view rest = text;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t end = std::min(rest.find(delimiter), rest.size());
      dn.assign(rest.data(), end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      unsigned int id = 0;
      const bool converted = (instance.*conversion)(dn, id) == 0;
      deviceIds[i] = id;
      if (statuses != nullptr) statuses[i] = converted ? PRIDC_OK : PRIDC_E_CONVERSION;
      if (!converted && allConverted) {
        allConverted = false;
        if (firstFailed != nullptr) *firstFailed = i;
      }
    }
    return allConverted ? PRIDC_OK : PRIDC_E_CONVERSION;
  });
  // Failed as a whole (memory, the converter): no DN has a result.
  if (status != PRIDC_OK && status != PRIDC_E_CONVERSION) {
    std::fill(deviceIds, deviceIds + count, 0u);
    if (statuses != nullptr) std::fill(statuses, statuses + count, status);
    if (firstFailed != nullptr) *firstFailed = 0;
  }
  return status;
}

[[nodiscard]] int configured(bool (*configure)(const std::string&, std::string&), const char* path,
                             char* message, std::size_t messageSize) {
  writeMessage({}, message, messageSize);
  if (path == nullptr) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    std::string error;
    if (configure(path, error)) return PRIDC_OK;
    writeMessage(error, message, messageSize);
    return PRIDC_E_SETTINGS;
  });
}

}  // namespace

extern "C" {

const char* PRIDC_CALL pridc_version(void) { return PRIDC_VERSION_STRING; }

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
    default:
      return "unknown status";
  }
}

int PRIDC_CALL pridc_devid_to_fdn(uint32_t device_id, char* buffer, size_t size, size_t* length) {
  return devIdToDn(devIdToFdn, device_id, {buffer, size, length});
}

int PRIDC_CALL pridc_devid_to_resdn(uint32_t device_id, char* buffer, size_t size, size_t* length) {
  return devIdToDn(devIdToResDn, device_id, {buffer, size, length});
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

int PRIDC_CALL pridc_load_settings(const char* path, char* message, size_t message_size) {
  return configured(vORNSetting::default_settings::loadFile, path, message, message_size);
}

int PRIDC_CALL pridc_trace_level(int level) {
  if (level < 0 || level > 5) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    vORNcommon::default_trace::setThreshold(level);
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_to_stderr(void) {
  return guarded([] {
    vORNcommon::default_trace::writeToStderr();
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_to_file(const char* path, char* message, size_t message_size) {
  return configured(vORNcommon::default_trace::writeToFile, path, message, message_size);
}

int PRIDC_CALL pridc_trace_to_sink(pridc_trace_sink sink, void* context) {
  return guarded([&] {
    vORNcommon::default_trace::writeToSink(sink, context);
    return PRIDC_OK;
  });
}

}  // extern "C"
