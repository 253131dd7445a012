#include "Reporting.h"

#include <unistd.h>

#include <system_error>

#include "OutputBuffer.h"
#include "QuotedText.h"

namespace ridconv {
namespace {

// Written at once and unbuffered, so that a message keeps its place among the
// trace records, which go to stderr too. A stderr that cannot be written to
// leaves nowhere to say so: the message is dropped.
void writeToStderr(std::string_view message) {
  try {
    writeAll(STDERR_FILENO, message);
  } catch (const std::system_error&) {
  }
}

}  // namespace

void reportFailure(std::size_t lineNumber, ValueConverter::Failure failure,
                   std::string_view value) {
  std::string message = "ridconv: ";
  if (lineNumber > 0) message += "line " + std::to_string(lineNumber) + ": ";
  message += describe(failure);
  message += ": ";
  appendQuoted(message, value);
  message += '\n';
  writeToStderr(message);
}

void reportError(const std::string& what) { writeToStderr("ridconv: " + what + "\n"); }

}  // namespace ridconv
