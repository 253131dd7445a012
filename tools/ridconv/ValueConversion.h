#ifndef RIDCONV_VALUE_CONVERSION_H_
#define RIDCONV_VALUE_CONVERSION_H_

// One value through one of the converter's conversions: the device-ID text
// ridconv reads and writes, why a value gave no result, and the values of a
// run converted one at a time into their output lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ByteBuffer.h"
#include "Commands.h"
#include "DeviceIdDn.h"
#include "OutputBuffer.h"
#include "ProductResourceIDConvert.h"

namespace ridconv {

// --- device IDs --------------------------------------------------------------

// What parseDeviceId gives for text that is no device ID.
inline constexpr std::int64_t kBadDeviceId = -1;

// Reads a device ID: decimal digits (0 ... 4294967295) or "0x"/"0X" and hex
// digits (up to 0xFFFFFFFF); leading zeros are allowed. Anything else - a
// sign, blanks, other characters, no digits, a larger number - is no device
// ID. Stricter than the converter's own DN parser on purpose: a typo on the
// command line is reported, not read as 0. Returns the ID, or kBadDeviceId.
[[nodiscard]] std::int64_t parseDeviceId(std::string_view text);

// The longest result of a conversion that takes no call of the class: a
// device ID's DN.
inline constexpr std::size_t kInPlaceMax = sizeof(shared::DeviceIdDn);

// The DN of the device ID `text` (parseDeviceId), as AdpDevID2FDN and
// AdpDevID2ResDN write it for every ID, written at `out`, which has room for
// kInPlaceMax bytes. Returns the end of what it wrote, or null, having written
// nothing, when `text` is no device ID.
[[nodiscard]] char* writeDnOfDeviceId(std::string_view text, char* out);

// The device ID of `dn` in unsigned decimal, read as the class reads it with
// `separator` (shared::dn::deviceIdOfDn), written at `out`, which has room
// for kInPlaceMax bytes. Returns the end of what it wrote, or null, having
// written nothing, when that reading finds none.
[[nodiscard]] char* writeDeviceIdOfDn(std::string_view dn, std::string_view separator, char* out);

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
  [[nodiscard]] Failure convert(std::string_view value, ByteBuffer& output);

  // Calls `visit(convertInPlace)` and returns what it returns.
  // `convertInPlace(value, out)` converts `value` as convert() does where that
  // takes no call of the class: a device ID, and a DN whose device ID the
  // class's own reading finds. It writes the result at `out`, which has room
  // for kInPlaceMax bytes, and returns the end of what it wrote; it returns
  // null, having written nothing, for a value that convert() must take. One
  // function object serves every value of the conversion, so that a loop over
  // many values tests the conversion once.
  template <typename Visit>
  decltype(auto) withConversionInPlace(Visit&& visit) const {
    if (takesDeviceIds(conversion_)) return visit(writeDnOfDeviceId);
    if (readsDeviceIds_) {
      return visit([separator = std::string_view(separator_)](std::string_view dn, char* out) {
        return writeDeviceIdOfDn(dn, separator, out);
      });
    }
    return visit([](std::string_view /*value*/, char* /*out*/) -> char* { return nullptr; });
  }

 private:
  vORNsac::ProductResourceIDConvert& converter_;
  Conversion conversion_;
  bool readsDeviceIds_;    // the conversion is fdn2devid or resdn2devid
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
  ByteBuffer line_;  // the output line of a value
  OutputBuffer output_;
  bool failed_ = false;
};

}  // namespace ridconv

#endif  // RIDCONV_VALUE_CONVERSION_H_
