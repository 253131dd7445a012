#ifndef RIDCONV_COMMANDS_H_
#define RIDCONV_COMMANDS_H_

// The commands of ridconv: one per adapter conversion, and `params`.

#include <array>
#include <string_view>

namespace ridconv {

enum class Conversion {
  kDevId2Fdn,
  kDevId2ResDn,
  kFdn2DevId,
  kResDn2DevId,
  kResDn2Fdn,
  kFdn2ResDn,
  kParams,
};

struct Command {
  std::string_view name;
  Conversion conversion;
  std::string_view summary;        // what it does, for --help
  std::string_view exampleValues;  // the VALUEs of the example in --help
  std::string_view exampleOutput;  // what the example prints
};

// In the order --help lists them.
extern const std::array<Command, 7> kCommands;

// The command called `name`; null when there is none.
[[nodiscard]] const Command* findCommand(std::string_view name);

// True for the commands that convert values (all but `params`).
[[nodiscard]] inline bool takesValues(Conversion conversion) {
  return conversion != Conversion::kParams;
}

// True when the values are device IDs, false when they are DNs.
[[nodiscard]] inline bool takesDeviceIds(Conversion conversion) {
  return conversion == Conversion::kDevId2Fdn || conversion == Conversion::kDevId2ResDn;
}

}  // namespace ridconv

#endif  // RIDCONV_COMMANDS_H_
