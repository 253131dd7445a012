#ifndef RIDCONV_OPTIONS_H_
#define RIDCONV_OPTIONS_H_

// ridconv's options: the table that both the parser (CommandLine.h) and
// --help (Help.h) read, and what a command line asks a run to do.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"

namespace ridconv {

enum class OptionId { kHelp, kVersion, kSettings, kTrace, kTraceFile };

struct OptionDefinition {
  OptionId id;
  std::string_view name;       // "--settings"
  std::string_view shortName;  // "-h"; empty for none
  std::string_view valueName;  // "FILE"; empty for an option that takes no value
  std::string_view help;
  std::string_view needs;  // "--trace": the option it is given with; empty for none
};

// ridconv's options, in the order --help lists them, which is OptionId's.
inline constexpr std::array<OptionDefinition, 5> kOptions = {{
    {OptionId::kHelp, "--help", "-h", "", "Print this help message and exit", ""},
    {OptionId::kVersion, "--version", "", "", "Print the version and exit", ""},
    {OptionId::kSettings, "--settings", "", "FILE", "XML settings file read before converting", ""},
    {OptionId::kTrace, "--trace", "", "LEVEL",
     "Trace records of LEVEL (1 debug ... 5 error) and above", ""},
    {OptionId::kTraceFile, "--trace-file", "", "FILE", "Trace to FILE (appended) instead of stderr",
     "--trace"},
}};

// The place of `id` in kOptions.
[[nodiscard]] constexpr std::size_t indexOf(OptionId id) { return static_cast<std::size_t>(id); }

[[nodiscard]] constexpr const OptionDefinition& optionDefinition(OptionId id) {
  return kOptions[indexOf(id)];
}

// The option called `name`, by its long or its short name; null when there
// is none.
[[nodiscard]] const OptionDefinition* findOption(std::string_view name);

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

}  // namespace ridconv

#endif  // RIDCONV_OPTIONS_H_
