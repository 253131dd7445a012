#include "ValueConversion.h"

#include <charconv>
#include <cstdint>

#include "Batch.h"
#include "DeviceIdDn.h"
#include "DnParsing.h"
#include "Messages.h"
#include "StandardStreams.h"

namespace ridconv {

// --- device IDs --------------------------------------------------------------

namespace {

constexpr std::uint64_t kMaxDeviceId = 0xFFFFFFFF;

// The value of a hex digit, or -1.
[[nodiscard]] int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both parsers check the value after every digit, so that leading zeros never
// overflow and input of any length stays cheap. Decimal is the batch case and
// has a loop of its own.
[[nodiscard]] std::optional<std::uint32_t> parseDecimal(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
    if (value > kMaxDeviceId) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

[[nodiscard]] std::optional<std::uint32_t> parseHex(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = hexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > kMaxDeviceId) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> parseDeviceId(std::string_view text) {
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    return parseHex(text);
  }
  if (text.empty()) return std::nullopt;
  return parseDecimal(text);
}

void appendDeviceId(std::string& text, std::uint32_t id) {
  char digits[10];
  const auto result = std::to_chars(digits, digits + sizeof digits, id);
  text.append(digits, result.ptr);
}

// --- one value ---------------------------------------------------------------

ValueConverter::ValueConverter(vORNsac::ProductResourceIDConvert& converter, Conversion conversion)
    : converter_(converter), conversion_(conversion), separator_(converter.GetNEDNSeparator()) {}

// The members' buffers are reused from one value to the next, so that a
// batch allocates nothing per line once they have grown to its longest.
ValueConverter::Failure ValueConverter::convert(std::string_view value, std::string& output) {
  if (takesDeviceIds(conversion_)) {
    const std::optional<std::uint32_t> id = parseDeviceId(value);
    if (!id) return Failure::kNotADeviceId;
    // AdpDevID2FDN and AdpDevID2ResDN write this DN for every ID, and
    // neither fails nor traces (the class's promise, ProductResourceIDConvert.h).
    shared::DeviceIdDn dn;
    output.append(dn, shared::writeDeviceIdDn(*id, dn));
    return Failure::kNone;
  }

  if (conversion_ == Conversion::kFdn2DevId || conversion_ == Conversion::kResDn2DevId) {
    return readDeviceId(value, output);
  }
  input_.assign(value);
  switch (conversion_) {
    case Conversion::kResDn2Fdn:
    case Conversion::kFdn2ResDn: {
      const int code = conversion_ == Conversion::kResDn2Fdn
                           ? converter_.AdpResDN2FDN(input_, result_)
                           : converter_.AdpFDN2ResDN(input_, result_);
      if (code != 0) return Failure::kNotConverted;
      // Only a value from the command line can hold a newline; printed, it
      // would shift every later result by a line.
      if (result_.find('\n') != std::string::npos) return Failure::kResultSpansLines;
      output.append(result_);
      return Failure::kNone;
    }
    default:
      return Failure::kNotConverted;
  }
}

ValueConverter::Failure ValueConverter::readDeviceId(std::string_view dn, std::string& output) {
  // The class reads a DN with this same routine and, as it promises
  // (ProductResourceIDConvert.h), traces and calls a service only when it
  // fails, so a DN it takes is read here as it is, without the copy into a
  // std::string that its members take.
  const std::int64_t number = shared::dn::deviceIdOfDn(dn, separator_);
  if (number != shared::dn::kNoDeviceIdNumber) {
    appendDeviceId(output, static_cast<std::uint32_t>(number));
    return Failure::kNone;
  }
  // The class gives the answer for a DN it refuses, and traces why.
  input_.assign(dn);
  unsigned int id = 0;
  const int code = conversion_ == Conversion::kFdn2DevId ? converter_.AdpFDN2DevID(input_, id)
                                                         : converter_.AdpResDN2DevID(input_, id);
  if (code != 0) return Failure::kNoDeviceId;
  appendDeviceId(output, id);
  return Failure::kNone;
}

std::string_view describe(ValueConverter::Failure failure) {
  switch (failure) {
    case ValueConverter::Failure::kNone:
      break;
    case ValueConverter::Failure::kNotADeviceId:
      return "not a device ID";
    case ValueConverter::Failure::kNoDeviceId:
      return "no device ID in DN";
    case ValueConverter::Failure::kNotConverted:
      return "DN not converted";
    case ValueConverter::Failure::kResultSpansLines:
      return "result spans lines";
    case ValueConverter::Failure::kLineTooLong:
      static_assert(kMaxLineLength == 1048576, "the message names the cap");
      return "line longer than 1048576 bytes";
  }
  return "converted";
}

// --- values one at a time ----------------------------------------------------

LineConverter::LineConverter(vORNsac::ProductResourceIDConvert& converter, Conversion conversion)
    : converter_(converter, conversion), output_(kStandardOutput) {}

void LineConverter::convert(LineNumber lineNumber, std::string_view value) {
  line_.clear();
  const ValueConverter::Failure failure = converter_.convert(value, line_);
  if (failure == ValueConverter::Failure::kNone) {
    output_.writeLine(line_);
    return;
  }
  fail(lineNumber, failure, value);
}

void LineConverter::skipLongLine(LineNumber lineNumber) {
  fail(lineNumber, ValueConverter::Failure::kLineTooLong, {});
}

void LineConverter::fail(LineNumber lineNumber, ValueConverter::Failure failure,
                         std::string_view value) {
  failed_ = true;
  reportFailure(lineNumber, failure, value);
  output_.writeLine({});
}

}  // namespace ridconv
