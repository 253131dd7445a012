#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExitStatus.h"
#include "QuotedText.h"

namespace ridconv {
namespace {

constexpr const char* kVersion = "ridconv (ProductResourceIDConvert) " RIDCONV_VERSION;

// "  ridconv devid2fdn 42            NE=42": a command line and its output.
void appendExample(std::string& text, const std::string& commandLine, std::string_view output) {
  constexpr std::size_t kOutputColumn = 40;
  text += "  " + commandLine;
  text.append(commandLine.size() + 2 < kOutputColumn ? kOutputColumn - 2 - commandLine.size() : 1,
              ' ');
  text.append(output);
  text += '\n';
}

std::string exampleCommandLine(const Command& command) {
  std::string commandLine = "ridconv " + std::string(command.name);
  if (!command.exampleValues.empty()) commandLine += " " + std::string(command.exampleValues);
  return commandLine;
}

std::string commandFooter(const Command& command) {
  std::string footer = "Example:\n";
  appendExample(footer, exampleCommandLine(command), command.exampleOutput);
  return footer;
}

std::string mainFooter() {
  std::string footer = "Examples:\n";
  for (const Command& command : kCommands) {
    appendExample(footer, exampleCommandLine(command), command.exampleOutput);
  }
  appendExample(footer, "printf '42\\n1\\n' | ridconv devid2fdn", "NE=42 and OS=1, one a line");
  appendExample(footer, "ridconv --settings s.xml params", "the parameters that s.xml sets");
  footer +=
      "\n"
      "With no VALUE, the values are read from stdin, one a line, and each input line\n"
      "gives one output line (empty for a value that failed). A device ID is decimal\n"
      "0 ... 4294967295 or hexadecimal with 0x. Options may follow the command;\n"
      "-- ends the options wherever it stands.\n"
      "\n"
      "Exit status: 0 when every value converted, 1 when any failed, 2 for a usage\n"
      "error or a settings or trace file that cannot be used.\n"
      "See ridconv(1) for the settings file.\n";
  return footer;
}

bool looksLikeOption(const std::string& argument) {
  return argument.size() > 1 && argument.front() == '-';
}

std::string unknownCommandMessage(const std::string& name) {
  std::string message = "unknown command ";
  appendQuoted(message, name);
  return message;
}

std::string noValuesMessage(const Command& command, const std::string& value) {
  std::string message = std::string(command.name) + " takes no values, got ";
  appendQuoted(message, value);
  return message;
}

// CLI11 speaks of subcommands and of arguments not expected; a command that
// is missing or misspelt, an unknown option and a value that no command takes
// are said so in ridconv's words.
std::string usageErrorMessage(const CLI::App& app, const CLI::ParseError& error,
                              const std::map<const CLI::App*, const Command*>& commandOf) {
  const std::vector<CLI::App*> commands = app.get_subcommands();
  const std::vector<std::string> unparsed = app.remaining(true);
  if (!unparsed.empty()) {
    const std::string& first = unparsed.front();
    std::string message = "unknown option ";
    if (looksLikeOption(first)) return (appendQuoted(message, first), message);
    if (commands.empty()) return unknownCommandMessage(first);
    return noValuesMessage(*commandOf.at(commands.front()), first);
  }
  if (commands.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    return "no command given";
  }
  return error.what();
}

// "--" ends the options wherever it stands, as in every POSIX tool. CLI11
// honours it only right after a command, so ridconv splits the arguments at
// the first "--" that is no option's value and gives CLI11 only those before
// it, with the command moved in from after it when none came before.
struct SplitArguments {
  std::vector<const char*> forParser;           // starts with argv[0]
  std::vector<std::string> operands;            // after the "--", the command taken out
  std::optional<std::string> misplacedCommand;  // a command word CLI11 would take for an option
};

SplitArguments splitAtDoubleDash(const CLI::App& app, int argc, const char* const* argv) {
  SplitArguments split;
  split.forParser.assign(argv, argv + argc);
  bool sawCommand = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") {
      split.forParser.resize(static_cast<std::size_t>(i));
      int first = i + 1;
      if (!sawCommand && first < argc) {
        if (looksLikeOption(argv[first])) split.misplacedCommand = argv[first];
        split.forParser.push_back(argv[first++]);
      }
      split.operands.assign(argv + first, argv + argc);
      return split;
    }
    if (!looksLikeOption(argument)) {
      sawCommand = true;
      continue;
    }
    // An option's value, given as the next argument, is neither the command
    // nor an end of the options.
    const CLI::Option* option = app.get_option_no_throw(argument);
    if (option != nullptr && option->get_items_expected_min() > 0) ++i;
  }
  return split;
}

int reportUsageError(const std::string& message) {
  std::cerr << "ridconv: " << message << "\nRun 'ridconv --help' for usage.\n";
  return kExitUsage;
}

// The trace level by number or by name; stored as the number.
CLI::Validator traceLevel() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        static const std::array<std::string, 5> kNames = {"debug", "info", "notice", "warning",
                                                          "error"};
        for (std::size_t i = 0; i < kNames.size(); ++i) {
          const std::string number = std::to_string(i + 1);
          if (text == number || CLI::ignore_case(text) == kNames[i]) {
            text = number;
            return {};
          }
        }
        std::string message = "not a trace level: ";
        appendQuoted(message, text);
        return message + " (1 debug, 2 info, 3 notice, 4 warning, 5 error)";
      },
      "", "trace level");
}

}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, Options& options) {
  CLI::App app("Converts device IDs, FDNs and resource DNs with ProductResourceIDConvert.",
               "ridconv");
  app.set_version_flag("--version", kVersion, "Print the version and exit");
  app.footer(mainFooter());
  app.require_subcommand(1);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND [VALUE...]");

  app.add_option("--settings", options.settingsFile, "XML settings file read before converting")
      ->type_name("FILE");
  CLI::Option* trace = app.add_option("--trace", options.traceLevel,
                                      "Trace records of LEVEL (1 debug ... 5 error) and above")
                           ->transform(traceLevel())
                           ->type_name("LEVEL");
  app.add_option("--trace-file", options.traceFile, "Trace to FILE (appended) instead of stderr")
      ->type_name("FILE")
      ->needs(trace);

  std::map<const CLI::App*, const Command*> commandOf;
  for (const Command& command : kCommands) {
    CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
    // Options given after the command still belong to ridconv.
    sub->fallthrough();
    sub->group("Commands");
    sub->footer(commandFooter(command));
    if (takesValues(command.conversion)) {
      sub->add_option("VALUE", options.values,
                      takesDeviceIds(command.conversion)
                          ? "Device IDs to convert (decimal, or hex with 0x); none reads stdin"
                          : "DNs to convert; none reads stdin")
          ->type_name("");
    }
    commandOf[sub] = &command;
  }

  const SplitArguments split = splitAtDoubleDash(app, argc, argv);
  if (split.misplacedCommand)
    return reportUsageError(unknownCommandMessage(*split.misplacedCommand));
  try {
    app.parse(static_cast<int>(split.forParser.size()), split.forParser.data());
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);
    return reportUsageError(usageErrorMessage(app, error, commandOf));
  }
  options.command = commandOf.at(app.get_subcommands().front());
  if (!split.operands.empty()) {
    if (!takesValues(options.command->conversion)) {
      return reportUsageError(noValuesMessage(*options.command, split.operands.front()));
    }
    options.values.insert(options.values.end(), split.operands.begin(), split.operands.end());
  }
  return std::nullopt;
}

}  // namespace ridconv
