// The C surface of the default services: the settings file or text the
// converter reads its parameters from, and the trace's threshold, modules
// and destination.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "ProductResourceIDConvertC.h"
#include "Surface.h"

namespace {

using pridc_c::guarded;
using pridc_c::textIn;

static_assert(std::is_same_v<pridc_trace_sink, vORNcommon::default_trace::RecordSink>,
              "a C sink is handed to the default trace service as it is");

// Copies `text` into `message`, cut to fit with its NUL.
void writeMessage(std::string_view text, char* message, std::size_t size) {
  if (message == nullptr || size == 0) return;
  const std::size_t kept = std::min(text.size(), size - 1);
  // The empty text's data() may be null, which memcpy may not be given.
  if (kept > 0) std::copy_n(text.data(), kept, message);
  message[kept] = '\0';
}

// Runs `configure(error)`, which returns whether it worked and otherwise
// sets `error`: PRIDC_OK, or PRIDC_E_SETTINGS with the message cut to fit
// `message` (the empty string on success). `messageLength`, when not null,
// receives the whole message's length, so that a caller whose message was
// cut can ask again with room for it.
template <typename Configure>
[[nodiscard]] int configured(char* message, std::size_t messageSize, std::size_t* messageLength,
                             Configure&& configure) {
  writeMessage({}, message, messageSize);
  if (messageLength != nullptr) *messageLength = 0;
  return guarded([&] {
    std::string error;
    if (configure(error)) return PRIDC_OK;
    writeMessage(error, message, messageSize);
    if (messageLength != nullptr) *messageLength = error.size();
    return PRIDC_E_SETTINGS;
  });
}

// A path as text in: a path that holds a NUL byte is refused by the service
// with its reason, never cut short at it.
[[nodiscard]] int configuredAt(bool (*configure)(const std::string&, std::string&),
                               const char* path, std::size_t pathLength, char* message,
                               std::size_t messageSize, std::size_t* messageLength) {
  std::string_view given;
  if (path == nullptr || !textIn(path, pathLength, given)) {
    writeMessage({}, message, messageSize);
    if (messageLength != nullptr) *messageLength = 0;
    return PRIDC_E_ARGUMENT;
  }
  return configured(message, messageSize, messageLength,
                    [&](std::string& error) { return configure(std::string(given), error); });
}

}  // namespace

extern "C" {

int PRIDC_CALL pridc_load_settings(const char* path, char* message, size_t message_size) {
  return configuredAt(vORNSetting::default_settings::loadFile, path, PRIDC_NUL_TERMINATED, message,
                      message_size, nullptr);
}

int PRIDC_CALL pridc_load_settings_ex(const char* path, char* message, size_t message_size,
                                      size_t* message_length) {
  return configuredAt(vORNSetting::default_settings::loadFile, path, PRIDC_NUL_TERMINATED, message,
                      message_size, message_length);
}

int PRIDC_CALL pridc_load_settings_path(const char* path, size_t path_length, char* message,
                                        size_t message_size, size_t* message_length) {
  return configuredAt(vORNSetting::default_settings::loadFile, path, path_length, message,
                      message_size, message_length);
}

int PRIDC_CALL pridc_load_settings_text(const char* xml, size_t xml_length, const char* origin,
                                        size_t origin_length, char* message, size_t message_size,
                                        size_t* message_length) {
  std::string_view text;
  std::string_view name;
  if (!textIn(xml, xml_length, text) || !textIn(origin, origin_length, name)) {
    writeMessage({}, message, message_size);
    if (message_length != nullptr) *message_length = 0;
    return PRIDC_E_ARGUMENT;
  }
  return configured(message, message_size, message_length, [&](std::string& error) {
    return vORNSetting::default_settings::loadText(std::string(text), std::string(name), error);
  });
}

int PRIDC_CALL pridc_unload_settings(void) {
  return guarded([] {
    vORNSetting::default_settings::unload();
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_level(int level) {
  if (level < 0 || level > 5) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    vORNcommon::default_trace::setThreshold(level);
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_threshold(int* level) {
  if (level == nullptr) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    *level = vORNcommon::default_trace::threshold();
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_modules(const int* modules, size_t count) {
  if (modules == nullptr && count > 0) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    vORNcommon::default_trace::enableOnlyModules(modules, count);
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_all_modules(void) {
  return guarded([] {
    vORNcommon::default_trace::enableAllModules();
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
  return configuredAt(vORNcommon::default_trace::writeToFile, path, PRIDC_NUL_TERMINATED, message,
                      message_size, nullptr);
}

int PRIDC_CALL pridc_trace_to_file_ex(const char* path, char* message, size_t message_size,
                                      size_t* message_length) {
  return configuredAt(vORNcommon::default_trace::writeToFile, path, PRIDC_NUL_TERMINATED, message,
                      message_size, message_length);
}

int PRIDC_CALL pridc_trace_to_file_path(const char* path, size_t path_length, char* message,
                                        size_t message_size, size_t* message_length) {
  return configuredAt(vORNcommon::default_trace::writeToFile, path, path_length, message,
                      message_size, message_length);
}

int PRIDC_CALL pridc_trace_to_sink(pridc_trace_sink sink, void* context) {
  // Called for as long as it is the destination.
  pridc_c::keepModuleLoaded(pridc_c::codeAddress(sink));
  pridc_c::keepModuleLoaded(context);
  return guarded([&] {
    vORNcommon::default_trace::writeToSink(sink, context);
    return PRIDC_OK;
  });
}

int PRIDC_CALL pridc_trace_lost_records(uint64_t* count, int* last_error) {
  if (count == nullptr || last_error == nullptr) return PRIDC_E_ARGUMENT;
  const vORNcommon::default_trace::LostRecords lost = vORNcommon::default_trace::lostRecords();
  *count = lost.count;
  *last_error = lost.lastError;
  return PRIDC_OK;
}

}  // extern "C"
