// The host's own settings and trace services, handed over as C callbacks:
// the default services forward to them, and a callback's failure travels
// through the converter as the exception a linked-in service would throw.

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "ProductResourceIDConvertC.h"
#include "Surface.h"

// Where a lookup's value goes: the text and the code the callback gave last,
// beside the parameter the converter handed to the lookup.
struct pridc_value {
  explicit pridc_value(const std::string& current) : parameter(&current) {}

  const std::string* parameter;
  std::string text;
  bool textGiven = false;
  int code = 0;
  bool codeGiven = false;
};

namespace pridc_c {
namespace {

struct SettingsGiven {
  pridc_settings_lookup lookup = nullptr;
  void* context = nullptr;
};

struct TraceGiven {
  pridc_trace_service service{};
  void* context = nullptr;
};

// Written once, under the hand-over's lock, before the converter is first
// made; read by the forwarding after that.
SettingsGiven g_settings;
bool g_settingsHandedOver = false;
TraceGiven g_trace;
bool g_traceHandedOver = false;

[[nodiscard]] bool succeeded(int status) { return status == PRIDC_OK; }

int lookUp(void* context, const std::string& key, std::string& value) {
  const auto& given = *static_cast<const SettingsGiven*>(context);
  pridc_value answer(value);
  const int status = given.lookup(given.context, key.c_str(), key.size(), &answer);
  if (answer.codeGiven) {
    // The service's own code, and its value written whatever the code, and
    // before a failure too, as a linked service's are.
    if (answer.textGiven) value.swap(answer.text);
    if (!succeeded(status) && status != PRIDC_E_NOT_FOUND) throw ServiceFailure{};
    return answer.code;
  }
  // Absent: the value is left as it was, and the converter keeps its default.
  if (status == PRIDC_E_NOT_FOUND) return vORNSetting::default_settings::kKeyNotFound;
  if (!succeeded(status)) throw ServiceFailure{};
  value.swap(answer.text);
  return 0;
}

bool isEnabled(void* context, int level, int module) {
  const auto& given = *static_cast<const TraceGiven*>(context);
  int enabled = 0;
  if (!succeeded(given.service.is_enabled(given.context, level, module, &enabled))) {
    throw ServiceFailure{};
  }
  return enabled != 0;
}

void record(void* context, int level, int module, const char* text, std::size_t length) {
  const auto& given = *static_cast<const TraceGiven*>(context);
  if (!succeeded(given.service.record(given.context, level, module, text, length))) {
    throw ServiceFailure{};
  }
}

void* enter(void* context, int module, const char* label) {
  const auto& given = *static_cast<const TraceGiven*>(context);
  void* frame = nullptr;
  if (!succeeded(given.service.enter(given.context, module, label, &frame))) {
    throw ServiceFailure{};
  }
  return frame;
}

// Runs in a destructor: a failure is noted for the call, never thrown. When
// the call fails anyway, its own status stands.
void leave(void* context, void* frame) noexcept {
  const auto& given = *static_cast<const TraceGiven*>(context);
  if (!succeeded(given.service.leave(given.context, frame))) noteLeaveFailure();
}

void installSettings(const void* what) {
  g_settings = *static_cast<const SettingsGiven*>(what);
  if (g_settings.lookup == nullptr) return;
  keepModuleLoaded(codeAddress(g_settings.lookup));
  keepModuleLoaded(g_settings.context);
  vORNSetting::default_settings::forwardTo(lookUp, &g_settings);
}

void installTrace(const void* what) {
  g_trace = *static_cast<const TraceGiven*>(what);
  const pridc_trace_service& service = g_trace.service;
  for (const void* const code : {codeAddress(service.is_enabled), codeAddress(service.record),
                                 codeAddress(service.enter), codeAddress(service.leave)}) {
    keepModuleLoaded(code);
  }
  keepModuleLoaded(g_trace.context);
  vORNcommon::default_trace::HostTrace host;
  if (service.is_enabled != nullptr) host.isEnabled = isEnabled;
  if (service.record != nullptr) host.record = record;
  if (service.enter != nullptr) host.enter = enter;
  if (service.leave != nullptr) host.leave = leave;
  host.context = &g_trace;
  vORNcommon::default_trace::forwardTo(host);
}

}  // namespace
}  // namespace pridc_c

extern "C" {

int PRIDC_CALL pridc_value_set(pridc_value* value, const char* text, size_t length) {
  std::string_view given;
  if (value == nullptr || !pridc_c::textIn(text, length, given)) return PRIDC_E_ARGUMENT;
  try {
    value->text.assign(given);
    value->textGiven = true;
    return PRIDC_OK;
  } catch (const std::bad_alloc&) {
    return PRIDC_E_MEMORY;
  } catch (...) {
    return PRIDC_E_INTERNAL;
  }
}

int PRIDC_CALL pridc_value_set_code(pridc_value* value, int code) {
  if (value == nullptr) return PRIDC_E_ARGUMENT;
  value->code = code;
  value->codeGiven = true;
  return PRIDC_OK;
}

int PRIDC_CALL pridc_value_get(const pridc_value* value, const char** text, size_t* length) {
  if (value == nullptr || text == nullptr || length == nullptr) return PRIDC_E_ARGUMENT;
  const std::string& current = value->textGiven ? value->text : *value->parameter;
  *text = current.c_str();
  *length = current.size();
  return PRIDC_OK;
}

int PRIDC_CALL pridc_use_settings(pridc_settings_lookup lookup, void* context) {
  const pridc_c::SettingsGiven given{lookup, context};
  return pridc_c::guarded([&] {
    return pridc_c::handOver(pridc_c::g_settingsHandedOver, pridc_c::installSettings, &given);
  });
}

int PRIDC_CALL pridc_use_trace(const pridc_trace_service* service, void* context) {
  if (service == nullptr || service->struct_size < sizeof(pridc_trace_service)) {
    return PRIDC_E_ARGUMENT;
  }
  pridc_c::TraceGiven given;
  // A later release's larger struct starts with this one's members.
  std::memcpy(&given.service, service, sizeof given.service);
  given.context = context;
  return pridc_c::guarded(
      [&] { return pridc_c::handOver(pridc_c::g_traceHandedOver, pridc_c::installTrace, &given); });
}

}  // extern "C"
