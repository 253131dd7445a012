#ifndef PRIDC_TESTS_WAYS_IN_TABLE_H_
#define PRIDC_TESTS_WAYS_IN_TABLE_H_

// The one table that every way into the library is held to (WaysInTest.cpp):
// the conversions, the values each is given (the device-ID range edges, the
// DN edge cases, the DNs that are refused) and what each gives under the
// two DN separators of the test, the default "," and a configured ";".

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ways_in {

// A value's result: a DN, a device ID in unsigned decimal, or nothing when
// the value is refused.
using Result = std::optional<std::string>;

enum class Command { kDevId2Fdn, kDevId2ResDn, kFdn2DevId, kResDn2DevId, kResDn2Fdn, kFdn2ResDn };

// ridconv's command, and the name the Python way takes.
[[nodiscard]] const char* commandName(Command command);
[[nodiscard]] bool takesDeviceIds(Command command);
[[nodiscard]] bool givesDeviceIds(Command command);
// The device-ID conversions, which keep the class's promise: a success
// traces nothing and calls no service. The name conversions trace each call.
[[nodiscard]] inline bool keepsThePromise(Command command) {
  return takesDeviceIds(command) || givesDeviceIds(command);
}

inline constexpr Command kCommands[] = {Command::kDevId2Fdn, Command::kDevId2ResDn,
                                        Command::kFdn2DevId, Command::kResDn2DevId,
                                        Command::kResDn2Fdn, Command::kFdn2ResDn};

// The settings a run starts from: the DN separator's setting, or none (",").
struct Setup {
  const char* name;
  std::string separator;  // empty: the key is absent
};
inline const Setup kSetups[] = {{"DefaultSeparator", ""}, {"Semicolon", ";"}};
inline void PrintTo(const Setup& setup, std::ostream* out) { *out << setup.name; }

// Trace thresholds: records of this level and above are written, 0 none.
inline constexpr int kThresholds[] = {0, 1, 2, 3, 4, 5};

struct Row {
  std::string value;
  Result withComma;      // under the default separator
  Result withSemicolon;  // under ";"
};

// The values of `command` and what each gives.
[[nodiscard]] const std::vector<Row>& rowsOf(Command command);

[[nodiscard]] inline const Result& expected(const Row& row, const Setup& setup) {
  return setup.separator.empty() ? row.withComma : row.withSemicolon;
}

}  // namespace ways_in

#endif  // PRIDC_TESTS_WAYS_IN_TABLE_H_
