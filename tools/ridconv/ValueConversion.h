#ifndef RIDCONV_VALUE_CONVERSION_H_
#define RIDCONV_VALUE_CONVERSION_H_

// One value through one of the converter's conversions.

#include <string>
#include <string_view>

#include "Commands.h"
#include "ProductResourceIDConvert.h"

namespace ridconv {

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

  // Converts `value`. On success returns kNone and result() holds the text
  // to print. The buffers are reused from one value to the next, so a batch
  // allocates nothing per line once they have grown to its longest line.
  Failure convert(std::string_view value);
  std::string_view result() const { return result_; }

 private:
  vORNsac::ProductResourceIDConvert& converter_;
  Conversion conversion_;
  std::string input_;  // the DN, as the converter takes it
  std::string result_;
};

// A few words for a message: "not a device ID", ...
std::string_view describe(ValueConverter::Failure failure);

}  // namespace ridconv

#endif  // RIDCONV_VALUE_CONVERSION_H_
