// The ways into the library inside this process: the class, and the C
// surface by handle, without one and in batches, all on the one converter
// and the services this test hands over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ProductResourceIDConvert.h"
#include "ProductResourceIDConvertC.h"
#include "Ways.h"

namespace ways_in {
namespace {

using vORNsac::ProductResourceIDConvert;

// What the services see. The test runs on one thread.
struct Services {
  std::string separator;  // the value of "/vorn/eam/dn_separator"; empty: absent
  // Zero lets no record through; any other value is the lowest level that passes, so 5 passes
  // levels 5 and above.
  int threshold = 0;
  // Counts lookUp and isEnabled together; a record handed to collect does not add to it.
  int calls = 0;
  // In the order they arrived, with time and thread removed so that two runs can be compared as
  // text.
  std::vector<std::string> records;
};
// The callbacks are registered with a null context, so this global is how they and the test share
// state.
Services g_services;

// Answers the settings lookup from g_services, so a changed separator takes effect at the next
// lookup without registering again.
int PRIDC_CALL lookUp(void* /*context*/, const char* key, std::size_t keyLength,
                      pridc_value* value) {
  ++g_services.calls;
  // The key comes as a pointer and a length, so it is compared by length and needs no NUL at its
  // end.
  if (std::string_view(key, keyLength) != "/vorn/eam/dn_separator" ||
      g_services.separator.empty()) {
    return PRIDC_E_NOT_FOUND;
  }
  // Whatever reason pridc_value_set has for failing, the library is told PRIDC_E_SERVICE.
  return pridc_value_set(value, g_services.separator.data(), g_services.separator.size()) ==
                 PRIDC_OK
             ? PRIDC_OK
             : PRIDC_E_SERVICE;
}

int PRIDC_CALL isEnabled(void* /*context*/, int level, int /*module*/, int* enabled) {
  // Counted before the answer is known, so a check that lets nothing through still shows up in the
  // count.
  ++g_services.calls;
  *enabled = g_services.threshold > 0 && level >= g_services.threshold ? 1 : 0;
  return PRIDC_OK;
}

// The default trace formats each record it lets through, and hands it here.
void PRIDC_CALL collect(void* /*context*/, const char* record, std::size_t length) {
  // The stored string is a new one, so nothing points into the library's buffer once the callback
  // returns.
  g_services.records.push_back(withoutTimeAndThread(std::string_view(record, length)));
}

// The trace threshold from now on: the one checkValid answers by, and the
// default trace's own, which its function traces follow.
void traceFrom(int threshold) {
  // Both thresholds must move together: with only one changed, messages and function traces would
  // follow different levels. A failed ASSERT leaves just this function, and its caller carries on.
  g_services.threshold = threshold;
  ASSERT_EQ(pridc_trace_level(threshold), PRIDC_OK);
}

// Drops what was observed and keeps what was configured: separator and threshold stay as they are.
void forget() {
  g_services.calls = 0;
  g_services.records.clear();
}

[[nodiscard]] ProductResourceIDConvert& theClass() {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  // Throws because the ASSERT macros work only in functions returning void, and a null converter
  // must not be dereferenced.
  if (converter == nullptr) throw std::runtime_error("instance() gave no converter");
  return *converter;
}

[[nodiscard]] pridc_converter* theHandle() {
  pridc_converter* handle = nullptr;
  if (pridc_converter_instance(&handle) != PRIDC_OK) throw std::runtime_error("no handle");
  return handle;
}

[[nodiscard]] std::uint32_t deviceIdOf(const std::string& value) {
  // The value must start with a decimal number: std::stoul throws std::invalid_argument when it
  // finds no digits.
  return static_cast<std::uint32_t>(std::stoul(value));
}

// A status of the C surface and the text or ID it gave, as a result.
[[nodiscard]] Result fromStatus(int status, const std::string& given) {
  // A refused conversion is an ordinary result, to be compared between the ways. Any status other
  // than this and PRIDC_OK fails the test, yet the given text is still returned so that the
  // remaining values run.
  if (status == PRIDC_E_CONVERSION) return std::nullopt;
  EXPECT_EQ(status, PRIDC_OK) << pridc_strerror(status);
  return given;
}

// Text out into room for `room` bytes and a NUL, which a result always fits.
template <typename Call>
[[nodiscard]] Result textOut(std::size_t room, const Call& call) {
  // The extra byte is for the NUL: room for 10 bytes makes a buffer of 11, and the call is told
  // 11.
  std::string buffer(room + 1, '\0');
  std::size_t length = 0;
  const int status = call(&buffer[0], buffer.size(), &length);
  // Cuts the buffer to the length reported, which drops the NUL and the unused zeros; otherwise
  // they would count in comparisons of the text.
  buffer.resize(length);
  return fromStatus(status, buffer);
}

// A device ID out of `call(&id)`.
template <typename Call>
[[nodiscard]] Result idOut(const Call& call) {
  std::uint32_t id = 0;
  const int status = call(&id);
  return fromStatus(status, std::to_string(id));
}

// Any nonzero code becomes an empty result here, whereas the C ways accept only PRIDC_E_CONVERSION
// as a refusal.
[[nodiscard]] Result viaClass(ProductResourceIDConvert& converter, Command command,
                              const std::string& value) {
  std::string text;
  unsigned int id = 0;
  int code = 0;
  switch (command) {
    case Command::kDevId2Fdn:
      code = converter.AdpDevID2FDN(deviceIdOf(value), text);
      break;
    case Command::kDevId2ResDn:
      code = converter.AdpDevID2ResDN(deviceIdOf(value), text);
      break;
    case Command::kFdn2DevId:
      code = converter.AdpFDN2DevID(value, id);
      // Runs even after a failed conversion; the check of the code below then discards the text.
      text = std::to_string(id);
      break;
    case Command::kResDn2DevId:
      code = converter.AdpResDN2DevID(value, id);
      text = std::to_string(id);
      break;
    case Command::kResDn2Fdn:
      code = converter.AdpResDN2FDN(value, text);
      break;
    case Command::kFdn2ResDn:
      code = converter.AdpFDN2ResDN(value, text);
      break;
  }
  if (code != 0) return std::nullopt;
  return text;
}

// Device IDs are given room by the fixed PRIDC_DEVID_DN_MAX, conversions between two DNs by the
// length of the input. Each lambda only adapts one C call to the shape that textOut or idOut
// expects.
[[nodiscard]] Result viaHandle(pridc_converter* handle, Command command, const std::string& value) {
  switch (command) {
    case Command::kDevId2Fdn:
      return textOut(PRIDC_DEVID_DN_MAX, [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_converter_devid_to_fdn(handle, deviceIdOf(value), buffer, size, length,
                                            nullptr);
      });
    case Command::kDevId2ResDn:
      return textOut(PRIDC_DEVID_DN_MAX, [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_converter_devid_to_resdn(handle, deviceIdOf(value), buffer, size, length,
                                              nullptr);
      });
    case Command::kFdn2DevId:
      return idOut([&](std::uint32_t* id) {
        return pridc_converter_fdn_to_devid(handle, value.data(), value.size(), id, nullptr);
      });
    case Command::kResDn2DevId:
      return idOut([&](std::uint32_t* id) {
        return pridc_converter_resdn_to_devid(handle, value.data(), value.size(), id, nullptr);
      });
    case Command::kResDn2Fdn:
      return textOut(value.size(), [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_converter_resdn_to_fdn(handle, value.data(), value.size(), buffer, size,
                                            length, nullptr);
      });
    case Command::kFdn2ResDn:
      return textOut(value.size(), [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_converter_fdn_to_resdn(handle, value.data(), value.size(), buffer, size,
                                            length, nullptr);
      });
  }
  // Reached only with a value outside the enumeration, as each case returns.
  return std::nullopt;
}

// Mirrors viaHandle case by case with the calls that take no handle; a command added to one is
// needed in the other too, or it yields an empty result there.
[[nodiscard]] Result viaSingle(Command command, const std::string& value) {
  switch (command) {
    case Command::kDevId2Fdn:
      return textOut(PRIDC_DEVID_DN_MAX, [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_devid_to_fdn(deviceIdOf(value), buffer, size, length);
      });
    case Command::kDevId2ResDn:
      return textOut(PRIDC_DEVID_DN_MAX, [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_devid_to_resdn(deviceIdOf(value), buffer, size, length);
      });
    case Command::kFdn2DevId:
      return idOut(
          [&](std::uint32_t* id) { return pridc_fdn_to_devid(value.data(), value.size(), id); });
    case Command::kResDn2DevId:
      return idOut(
          [&](std::uint32_t* id) { return pridc_resdn_to_devid(value.data(), value.size(), id); });
    case Command::kResDn2Fdn:
      return textOut(value.size(), [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_resdn_to_fdn(value.data(), value.size(), buffer, size, length);
      });
    case Command::kFdn2ResDn:
      return textOut(value.size(), [&](char* buffer, std::size_t size, std::size_t* length) {
        return pridc_fdn_to_resdn(value.data(), value.size(), buffer, size, length);
      });
  }
  return std::nullopt;
}

// The whole list in one call, the values joined by line ends, which none of
// them holds.
[[nodiscard]] std::vector<Result> viaBatch(Command command,
                                           const std::vector<std::string>& values) {
  std::vector<Result> results;
  if (takesDeviceIds(command)) {
    std::vector<std::uint32_t> ids;
    for (const std::string& value : values) ids.push_back(deviceIdOf(value));
    // Each value may need the longest DN and a separator, and one more byte is kept for a NUL.
    // Three values thus get 3 * (PRIDC_DEVID_DN_MAX + 1) + 1 bytes.
    std::string text(values.size() * (PRIDC_DEVID_DN_MAX + 1) + 1, '\0');
    std::size_t length = 0;
    const auto batch =
        command == Command::kDevId2Fdn ? &pridc_devids_to_fdns : &pridc_devids_to_resdns;
    // This direction reports no status per value, so the whole batch has to succeed.
    EXPECT_EQ(batch(ids.data(), ids.size(), '\n', &text[0], text.size(), &length), PRIDC_OK);
    text.resize(length);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The last piece may have no line end after it: find then gives npos, and min turns that
      // into the end of the text. For "a\nbb" the pieces are 0 to 1 and 2 to 4.
      const std::size_t end = std::min(text.find('\n', begin), text.size());
      results.emplace_back(text.substr(begin, end - begin));
      begin = end + 1;
    }
    return results;
  }
  std::string joined;
  for (const std::string& value : values) {
    // Compares addresses, not contents: a later value equal to the first still gets its separator,
    // and an empty first value does not lose the one after it.
    if (&value != &values.front()) joined += '\n';
    joined += value;
  }
  // The IDs and statuses are written by position, so both arrays need a slot for each value; their
  // shared capacity is passed as values.size().
  std::vector<std::uint32_t> ids(values.size());
  std::vector<int> statuses(values.size());
  std::size_t firstFailed = 0;
  const auto batch =
      command == Command::kFdn2DevId ? &pridc_fdns_to_devids : &pridc_resdns_to_devids;
  const int status = batch(joined.data(), joined.size(), '\n', ids.data(), statuses.data(),
                           values.size(), &firstFailed);
  // PRIDC_E_CONVERSION for the call as a whole is accepted, since the statuses below tell which
  // values were refused.
  EXPECT_TRUE(status == PRIDC_OK || status == PRIDC_E_CONVERSION) << pridc_strerror(status);
  for (std::size_t i = 0; i < values.size(); ++i) {
    results.push_back(fromStatus(statuses[i], std::to_string(ids[i])));
  }
  return results;
}

}  // namespace

// In "T L5 M1 77 body" the blanks are at 1, 4, 7 and 10, so six characters from 2 on give "L5 M1
// ", and the body is taken from 11. Blanks inside the body are kept.
std::string withoutTimeAndThread(std::string_view record) {
  // The time, the level, the module and the thread, each followed by a
  // blank, then the body.
  std::size_t fields[4] = {};
  std::size_t at = 0;
  for (std::size_t& field : fields) {
    at = record.find(' ', at);
    // With fewer than four blanks the text returned names the bad record, so it shows up in a
    // comparison instead of throwing inside the callback.
    if (at == std::string_view::npos) return "unreadable record: " + std::string(record);
    // Stores the blank's position, then steps past it, or the next search would find the same
    // blank again.
    field = at++;
  }
  std::string kept(record.substr(fields[0] + 1, fields[2] - fields[0]));  // "L5 M1 "
  kept += record.substr(fields[3] + 1);
  return kept;
}

const char* wayName(Way way) {
  switch (way) {
    case Way::kClass:
      return "the class";
    case Way::kHandle:
      return "the C calls by handle";
    case Way::kSingle:
      return "the C calls without a handle";
    case Way::kBatch:
      return "the C batches";
  }
  return "?";
}

// Ask this before convert: viaBatch takes any command without device IDs other than kFdn2DevId for
// kResDn2DevId, so a conversion between two DNs must not reach it.
bool hasForm(Way way, Command command) { return way != Way::kBatch || keepsThePromise(command); }

void handOverServices() {
  // Comes before startConverter, whose new converter is meant to find its separator through
  // lookUp.
  ASSERT_EQ(pridc_use_settings(&lookUp, nullptr), PRIDC_OK);
  pridc_trace_service trace = {};
  // The struct starts zeroed, so the members not set here stay null; the size tells the library
  // which struct it was given.
  trace.struct_size = sizeof trace;
  trace.is_enabled = &isEnabled;
  ASSERT_EQ(pridc_use_trace(&trace, nullptr), PRIDC_OK);
  ASSERT_EQ(pridc_trace_to_sink(&collect, nullptr), PRIDC_OK);
}

void startConverter(const Setup& setup) {
  traceFrom(0);
  // The old converter goes before the separator changes and the new one is made after, so whatever
  // is looked up during its making sees this setup's value.
  ASSERT_EQ(pridc_converter_destroy(), PRIDC_OK);
  g_services.separator = setup.separator;
  // Called for its effect of making the converter; the handle itself is fetched again by convert.
  static_cast<void>(theHandle());
  forget();
}

// Expects handOverServices and startConverter to have run. For a batch perValue stays empty, as
// one call covers all the values.
Outcome convert(Way way, Command command, int threshold, const std::vector<std::string>& values) {
  // Taken before the conversions, as a host takes them once: instance()
  // and pridc_converter_instance() trace themselves.
  ProductResourceIDConvert& converter = theClass();
  pridc_converter* const handle = theHandle();
  traceFrom(threshold);
  forget();
  Outcome outcome;
  if (way == Way::kBatch) {
    outcome.results = viaBatch(command, values);
  } else {
    for (const std::string& value : values) {
      // Totals before the value, subtracted from those after it: 4 records before and 7 after
      // means this value caused 3.
      const std::size_t records = g_services.records.size();
      const int calls = g_services.calls;
      outcome.results.push_back(way == Way::kClass    ? viaClass(converter, command, value)
                                : way == Way::kHandle ? viaHandle(handle, command, value)
                                                      : viaSingle(command, value));
      outcome.perValue.push_back({g_services.records.size() - records, g_services.calls - calls});
    }
  }
  // Copied out before forget below clears them.
  outcome.records = g_services.records;
  outcome.serviceCalls = g_services.calls;
  // Turns tracing off again, so that calls made between two conversions leave no records.
  traceFrom(0);
  forget();
  return outcome;
}

}  // namespace ways_in
