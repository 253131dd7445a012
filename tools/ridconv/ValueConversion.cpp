#include "ValueConversion.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "Batch.h"
#include "DnParsing.h"
#include "Messages.h"
#include "StandardStreams.h"

namespace ridconv {

// --- device IDs --------------------------------------------------------------

namespace {

// Writes `id` in unsigned decimal at `out`, which has room for it; returns
// the end of what it wrote.
[[nodiscard]] char* writeDeviceId(std::uint32_t id, char* out) {
  constexpr std::size_t kDigitsMax = 10;
  static_assert(kDigitsMax <= kInPlaceMax);
  return std::to_chars(out, out + kDigitsMax, id).ptr;
}

}  // namespace

std::int64_t parseDeviceId(std::string_view text) {
  const char* const end = text.data() + text.size();
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // from_chars takes no sign, no blanks and no prefix, needs a digit, and
  // fails on a value past the type's range however many leading zeros it has.
  std::uint32_t id = 0;
  const auto read =
      hex ? std::from_chars(text.data() + 2, end, id, 16) : std::from_chars(text.data(), end, id);
  if (read.ec != std::errc() || read.ptr != end) return kBadDeviceId;
  return id;
}

// Each of the two below is a batch's whole work for a line, called once a
// line: flattened, they take no call of their own for the reading and the
// writing, which cost less than the calls would; aligned to a cache line,
// they take as long wherever the linker puts them (one place cost a run of
// devid2fdn 8 % more than another).

[[gnu::flatten, gnu::aligned(64)]] char* writeDnOfDeviceId(std::string_view text, char* out) {
  const std::int64_t id = parseDeviceId(text);
  if (id == kBadDeviceId) return nullptr;
  // AdpDevID2FDN and AdpDevID2ResDN write this DN for every ID, and neither
  // fails nor traces (the class's promise, ProductResourceIDConvert.h).
  // The writer's array is of char, whose objects may be written through it.
  return out + shared::writeDeviceIdDn(static_cast<std::uint32_t>(id),
                                       *reinterpret_cast<shared::DeviceIdDn*>(out));
}

[[gnu::flatten, gnu::aligned(64)]] char* writeDeviceIdOfDn(std::string_view dn,
                                                           std::string_view separator, char* out) {
  // The class reads a DN with this same routine and, as it promises
  // (ProductResourceIDConvert.h), traces and calls a service only when it
  // fails, so a DN it takes is read here as it is, without the copy into a
  // std::string that its members take.
  const std::int64_t id = shared::dn::deviceIdOfDn(dn, separator);
  if (id == shared::dn::kNoDeviceIdNumber) return nullptr;
  return writeDeviceId(static_cast<std::uint32_t>(id), out);
}

// --- one value ---------------------------------------------------------------

ValueConverter::ValueConverter(vORNsac::ProductResourceIDConvert& converter, Conversion conversion)
    : converter_(converter),
      conversion_(conversion),
      readsDeviceIds_(conversion == Conversion::kFdn2DevId ||
                      conversion == Conversion::kResDn2DevId),
      separator_(converter.GetNEDNSeparator()) {}

// The members' buffers are reused from one value to the next, so that a
// batch allocates nothing per line once they have grown to its longest.
ValueConverter::Failure ValueConverter::convert(std::string_view value, ByteBuffer& output) {
  char* const at = output.room(kInPlaceMax);
  char* const end =
      withConversionInPlace([&](const auto& convertInPlace) { return convertInPlace(value, at); });
  if (end != nullptr) {
    output.commit(end);
    return Failure::kNone;
  }
  if (takesDeviceIds(conversion_)) return Failure::kNotADeviceId;

  // The class gives the answer for a DN that the reading in place refuses,
  // and traces why.
  input_.assign(value);
  switch (conversion_) {
    case Conversion::kFdn2DevId:
    case Conversion::kResDn2DevId: {
      unsigned int id = 0;
      const int code = conversion_ == Conversion::kFdn2DevId
                           ? converter_.AdpFDN2DevID(input_, id)
                           : converter_.AdpResDN2DevID(input_, id);
      if (code != 0) return Failure::kNoDeviceId;
      output.commit(writeDeviceId(id, at));
      return Failure::kNone;
    }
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
    output_.writeLine(line_.view());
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
