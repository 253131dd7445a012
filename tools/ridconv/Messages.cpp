#include "Messages.h"

#include <iostream>
#include <string>
#include <system_error>

#include "DefaultTrace.h"
#include "ExitStatus.h"
#include "QuotedText.h"
#include "StandardStreams.h"
#include "Writing.h"
#include "port/Write.h"

namespace ridconv {
namespace {

// Written at once and unbuffered, so that a message keeps its place among the
// trace records, which go to stderr too, and whole or not at all, as they
// are. A stderr that cannot be written to leaves nowhere to say so: the
// message is dropped. Once the run is interrupted, no message starts.
// REQUIRES: called on the main thread alone.
void writeToStderr(std::string_view message) noexcept {
  static bool midLine = false;
  InterruptionLimit limit;
  (void)vORNcommon::port::writeLine(kStandardError, message.data(), message.size(), midLine,
                                    &limit);
}

}  // namespace

void reportFailure(LineNumber lineNumber, ValueConverter::Failure failure, std::string_view value) {
  std::string message = "ridconv: ";
  if (lineNumber > 0) message += "line " + std::to_string(lineNumber) + ": ";
  message += describe(failure);
  // A line too long was never kept, so there is no value to show.
  if (failure != ValueConverter::Failure::kLineTooLong) {
    message += ": ";
    shared::appendQuoted(message, value);
  }
  message += '\n';
  writeToStderr(message);
}

void reportError(const std::string& what) { writeToStderr("ridconv: " + what + "\n"); }

int reportOutputFailure(const std::system_error& error) {
  // Nobody reads the results any more: ridconv ends quietly, as filters do.
  if (error.code() == std::errc::broken_pipe) return kExitOutputClosed;
  reportError("cannot write standard output: " + error.code().message());
  return kExitValueFailed;
}

void reportOutOfMemory() noexcept { writeToStderr("ridconv: out of memory\n"); }

int reportUsageError(const std::string& message) {
  std::cerr << "ridconv: " << message << "\nRun 'ridconv --help' for usage.\n";
  return kExitUsage;
}

bool reportLostTraceRecords() {
  const vORNcommon::default_trace::LostRecords lost = vORNcommon::default_trace::lostRecords();
  if (lost.count == 0) return true;
  reportError(std::to_string(lost.count) + (lost.count == 1 ? " trace record" : " trace records") +
              " lost: " + std::generic_category().message(lost.lastError));
  return false;
}

}  // namespace ridconv
