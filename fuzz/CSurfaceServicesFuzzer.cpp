// Fuzzes the host's own services under the C surface, and the converter by
// handle: callbacks that fail, answer garbage or give values of any bytes and
// length, and lengths that lie to pridc_value_set.
//
// Input: a byte for the lookup of the separator (its low three bits choose
// the answer: 0 and 1 found, 2 absent, 3 failed, 4 a found key given a
// NULL text with a length, 5 to 7 a status that is none of the lookup's
// answers, the next byte's value; the high bits: found without a value);
// a byte that chooses the trace callback that fails (0 none, 1 is_enabled,
// 2 record, 3 enter, 4 leave; the high bits, any nonzero, for *enabled);
// a byte that is the separator's length; then the separator's bytes and a DN.
//
// For every input, the converter is made afresh:
//   - every status is one of the surface's codes;
//   - the keys are asked in order, with their true lengths;
//   - a call in which a callback failed returns PRIDC_E_SERVICE, with the
//     outputs of a failure, and one in which none failed does not;
//   - the frames pair up: each leave gets the frame of the innermost enter
//     not yet left, and none is left open after a call;
//   - a found value is the separator whole, an absent one keeps ",";
//   - after every failure, the same call with no failing callback works.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTarget.h"
#include "ProductResourceIDConvertC.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  (void)std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool isStatus(int status) { return status <= PRIDC_OK && status >= PRIDC_E_SERVICE; }

enum class Answer { kFound, kAbsent, kFailed, kNullText, kGarbage };
enum class Failing { kNone, kIsEnabled, kRecord, kEnter, kLeave };

// What the callbacks do for the current input, and what they saw.
struct Script {
  Answer answer = Answer::kAbsent;
  int garbage = 0;
  bool withoutValue = false;
  std::string_view separator;
  Failing failing = Failing::kNone;
  int enabled = 1;

  std::vector<std::string> keys;
  // What the converter holds as its separator after the last lookup of it
  // that succeeded.
  std::string expectedSeparator = ",";
  int failures = 0;
  std::vector<int*> frames;  // the open frames, innermost last
};

Script g_script;

int PRIDC_CALL lookUp(void* context, const char* key, size_t keyLength, pridc_value* value) {
  require(context == &g_script, "the context comes back");
  require(std::strlen(key) == keyLength, "a key's length is its own");
  g_script.keys.emplace_back(key, keyLength);
  if (std::strcmp(key, "/vorn/eam/dn_separator") != 0) return PRIDC_E_NOT_FOUND;
  switch (g_script.answer) {
    case Answer::kFound:
      if (g_script.withoutValue) {
        g_script.expectedSeparator.clear();
        return PRIDC_OK;
      }
      require(
          pridc_value_set(value, g_script.separator.data(), g_script.separator.size()) == PRIDC_OK,
          "a value is taken");
      g_script.expectedSeparator = g_script.separator;
      return PRIDC_OK;
    case Answer::kAbsent:
      g_script.expectedSeparator = ",";
      return PRIDC_E_NOT_FOUND;
    case Answer::kNullText:
      require(pridc_value_set(value, nullptr, g_script.separator.size() + 1) == PRIDC_E_ARGUMENT,
              "no text with a length is refused");
      require(pridc_value_set(nullptr, "x", 1) == PRIDC_E_ARGUMENT, "no value is refused");
      ++g_script.failures;
      return PRIDC_E_SERVICE;
    case Answer::kFailed:
      ++g_script.failures;
      return PRIDC_E_SERVICE;
    case Answer::kGarbage:
      ++g_script.failures;
      return g_script.garbage;
  }
  return PRIDC_OK;
}

int fails(Failing part) {
  if (g_script.failing != part) return PRIDC_OK;
  ++g_script.failures;
  return g_script.garbage;
}

int PRIDC_CALL isEnabled(void* /*context*/, int /*level*/, int module, int* enabled) {
  require(module == 1 && *enabled == 0, "module 1, and *enabled starts at 0");
  *enabled = g_script.enabled;
  return fails(Failing::kIsEnabled);
}

int PRIDC_CALL record(void* /*context*/, int /*level*/, int /*module*/, const char* text,
                      size_t length) {
  require(text != nullptr && text[length] == '\0', "a record's text has its NUL");
  return fails(Failing::kRecord);
}

int PRIDC_CALL enter(void* /*context*/, int module, const char* label, void** frame) {
  require(module == 1 && label != nullptr && *frame == nullptr, "an enter's arguments");
  const int status = fails(Failing::kEnter);
  if (status != PRIDC_OK) return status;
  int* const made = new int(static_cast<int>(g_script.frames.size()));
  g_script.frames.push_back(made);
  *frame = made;
  return PRIDC_OK;
}

int PRIDC_CALL leave(void* /*context*/, void* frame) {
  require(!g_script.frames.empty() && frame == g_script.frames.back(),
          "a leave gets the innermost open frame");
  delete g_script.frames.back();
  g_script.frames.pop_back();
  return fails(Failing::kLeave);
}

void handOverOnce() {
  static const bool handedOver = [] {
    pridc_trace_service service{};
    service.struct_size = sizeof service;
    service.is_enabled = isEnabled;
    service.record = record;
    service.enter = enter;
    service.leave = leave;
    return pridc_use_settings(lookUp, &g_script) == PRIDC_OK &&
           pridc_use_trace(&service, &g_script) == PRIDC_OK;
  }();
  require(handedOver, "the services are handed over");
}

// Runs `call`, which returns a status, and checks what a call must hold.
// A call of a failing callback fails with PRIDC_E_SERVICE.
template <typename Call>
int checked(Call&& call) {
  g_script.failures = 0;
  const int status = call();
  require(isStatus(status), "a status is one of the codes");
  require(g_script.frames.empty(), "no frame is left open");
  if (g_script.failures > 0) {
    require(status == PRIDC_E_SERVICE, "a failing callback fails its call");
  } else {
    require(status != PRIDC_E_SERVICE, "no call fails without a failing callback");
  }
  return status;
}

// Runs `call` as the input says, then, when it failed, again with every
// callback working: the converter stays usable.
template <typename Call>
int withFailureThenWithout(Call&& call) {
  const int status = checked(call);
  if (status != PRIDC_E_SERVICE) return status;
  const Script saved = g_script;
  g_script.answer = Answer::kAbsent;
  g_script.failing = Failing::kNone;
  const int again = checked(call);
  require(again != PRIDC_E_SERVICE, "a call works again without the failure");
  g_script.answer = saved.answer;
  g_script.failing = saved.failing;
  return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  handOverOnce();
  static constexpr Answer kAnswers[] = {Answer::kFound,   Answer::kFound,    Answer::kAbsent,
                                        Answer::kFailed,  Answer::kNullText, Answer::kGarbage,
                                        Answer::kGarbage, Answer::kGarbage};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  g_script = Script{};
  g_script.answer = kAnswers[data[0] & 7];
  g_script.withoutValue = (data[0] >> 3) != 0 && (data[0] & 1) != 0;
  // Any status but the answers that mean something: PRIDC_OK, and for a
  // lookup PRIDC_E_NOT_FOUND.
  g_script.garbage = static_cast<int>(data[1]) - 128;
  if (g_script.garbage == PRIDC_OK || g_script.garbage == PRIDC_E_NOT_FOUND) {
    g_script.garbage = PRIDC_E_SERVICE;
  }
  g_script.failing = static_cast<Failing>((data[1] & 7) % 5);
  g_script.enabled = data[1] >> 3;
  g_script.separator = bytes.substr(0, std::min<std::size_t>(data[2], bytes.size()));
  const std::string_view dn = bytes.substr(g_script.separator.size());

  // A fresh converter, with every callback working: a destroy whose own
  // entry trace fails does nothing, as the class's does.
  const Failing failing = g_script.failing;
  g_script.failing = Failing::kNone;
  require(checked([] { return pridc_converter_destroy(); }) == PRIDC_OK, "destroy works");
  g_script.failing = failing;
  pridc_converter* converter = nullptr;
  const int made = withFailureThenWithout([&] {
    g_script.keys.clear();
    const int status = pridc_converter_instance(&converter);
    require((converter == nullptr) == (status != PRIDC_OK), "a handle exactly on success");
    // None when a call before made it and only a leave failed.
    if (status == PRIDC_OK && !g_script.keys.empty()) {
      require(g_script.keys.size() == 2 && g_script.keys[0] == "/vorn/eam/dn_separator" &&
                  g_script.keys[1] == "/vorn/eam/dn_localne",
              "both keys, once each, in order");
    }
    return status;
  });
  if (made != PRIDC_OK) {
    require(made == PRIDC_E_MEMORY, "the converter is made");
    return 0;
  }

  // The separator the lookup gave, whole, or the default.
  const std::string separator = g_script.expectedSeparator;
  std::vector<char> buffer(separator.size() + dn.size() + 16);
  std::size_t length = 0;
  const int got = checked([&] {
    return pridc_converter_dn_separator(converter, buffer.data(), buffer.size(), &length);
  });
  require(got == PRIDC_OK && std::string_view(buffer.data(), length) == separator,
          "the separator is the value whole, or the default");

  withFailureThenWithout([&] {
    std::uint32_t id = 99;
    int result = 99;
    const int status = pridc_converter_fdn_to_devid(converter, dn.data(), dn.size(), &id, &result);
    if (status != PRIDC_OK) require(id == 0, "a failure gives device ID 0");
    return status;
  });
  withFailureThenWithout([&] {
    const int status = pridc_converter_resdn_to_fdn(converter, dn.data(), dn.size(), buffer.data(),
                                                    buffer.size(), &length, nullptr);
    if (status == PRIDC_OK) {
      require(std::string_view(buffer.data(), length) == dn, "the DN comes back");
    } else {
      require(length == 0 && buffer[0] == '\0', "a failure leaves the empty text");
    }
    return status;
  });
  withFailureThenWithout([&] {
    long result = 99;
    return pridc_converter_finalize(converter, &result);
  });
  require(pridc_use_settings(lookUp, &g_script) == PRIDC_E_STATE, "a second hand-over is refused");
  return 0;
}
