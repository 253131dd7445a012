#ifndef RIDCONV_MESSAGES_H_
#define RIDCONV_MESSAGES_H_

// ridconv's messages on stderr: every one it writes is written here.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "ValueConversion.h"

namespace ridconv {

// Reports a value that failed: "ridconv: line 3: not a device ID: ''", the
// value quoted and escaped. Line 0 stands for a value of the command line,
// which has no line number.
void reportFailure(LineNumber lineNumber, ValueConverter::Failure failure, std::string_view value);

// Reports "ridconv: <what>".
void reportError(const std::string& what);

// Reports that stdout could not be written, and returns the exit status for
// it: kExitValueFailed, or quietly kExitOutputClosed when nobody reads the
// pipe any more.
[[nodiscard]] int reportOutputFailure(const std::system_error& error);

// Reports "ridconv: out of memory", allocating nothing.
void reportOutOfMemory() noexcept;

// Reports a usage error, "ridconv: <message>" and where to read the usage,
// and returns kExitUsage.
[[nodiscard]] int reportUsageError(const std::string& message);

// Says once, on stderr, how many trace records could not be written and
// why. Returns true when none was lost.
[[nodiscard]] bool reportLostTraceRecords();

}  // namespace ridconv

#endif  // RIDCONV_MESSAGES_H_
