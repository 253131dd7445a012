#include "CommandLine.h"

#include <array>
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Messages.h"
#include "QuotedText.h"

namespace ridconv {

const std::array<Command, 7> kCommands = {{
    {"devid2fdn", Conversion::kDevId2Fdn, "device ID to FDN (AdpDevID2FDN)", "42", "NE=42"},
    {"devid2resdn", Conversion::kDevId2ResDn, "device ID to resource DN (AdpDevID2ResDN)",
     "0xA00000", "EMS=10485760"},
    {"fdn2devid", Conversion::kFdn2DevId, "FDN to device ID (AdpFDN2DevID)", "NE=42,SH=1", "42"},
    {"resdn2devid", Conversion::kResDn2DevId, "resource DN to device ID (AdpResDN2DevID)", "NE=-1",
     "4294967295"},
    {"resdn2fdn", Conversion::kResDn2Fdn, "resource DN to FDN (AdpResDN2FDN)", "NE=42", "NE=42"},
    {"fdn2resdn", Conversion::kFdn2ResDn, "FDN to resource DN (AdpFDN2ResDN)", "NE=42", "NE=42"},
    {"params", Conversion::kParams, "print the DN separator and the DN of the local NM", "",
     "dn_separator=, and dn_localne=OS=1, one per line"},
}};

namespace {

constexpr const char* kVersionText = "ridconv (ProductResourceIDConvert) " RIDCONV_VERSION;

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
constexpr std::array<OptionDefinition, 5> kOptions = {{
    {OptionId::kHelp, "--help", "-h", "", "Print this help message and exit", ""},
    {OptionId::kVersion, "--version", "", "", "Print the version and exit", ""},
    {OptionId::kSettings, "--settings", "", "FILE", "XML settings file read before converting", ""},
    {OptionId::kTrace, "--trace", "", "LEVEL",
     "Trace records of LEVEL (1 debug ... 5 error) and above", ""},
    {OptionId::kTraceFile, "--trace-file", "", "FILE", "Trace to FILE (appended) instead of stderr",
     "--trace"},
}};

[[nodiscard]] constexpr std::size_t indexOf(OptionId id) { return static_cast<std::size_t>(id); }

[[nodiscard]] constexpr bool listedInOrder() {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    if (indexOf(kOptions[i].id) != i) return false;
  }
  return true;
}
static_assert(listedInOrder(), "kOptions[indexOf(id)] is the option `id`");

[[nodiscard]] const OptionDefinition& optionDefinition(OptionId id) {
  return kOptions[indexOf(id)];
}

[[nodiscard]] const OptionDefinition* findOption(std::string_view name) {
  for (const OptionDefinition& definition : kOptions) {
    if (name == definition.name || (!definition.shortName.empty() && name == definition.shortName))
      return &definition;
  }
  return nullptr;
}

[[nodiscard]] const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// "--x" and "-x" are options, "--" ends them, and "-" and "-5" are values: a
// negative number reaches the command, which says what is wrong with it.
[[nodiscard]] bool isOption(const std::string& argument) {
  if (argument.size() < 2 || argument.front() != '-' || argument == "--") return false;
  return argument[1] == '-' || argument[1] < '0' || argument[1] > '9';
}

// --- help --------------------------------------------------------------------

// "  ridconv devid2fdn 42            NE=42": a command line and its output.
void appendExample(std::string& text, const std::string& commandLine, std::string_view output) {
  constexpr std::size_t kOutputColumn = 40;
  text += "  " + commandLine;
  text.append(commandLine.size() + 2 < kOutputColumn ? kOutputColumn - 2 - commandLine.size() : 1,
              ' ');
  text.append(output);
  text += '\n';
}

[[nodiscard]] std::string exampleCommandLine(const Command& command) {
  std::string commandLine = "ridconv " + std::string(command.name);
  if (!command.exampleValues.empty()) commandLine += " " + std::string(command.exampleValues);
  return commandLine;
}

[[nodiscard]] std::string commandFooter(const Command& command) {
  std::string footer = "Example:\n";
  appendExample(footer, exampleCommandLine(command), command.exampleOutput);
  return footer;
}

[[nodiscard]] std::string mainFooter() {
  std::string footer = "Examples:\n";
  for (const Command& command : kCommands) {
    appendExample(footer, exampleCommandLine(command), command.exampleOutput);
  }
  appendExample(footer, "printf '42\\n1\\n' | ridconv devid2fdn", "NE=42 and OS=1, one per line");
  appendExample(footer, "ridconv --settings s.xml params", "the parameters that s.xml sets");
  footer +=
      "\n"
      "With no VALUE, the values are read from stdin, one per line, and each input\n"
      "line gives one output line (empty for a value that failed). A device ID is\n"
      "decimal 0 ... 4294967295 or hexadecimal with 0x. Each VALUE is taken exactly\n"
      "as given. Options may follow the command; -- ends the options wherever it\n"
      "stands.\n"
      "\n"
      "Exit status: 0 when every value converted, 1 when any failed, 2 for a usage\n"
      "error or a settings or trace file that cannot be used.\n"
      "See ridconv(1) for the settings file.\n";
  return footer;
}

// "  --settings FILE             XML settings ...": a name and what it does,
// which starts in the column after the names; a name that reaches that
// column puts it on the next line.
void appendRow(std::string& text, std::string_view name, std::string_view description) {
  constexpr std::size_t kDescriptionColumn = 30;
  const std::size_t width = 2 + name.size();
  text += "  ";
  text.append(name);
  if (width < kDescriptionColumn) {
    text.append(kDescriptionColumn - width, ' ');
  } else {
    text += '\n';
    text.append(kDescriptionColumn, ' ');
  }
  text.append(description);
  text += '\n';
}

// "-h,--help", "--settings FILE", "--trace-file FILE Needs: --trace".
[[nodiscard]] std::string namesOf(const OptionDefinition& definition) {
  std::string names(definition.shortName);
  if (!names.empty()) names += ',';
  names += definition.name;
  if (!definition.valueName.empty()) names += " " + std::string(definition.valueName);
  if (!definition.needs.empty()) names += " Needs: " + std::string(definition.needs);
  return names;
}

[[nodiscard]] std::string mainHelp() {
  std::string text =
      "Converts device IDs, FDNs and resource DNs with ProductResourceIDConvert.\n"
      "Usage: ridconv [OPTIONS] COMMAND [VALUE...]\n"
      "\n"
      "Options:\n";
  for (const OptionDefinition& definition : kOptions) {
    appendRow(text, namesOf(definition), definition.help);
  }
  text += "\nCommands:\n";
  for (const Command& command : kCommands) appendRow(text, command.name, command.summary);
  text += "\n" + mainFooter();
  return text;
}

// A command takes its values and --help; the other options are ridconv's.
[[nodiscard]] std::string commandHelp(const Command& command) {
  std::string text =
      std::string(command.summary) + "\nUsage: ridconv " + std::string(command.name) + " [OPTIONS]";
  if (takesValues(command.conversion)) {
    text += " [VALUE...]\n\nPositionals:\n";
    appendRow(text, "VALUE ...",
              takesDeviceIds(command.conversion)
                  ? "Device IDs to convert (decimal, or hex with 0x); none reads stdin"
                  : "DNs to convert; none reads stdin");
  } else {
    text += '\n';
  }
  text += "\nOptions:\n";
  const OptionDefinition& help = optionDefinition(OptionId::kHelp);
  appendRow(text, namesOf(help), help.help);
  text += "\n" + commandFooter(command);
  return text;
}

// The help of ridconv, or of `command`, laid out from the tables above.
[[nodiscard]] std::string helpText(const Command* command) {
  return (command == nullptr ? mainHelp() : commandHelp(*command)) + "\n";
}

// --- errors ------------------------------------------------------------------

[[nodiscard]] std::string noValuesMessage(const Command& command, const std::string& value) {
  return std::string(command.name) + " takes no values, got " + shared::quoted(value);
}

// --- option values -------------------------------------------------------------

// The trace level by number or by name, as the number.
[[nodiscard]] std::optional<int> traceLevel(const std::string& text) {
  static constexpr std::array<std::string_view, 5> kNames = {"debug", "info", "notice", "warning",
                                                             "error"};
  std::string lowered = text;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text == std::to_string(i + 1) || lowered == kNames[i]) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

// Stores the value of an option that takes one; returns the usage error, if
// any.
[[nodiscard]] std::optional<std::string> setOption(OptionId id, const std::string& value,
                                                   Options& options) {
  switch (id) {
    case OptionId::kSettings:
      options.settingsFile = value;
      break;
    case OptionId::kTraceFile:
      options.traceFile = value;
      break;
    case OptionId::kTrace: {
      const std::optional<int> level = traceLevel(value);
      if (!level) {
        return "--trace: not a trace level: " + shared::quoted(value) +
               " (1 debug, 2 info, 3 notice, 4 warning, 5 error)";
      }
      options.traceLevel = *level;
      break;
    }
    case OptionId::kHelp:
    case OptionId::kVersion:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> parseCommandLine(const std::vector<std::string>& arguments, Options& options) {
  const Command* command = nullptr;
  bool optionsEnded = false;
  std::array<bool, kOptions.size()> given{};
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }

    if (!optionsEnded && isOption(argument)) {
      // "--name=value"; a short option has no attached value.
      std::string_view name = argument;
      std::optional<std::string> attached;
      const std::size_t equals = argument.find('=');
      if (argument[1] == '-' && equals != std::string::npos) {
        name = name.substr(0, equals);
        attached = argument.substr(equals + 1);
      }
      const OptionDefinition* definition = findOption(name);
      if (definition == nullptr) return reportUsageError("unknown option " + shared::quoted(name));
      const std::string optionName(definition->name);
      if (definition->valueName.empty()) {
        if (attached) return reportUsageError(optionName + " takes no value");
        std::cout << (definition->id == OptionId::kHelp ? helpText(command)
                                                        : std::string(kVersionText) + "\n");
        return kExitSuccess;
      }
      bool& seen = given[indexOf(definition->id)];
      if (seen) return reportUsageError(optionName + " given more than once");
      seen = true;
      if (!attached && i + 1 == arguments.size()) {
        return reportUsageError(optionName + " needs a " + std::string(definition->valueName));
      }
      const std::string& value = attached ? *attached : arguments[++i];
      if (const auto error = setOption(definition->id, value, options))
        return reportUsageError(*error);
      continue;
    }

    if (command == nullptr) {
      command = findCommand(argument);
      if (command == nullptr)
        return reportUsageError("unknown command " + shared::quoted(argument));
      continue;
    }
    if (!takesValues(command->conversion)) {
      return reportUsageError(noValuesMessage(*command, argument));
    }
    options.values.push_back(argument);
  }

  if (command == nullptr) return reportUsageError("no command given");
  if (options.traceFile && options.traceLevel == 0) {
    return reportUsageError("--trace-file requires --trace");
  }
  options.command = command;
  return std::nullopt;
}

}  // namespace ridconv
