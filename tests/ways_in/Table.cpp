#include "Table.h"

#include <utility>

namespace ways_in {
namespace {

// A value that gives the same under both separators.
[[nodiscard]] Row both(std::string value, const Result& result) {
  return Row{std::move(value), result, result};
}

const Result kRefused = std::nullopt;

// Every range's first and last ID and the IDs either side, the IDs 0, 1 and
// 2, and the signed and unsigned extremes.
const std::vector<Row> kDeviceIds = {
    both("0", "NE=0"),
    both("1", "OS=1"),
    both("2", "NE=2"),
    both("4063231", "NE=4063231"),
    both("4063232", "ONE=4063232"),
    both("4161535", "ONE=4161535"),
    both("4161536", "OS=4161536"),
    both("4165631", "OS=4165631"),
    both("4165632", "NE=4165632"),
    both("10485759", "NE=10485759"),
    both("10485760", "EMS=10485760"),
    both("10551295", "EMS=10551295"),
    both("10551296", "ONE=10551296"),
    both("11534335", "ONE=11534335"),
    both("11534336", "NE=11534336"),
    both("2147483647", "NE=2147483647"),
    both("2147483648", "NE=-2147483648"),
    both("4294967294", "NE=-2"),
    both("4294967295", "NE=-1"),
};

const std::vector<Row> kDns = {
    both("NE=42", "42"),
    // The components after the first are not read; which separator splits
    // the text decides where the first ends.
    both("NE=42,SH=1", "42"),
    both("NE=42;SH=1", "42"),
    both(",NE=42", "42"),
    both(";NE=42", "42"),
    both("SH=3,NE=42", "3"),
    {"NE;SH=1", "1", kRefused},
    {"NE,SH=1", kRefused, "1"},
    // The number after the first '=', read as atoi reads it.
    both("NE=12=3", "12"),
    both("NE=", "0"),
    both("NE=abc", "0"),
    both("XYZ=7", "7"),
    both("=7", "7"),
    both(" NE=42 ", "42"),
    both("NE= +42x", "42"),
    both("NE=\t-7", "4294967289"),
    both("NE=-0", "0"),
    both("NE=0000000000042", "42"),
    // Signed and unsigned, to the ends of the range and one past.
    both("NE=-1", "4294967295"),
    both("NE=4294967295", "4294967295"),
    both("NE=2147483648", "2147483648"),
    both("NE=-2147483648", "2147483648"),
    both("NE=4294967296", kRefused),
    both("NE=-2147483649", kRefused),
    both("NE=99999999999999999999999999999999", kRefused),
    // No component, or no '=' in the first.
    both("NE", kRefused),
    both("", kRefused),
    both(",,,", kRefused),
    both(";;;", kRefused),
    // Bytes that a trace record escapes, in DNs that are refused, so that
    // their records show them.
    both("NE=1\x80\xff;x", "1"),
    both("\xffNE\xc2\x85", kRefused),
    both("NE\\x", kRefused),
    both("NE\t", kRefused),
    both(std::string("N\0E", 3), kRefused),
};

// The product's DN rule is the identity, whatever the text.
const std::vector<Row> kNames = {
    both("NE=42", "NE=42"),         both("", ""),
    both("NE=1,SH=2", "NE=1,SH=2"), both(" a\\b\t", " a\\b\t"),
    both("\xff\x80", "\xff\x80"),   both(std::string("N\0E", 3), std::string("N\0E", 3)),
};

}  // namespace

const char* commandName(Command command) {
  switch (command) {
    case Command::kDevId2Fdn:
      return "devid2fdn";
    case Command::kDevId2ResDn:
      return "devid2resdn";
    case Command::kFdn2DevId:
      return "fdn2devid";
    case Command::kResDn2DevId:
      return "resdn2devid";
    case Command::kResDn2Fdn:
      return "resdn2fdn";
    case Command::kFdn2ResDn:
      return "fdn2resdn";
  }
  return "?";
}

bool takesDeviceIds(Command command) {
  return command == Command::kDevId2Fdn || command == Command::kDevId2ResDn;
}

bool givesDeviceIds(Command command) {
  return command == Command::kFdn2DevId || command == Command::kResDn2DevId;
}

const std::vector<Row>& rowsOf(Command command) {
  if (takesDeviceIds(command)) return kDeviceIds;
  if (givesDeviceIds(command)) return kDns;
  return kNames;
}

}  // namespace ways_in
