#include "ValueConversion.h"

#include <cstdint>

#include "ChunkReader.h"
#include "DeviceIdText.h"

namespace ridconv {

ValueConverter::ValueConverter(vORNsac::ProductResourceIDConvert& converter, Conversion conversion)
    : converter_(converter), conversion_(conversion) {}

ValueConverter::Failure ValueConverter::convert(std::string_view value) {
  result_.clear();
  if (takesDeviceIds(conversion_)) {
    const std::optional<std::uint32_t> id = parseDeviceId(value);
    if (!id) return Failure::kNotADeviceId;
    // Neither can fail.
    if (conversion_ == Conversion::kDevId2Fdn) {
      converter_.AdpDevID2FDN(*id, result_);
    } else {
      const unsigned int devId = *id;
      converter_.AdpDevID2ResDN(devId, result_);
    }
    return Failure::kNone;
  }

  input_.assign(value);
  switch (conversion_) {
    case Conversion::kFdn2DevId:
    case Conversion::kResDn2DevId: {
      unsigned int id = 0;
      const int code = conversion_ == Conversion::kFdn2DevId
                           ? converter_.AdpFDN2DevID(input_, id)
                           : converter_.AdpResDN2DevID(input_, id);
      if (code != 0) return Failure::kNoDeviceId;
      appendDeviceId(result_, id);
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

}  // namespace ridconv
