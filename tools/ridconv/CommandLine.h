#ifndef RIDCONV_COMMAND_LINE_H_
#define RIDCONV_COMMAND_LINE_H_

// ridconv's command line: its commands, its options, its exit statuses, and
// the parsing of its arguments into what a run is to do.
//
// Every argument is taken exactly as given: a value or a file name reaches
// the converter or the services byte for byte, whatever it holds ("[a,b]",
// "{}", quotes, "=", blanks, the empty string). An argument before "--" that
// starts with "--", or with "-" and anything but a digit, is an option;
// "--name=value" and "--name value" give an option its value, which is then
// taken as it is too (also when it is empty or starts with a dash). The first
// argument that is no option is the command; the ones after it are its values.
// "--" ends the options wherever it stands.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ridconv {

// --- exit statuses -----------------------------------------------------------

// The exit statuses of ridconv, which scripts test.

// Every value converted.
inline constexpr int kExitSuccess = 0;
// At least one value failed (or the input or output failed); the others were
// still converted.
inline constexpr int kExitValueFailed = 1;
// Nothing was converted: a usage error, or a settings or trace file that
// cannot be used.
inline constexpr int kExitUsage = 2;
// The run was interrupted (SIGINT, Ctrl-C): on POSIX ridconv ends by the
// signal itself, which a shell reports as 128 + its number, this for SIGINT;
// on Windows this is the status.
inline constexpr int kExitInterrupted = 130;
// Nothing reads stdout any more: on POSIX ridconv ends by SIGPIPE, as other
// filters do, which a shell reports as this; on Windows this is the status.
inline constexpr int kExitOutputClosed = 141;

// --- commands ----------------------------------------------------------------

// The commands of ridconv: one per adapter conversion, and `params`.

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

extern const std::array<Command, 7> kCommands;

// True for the commands that convert values (all but `params`).
[[nodiscard]] inline bool takesValues(Conversion conversion) {
  return conversion != Conversion::kParams;
}

// True when the values are device IDs, false when they are DNs.
[[nodiscard]] inline bool takesDeviceIds(Conversion conversion) {
  return conversion == Conversion::kDevId2Fdn || conversion == Conversion::kDevId2ResDn;
}

// --- options -----------------------------------------------------------------

// What the command line asks ridconv to do.
struct Options {
  const Command* command = nullptr;
  // The values given after the command; none means read them from stdin.
  std::vector<std::string> values;
  std::optional<std::string> settingsFile;
  // 0 traces nothing; 1 ... 5 passes records of that level and above.
  int traceLevel = 0;
  // Where trace records go; none means stderr.
  std::optional<std::string> traceFile;
};

// --- parsing -----------------------------------------------------------------

// Parses `arguments` (arguments[0] is the program's name) into `options`.
// Returns no value when ridconv is to run; otherwise the exit status, after
// --help or --version has been printed on std::cout (0) or a usage error has
// been reported on stderr (kExitUsage).
[[nodiscard]] std::optional<int> parseCommandLine(const std::vector<std::string>& arguments,
                                                  Options& options);

}  // namespace ridconv

#endif  // RIDCONV_COMMAND_LINE_H_
