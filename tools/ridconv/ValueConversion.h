#ifndef RIDCONV_VALUE_CONVERSION_H_
#define RIDCONV_VALUE_CONVERSION_H_

// One value through one of the converter's conversions: the device-ID text
// ridconv reads and writes, why a value gave no result, and the values of a
// run converted one at a time into their output lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Commands.h"
#include "OutputBuffer.h"
#include "ProductResourceIDConvert.h"

namespace ridconv {

// --- device IDs --------------------------------------------------------------

// Reads a device ID: decimal digits (0 ... 4294967295) or "0x"/"0X" and hex
// digits (up to 0xFFFFFFFF); leading zeros are allowed. Anything else - a
// sign, blanks, other characters, no digits, a larger number - is no device
// ID. Stricter than the converter's own DN parser on purpose: a typo on the
// command line is reported, not read as 0.
[[nodiscard]] std::optional<std::uint32_t> parseDeviceId(std::string_view text);

// Appends `id` in unsigned decimal.
void appendDeviceId(std::string& text, std::uint32_t id);

// --- one value ---------------------------------------------------------------

class ValueConverter {
 public:
  // Why a value gave no result.
  enum class Failure {
    kNone,
    kNotADeviceId,      // the device ID text is no device ID
    kNoDeviceId,        // the converter found no device ID in the DN
    kNotConverted,      // the converter refused the DN
    kResultSpansLines,  // the result has a newline, so it cannot be one output line
    kLineTooLong        // an input line longer than the cap, never converted
  };

  // REQUIRES: `conversion` takes values; `converter` outlives this object.
  ValueConverter(vORNsac::ProductResourceIDConvert& converter, Conversion conversion);

  // Converts `value`. On success returns kNone and appends the text to
  // print to `output`; on failure leaves `output` as it was.
  [[nodiscard]] Failure convert(std::string_view value, std::string& output);

 private:
  // A DN to its device ID, as the converter reads it.
  [[nodiscard]] Failure readDeviceId(std::string_view dn, std::string& output);

  vORNsac::ProductResourceIDConvert& converter_;
  Conversion conversion_;
  std::string separator_;  // the converter's DN separator
  std::string input_;      // the DN, as the converter takes it
  std::string result_;     // the DN the converter gives
};

// A few words for a message: "not a device ID", ...
[[nodiscard]] std::string_view describe(ValueConverter::Failure failure);

// --- values one at a time ----------------------------------------------------

// The number of an input line, from 1. 64 bits wherever size_t has 32: a
// batch that runs for days passes 2^32 lines, and its messages must still
// name the line they are about.
using LineNumber = std::uint64_t;

// Values converted one at a time: each result to stdout as it comes, each
// failure to stderr at once.
class LineConverter {
 public:
  LineConverter(vORNsac::ProductResourceIDConvert& converter, Conversion conversion);

  // Converts `value` and buffers its output line, empty when it failed; a
  // failure is reported with `lineNumber` (0 for a command-line value).
  // Throws std::system_error when stdout cannot be written.
  void convert(LineNumber lineNumber, std::string_view value);

  // Reports the input line `lineNumber` as too long and buffers its empty
  // output line.
  void skipLongLine(LineNumber lineNumber);

  void flush() { output_.flush(); }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  void fail(LineNumber lineNumber, ValueConverter::Failure failure, std::string_view value);

  ValueConverter converter_;
  std::string line_;  // the output line of a value
  OutputBuffer output_;
  bool failed_ = false;
};

}  // namespace ridconv

#endif  // RIDCONV_VALUE_CONVERSION_H_
