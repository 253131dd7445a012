/*
 * Builds the --help and --version texts as strings and prints nothing itself. helpText picks the
 * general page or one command's page, and either is assembled top to bottom by appending to a
 * string. Names, summaries and examples come from kCommands and kOptions, so a new row there
 * appears on the general page without a change here. One helper aligns the examples, another the
 * rows of options and commands.
 */
#include "Help.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "Options.h"

namespace ridconv {
namespace {

// "  ridconv devid2fdn 42            NE=42": a command line and its output.
void appendExample(std::string& text, const std::string& commandLine, std::string_view output) {
  constexpr std::size_t kOutputColumn = 40;
  text += "  " + commandLine;
  // "ridconv devid2fdn 42" has 20 characters, so 18 spaces follow and the output starts at column
  // 40, counted from 0. From 38 characters on, a single space separates the two; the unsigned
  // subtraction would wrap around there.
  text.append(commandLine.size() + 2 < kOutputColumn ? kOutputColumn - 2 - commandLine.size() : 1,
              ' ');
  text.append(output);
  text += '\n';
}

[[nodiscard]] std::string exampleCommandLine(const Command& command) {
  std::string commandLine = "ridconv " + std::string(command.name);
  // The space goes in only together with values, so a command without any ends at its name.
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
  // The doubled backslashes leave \n visible in the help, for the shell's printf to interpret,
  // instead of breaking the line here.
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
  // The indent counts towards the width: "-h,--help" makes 11 and gets 19 spaces, while
  // "--trace-file FILE Needs: --trace" makes 34 and moves its description to the next line. A
  // width of 29 still leaves one space between the two.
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
  // A command that takes no values gets neither VALUE in its usage line nor a Positionals section.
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

}  // namespace

// Both pages already end in a newline, so the one added here leaves a blank line after the help.
std::string helpText(const Command* command) {
  return (command == nullptr ? mainHelp() : commandHelp(*command)) + "\n";
}

// RIDCONV_VERSION must expand to a string literal, since it is joined to its neighbours at compile
// time.
std::string versionText() { return "ridconv (ProductResourceIDConvert) " RIDCONV_VERSION "\n"; }

}  // namespace ridconv
