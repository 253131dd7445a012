/*
 * Passes each value through one converter and buffers its result, while failed conversions and
 * overlong lines both end in one failure path, whose flag is never cleared.
 */
#include "Conversions.h"

#include "Messages.h"
#include "StandardStreams.h"

namespace ridconv {

Conversions::Conversions(vORNsac::ProductResourceIDConvert& converter, Conversion conversion)
    : converter_(converter, conversion), output_(kStandardOutput) {}

void Conversions::convert(std::size_t lineNumber, std::string_view value) {
  const ValueConverter::Failure failure = converter_.convert(value);
  if (failure == ValueConverter::Failure::kNone) {
    output_.writeLine(converter_.result());
    return;
  }
  fail(lineNumber, failure, value);
}

void Conversions::skipLongLine(std::size_t lineNumber) {
  fail(lineNumber, ValueConverter::Failure::kLineTooLong, {});
}

void Conversions::fail(std::size_t lineNumber, ValueConverter::Failure failure,
                       std::string_view value) {
  failed_ = true;
  reportFailure(lineNumber, failure, value);
  output_.writeLine({});
}

}  // namespace ridconv
