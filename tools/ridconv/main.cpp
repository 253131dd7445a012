// ridconv: the converter of ProductResourceIDConvert as a command, with the
// default trace and settings services. What a run does, from start to end:
// the command line is parsed (CommandLine.h), the services are set up, the
// converter is created, and the values of the command line or the lines of
// stdin (Batch.h) go through it (ValueConversion.h) to stdout, each failure
// to stderr (Messages.h).
//
//   ridconv [--settings FILE] [--trace LEVEL] [--trace-file FILE] COMMAND [VALUE...]
//
// The entry point, at the end, takes the arguments as its system gives them:
// main on POSIX, wmain on Windows (ProcessStart.h).

#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Batch.h"
#include "CommandLine.h"
#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "ExitStatus.h"
#include "Interruptions.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "ProcessStart.h"
#include "ProductResourceIDConvert.h"
#include "QuotedText.h"
#include "StandardStreams.h"
#include "ValueConversion.h"
#include "Writing.h"

namespace ridconv {
namespace {

// Owns the process's converter from instance() to destroy().
class ConverterSession {
 public:
  ConverterSession() : converter_(vORNsac::ProductResourceIDConvert::instance()) {}
  ~ConverterSession() { vORNsac::ProductResourceIDConvert::destroy(); }
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  // Null only when the converter's lock could not be taken.
  [[nodiscard]] vORNsac::ProductResourceIDConvert* converter() const { return converter_; }

 private:
  vORNsac::ProductResourceIDConvert* converter_;
};

// Parses the command line into `options` and sets `parsed`; when there is
// nothing to run (--help, --version, a usage error), returns the exit status.
// What --help and --version print goes through std::cout, whose failures only
// show as a flag: it is taken here and written as results are, so that a
// failed write is reported.
[[nodiscard]] int parseAndPrint(const std::vector<std::string>& arguments, Options& options,
                                bool& parsed) {
  std::ostringstream printed;
  std::streambuf* const standardOutput = std::cout.rdbuf(printed.rdbuf());
  std::optional<int> status;
  try {
    status = parseCommandLine(arguments, options);
  } catch (...) {
    std::cout.rdbuf(standardOutput);
    throw;
  }
  std::cout.rdbuf(standardOutput);
  parsed = !status;
  if (parsed) return kExitSuccess;
  try {
    const std::string text = printed.str();
    if (!text.empty()) writeAll(kStandardOutput, text);
  } catch (const Interrupted&) {
    return kExitInterrupted;
  } catch (const std::system_error& error) {
    return reportOutputFailure(error);
  }
  return *status;
}

// Sets up the default trace and settings services before the converter
// starts, since it reads its parameters and traces as it is created: the
// trace threshold and destination and the settings file, as `options` ask.
// On failure returns false with `error` naming the file and the reason.
[[nodiscard]] bool configureServices(const Options& options, std::string& error) {
  namespace trace = vORNcommon::default_trace;
  if (options.traceFile && !trace::writeToFile(*options.traceFile, error)) return false;
  // The threshold last, so that nothing is traced to stderr before the
  // file is in place.
  trace::setThreshold(options.traceLevel > 0 ? options.traceLevel : trace::kOff);

  // Without a file nothing is loaded, every lookup misses and the converter
  // keeps its defaults.
  if (options.settingsFile &&
      !vORNSetting::default_settings::loadFile(*options.settingsFile, error)) {
    return false;
  }
  return true;
}

// Prints "name=value". A value with a newline (a settings file can hold one)
// would push the next parameter off its line: it is reported instead and its
// line left empty, as for a value that failed. Returns whether it printed.
[[nodiscard]] bool printParameter(OutputBuffer& output, const std::string& name,
                                  const std::string& value) {
  if (value.find('\n') != std::string::npos) {
    std::string message = name + " spans lines: ";
    shared::appendQuoted(message, value);
    reportError(message);
    output.writeLine("");
    return false;
  }
  output.writeLine(name + "=" + value);
  return true;
}

[[nodiscard]] int printParameters(vORNsac::ProductResourceIDConvert& converter) {
  OutputBuffer output(kStandardOutput, 4096);
  const bool separatorPrinted =
      printParameter(output, "dn_separator", converter.GetNEDNSeparator());
  const bool localNMPrinted = printParameter(output, "dn_localne", converter.GetLocalNM());
  output.flush();
  return separatorPrinted && localNMPrinted ? kExitSuccess : kExitValueFailed;
}

[[nodiscard]] bool convertValues(vORNsac::ProductResourceIDConvert& converter,
                                 Conversion conversion, const std::vector<std::string>& values) {
  LineConverter lines(converter, conversion);
  for (const std::string& value : values) lines.convert(0, value);
  lines.flush();
  return !lines.failed();
}

// Runs `options.command` on the values of the command line or, when there
// are none, on the lines of stdin. Every value gives one line of output, an
// empty one when it failed, and each failure a message on stderr. Returns
// the exit status.
[[nodiscard]] int runCommand(vORNsac::ProductResourceIDConvert& converter, const Options& options) {
  const Conversion conversion = options.command->conversion;
  try {
    if (!takesValues(conversion)) return printParameters(converter);
    const bool converted = options.values.empty()
                               ? convertBatch(converter, conversion, options.traceLevel > 0)
                               : convertValues(converter, conversion, options.values);
    return converted ? kExitSuccess : kExitValueFailed;
  } catch (const Interrupted&) {
    return kExitInterrupted;
  } catch (const std::system_error& error) {
    return reportOutputFailure(error);
  }
}

[[nodiscard]] int run(const CommandLineArguments& arguments) {
  if (arguments.notUnicode) {
    reportError("argument " + std::to_string(*arguments.notUnicode) +
                " is not valid UTF-16 text (a surrogate outside a pair)");
    return kExitUsage;
  }
  Options options;
  bool parsed = false;
  const int status = parseAndPrint(arguments.values, options, parsed);
  if (!parsed) return status;

  std::string error;
  if (!configureServices(options, error)) {
    reportError(error);
    return kExitUsage;
  }

  const ConverterSession session;
  if (session.converter() == nullptr) {
    reportError("cannot create the converter");
    return kExitValueFailed;
  }
  return runCommand(*session.converter(), options);
}

// Runs ridconv on `arguments` and returns its exit status (or ends the
// process as an interrupted run or a closed output ends it).
[[nodiscard]] int runRidconv(const CommandLineArguments& arguments) {
  int status = kExitValueFailed;
  try {
    status = run(arguments);
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
  } catch (const std::exception& failure) {
    reportError(failure.what());
  }
  try {
    if (!reportLostTraceRecords() && status == kExitSuccess) {
      status = kExitValueFailed;
    }
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
    status = kExitValueFailed;
  }
  if (interrupted()) endInterrupted();
  if (status == kExitOutputClosed) endOutputClosed();
  return status;
}

}  // namespace
}  // namespace ridconv

// main on POSIX, wmain on Windows, with the arguments as the system gives
// them.
int RIDCONV_MAIN(int argc, ridconv::SystemArgument argv[]) {
  return ridconv::runRidconv(ridconv::startProcess(argc, argv));
}
