// ridconv: the converter of ProductResourceIDConvert as a command, with the
// default trace and settings services.
//
//   ridconv [--settings FILE] [--trace LEVEL] [--trace-file FILE] COMMAND [VALUE...]
//
// The entry point is in MainPosix.cpp or MainWindows.cpp; see Main.h.

#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "Main.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "ProductResourceIDConvert.h"
#include "Runner.h"
#include "Services.h"
#include "StandardStreams.h"

namespace {

// Owns the process's converter from instance() to destroy().
class ConverterSession {
 public:
  ConverterSession() : converter_(vORNsac::ProductResourceIDConvert::instance()) {}
  ~ConverterSession() { vORNsac::ProductResourceIDConvert::destroy(); }
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  // Null only when the converter's lock could not be taken.
  vORNsac::ProductResourceIDConvert* converter() const { return converter_; }

 private:
  vORNsac::ProductResourceIDConvert* converter_;
};

// Parses the command line into `options` and sets `parsed`; when there is
// nothing to run (--help, --version, a usage error), returns the exit status.
// What --help and --version print goes through std::cout, whose failures only
// show as a flag: it is taken here and written as results are, so that a
// failed write is reported.
int parseAndPrint(const std::vector<std::string>& arguments, ridconv::Options& options,
                  bool& parsed) {
  std::ostringstream printed;
  std::streambuf* const standardOutput = std::cout.rdbuf(printed.rdbuf());
  std::optional<int> status;
  try {
    status = ridconv::parseCommandLine(arguments, options);
  } catch (...) {
    std::cout.rdbuf(standardOutput);
    throw;
  }
  std::cout.rdbuf(standardOutput);
  parsed = !status;
  if (parsed) return ridconv::kExitSuccess;
  try {
    const std::string text = printed.str();
    if (!text.empty()) ridconv::writeAll(ridconv::kStandardOutput, text);
  } catch (const ridconv::Interrupted&) {
    return ridconv::kExitInterrupted;
  } catch (const std::system_error& error) {
    return ridconv::reportOutputFailure(error);
  }
  return *status;
}

int run(const ridconv::CommandLineArguments& arguments) {
  if (arguments.notUnicode) {
    ridconv::reportError("argument " + std::to_string(*arguments.notUnicode) +
                         " is not valid UTF-16 text (a surrogate outside a pair)");
    return ridconv::kExitUsage;
  }
  ridconv::Options options;
  bool parsed = false;
  const int status = parseAndPrint(arguments.values, options, parsed);
  if (!parsed) return status;

  std::string error;
  if (!ridconv::configureServices(options, error)) {
    ridconv::reportError(error);
    return ridconv::kExitUsage;
  }

  const ConverterSession session;
  if (session.converter() == nullptr) {
    ridconv::reportError("cannot create the converter");
    return ridconv::kExitValueFailed;
  }
  return ridconv::runCommand(*session.converter(), options);
}

}  // namespace

int ridconv::runRidconv(const CommandLineArguments& arguments) {
  ridconv::prepareStandardStreams();
  int status = ridconv::kExitValueFailed;
  try {
    status = run(arguments);
  } catch (const std::bad_alloc&) {
    ridconv::reportOutOfMemory();
  } catch (const std::exception& failure) {
    ridconv::reportError(failure.what());
  }
  try {
    if (!ridconv::reportLostTraceRecords() && status == ridconv::kExitSuccess) {
      status = ridconv::kExitValueFailed;
    }
  } catch (const std::bad_alloc&) {
    ridconv::reportOutOfMemory();
    status = ridconv::kExitValueFailed;
  }
  if (ridconv::interrupted()) ridconv::endInterrupted();
  if (status == ridconv::kExitOutputClosed) ridconv::endOutputClosed();
  return status;
}
