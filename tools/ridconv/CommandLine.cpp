#include "CommandLine.h"

#include <array>
#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExitStatus.h"
#include "Help.h"
#include "Messages.h"
#include "QuotedText.h"

namespace ridconv {
namespace {

// "--x" and "-x" are options, "--" ends them, and "-" and "-5" are values: a
// negative number reaches the command, which says what is wrong with it.
[[nodiscard]] bool isOption(const std::string& argument) {
  if (argument.size() < 2 || argument.front() != '-' || argument == "--") return false;
  return argument[1] == '-' || argument[1] < '0' || argument[1] > '9';
}

// An option as the command line gives it: its name, and the value given
// with it after "=", if any.
struct OptionArgument {
  std::string_view name;
  std::optional<std::string> attached;
};

// "--name=value"; a short option has no attached value.
// REQUIRES: isOption(argument).
[[nodiscard]] OptionArgument splitOption(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (argument[1] != '-' || equals == std::string::npos) return {argument, std::nullopt};
  return {std::string_view(argument).substr(0, equals), argument.substr(equals + 1)};
}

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

// One pass over the arguments, one at a time. Each step returns the exit
// status when the run ends there (--help, --version, a usage error), and no
// value when parsing goes on.
class CommandLineParser {
 public:
  CommandLineParser(const std::vector<std::string>& arguments, Options& options)
      : arguments_(arguments), options_(options) {}

  [[nodiscard]] std::optional<int> parse() {
    while (next_ < arguments_.size()) {
      if (const std::optional<int> status = take(arguments_[next_++])) return status;
    }
    return finish();
  }

 private:
  [[nodiscard]] std::optional<int> take(const std::string& argument) {
    if (optionsEnded_) return takeOperand(argument);
    if (argument == "--") {
      optionsEnded_ = true;
      return std::nullopt;
    }
    return isOption(argument) ? takeOption(argument) : takeOperand(argument);
  }

  [[nodiscard]] std::optional<int> takeOption(const std::string& argument) {
    const OptionArgument option = splitOption(argument);
    const OptionDefinition* definition = findOption(option.name);
    if (definition == nullptr) {
      return reportUsageError("unknown option " + shared::quoted(option.name));
    }
    if (definition->valueName.empty()) return takeFlag(*definition, option.attached.has_value());
    return takeValueOf(*definition, option.attached);
  }

  // --help or --version, which print and end the run. --help after the
  // command is the command's.
  [[nodiscard]] std::optional<int> takeFlag(const OptionDefinition& definition,
                                            bool valueAttached) const {
    if (valueAttached) return reportUsageError(std::string(definition.name) + " takes no value");
    std::cout << (definition.id == OptionId::kHelp ? helpText(command_) : versionText());
    return kExitSuccess;
  }

  // An option's value: the one attached to it or, failing that, the next
  // argument, whatever it holds.
  [[nodiscard]] std::optional<int> takeValueOf(const OptionDefinition& definition,
                                               const std::optional<std::string>& attached) {
    const std::string name(definition.name);
    bool& seen = seen_[indexOf(definition.id)];
    if (seen) return reportUsageError(name + " given more than once");
    seen = true;
    if (!attached && next_ == arguments_.size()) {
      return reportUsageError(name + " needs a " + std::string(definition.valueName));
    }
    const std::string& value = attached ? *attached : arguments_[next_++];
    if (const std::optional<std::string> error = setOption(definition.id, value, options_)) {
      return reportUsageError(*error);
    }
    return std::nullopt;
  }

  // The first argument that is no option is the command, the others its
  // values.
  [[nodiscard]] std::optional<int> takeOperand(const std::string& argument) {
    if (command_ == nullptr) {
      command_ = findCommand(argument);
      if (command_ == nullptr) {
        return reportUsageError("unknown command " + shared::quoted(argument));
      }
      return std::nullopt;
    }
    if (!takesValues(command_->conversion)) {
      return reportUsageError(std::string(command_->name) + " takes no values, got " +
                              shared::quoted(argument));
    }
    options_.values.push_back(argument);
    return std::nullopt;
  }

  // What only the whole command line shows.
  [[nodiscard]] std::optional<int> finish() {
    if (command_ == nullptr) return reportUsageError("no command given");
    if (options_.traceFile && options_.traceLevel == 0) {
      return reportUsageError("--trace-file requires --trace");
    }
    options_.command = command_;
    return std::nullopt;
  }

  const std::vector<std::string>& arguments_;
  Options& options_;
  // The argument to take next; arguments_[0] is the program's name.
  std::size_t next_ = 1;
  const Command* command_ = nullptr;
  bool optionsEnded_ = false;
  // Which of the options that take a value were given, each at most once.
  std::array<bool, kOptions.size()> seen_{};
};

}  // namespace

std::optional<int> parseCommandLine(const std::vector<std::string>& arguments, Options& options) {
  return CommandLineParser(arguments, options).parse();
}

}  // namespace ridconv
