#ifndef RIDCONV_CONVERSIONS_H_
#define RIDCONV_CONVERSIONS_H_

// Values converted one at a time: each result to stdout as it comes, each
// failure to stderr at once.

#include <cstddef>
#include <string_view>

#include "Commands.h"
#include "OutputBuffer.h"
#include "ProductResourceIDConvert.h"
#include "ValueConversion.h"

namespace ridconv {

class Conversions {
 public:
  Conversions(vORNsac::ProductResourceIDConvert& converter, Conversion conversion);

  // Converts `value` and buffers its output line, empty when it failed; a
  // failure is reported with `lineNumber` (0 for a command-line value).
  // Throws std::system_error when stdout cannot be written.
  void convert(std::size_t lineNumber, std::string_view value);

  // Reports the input line `lineNumber` as too long and buffers its empty
  // output line.
  void skipLongLine(std::size_t lineNumber);

  void flush() { output_.flush(); }
  bool failed() const { return failed_; }

 private:
  void fail(std::size_t lineNumber, ValueConverter::Failure failure, std::string_view value);

  ValueConverter converter_;
  OutputBuffer output_;
  bool failed_ = false;
};

}  // namespace ridconv

#endif  // RIDCONV_CONVERSIONS_H_
