/*
 * Keeps the command table and searches it by exact, case-sensitive name; the pointer returned
 * stays valid for the whole run because the entries are static constants.
 */
#include "Commands.h"

namespace ridconv {

// The size must match the rows: with one row fewer than 7, the last element would have an empty
// name, and findCommand would return it for an empty argument.
const std::array<Command, 7> kCommands = {{
    {"devid2fdn", Conversion::kDevId2Fdn, "device ID to FDN (AdpDevID2FDN)", "42", "NE=42"},
    {"devid2resdn", Conversion::kDevId2ResDn, "device ID to resource DN (AdpDevID2ResDN)",
     "0xA00000", "EMS=10485760"},
    {"fdn2devid", Conversion::kFdn2DevId, "FDN to device ID (AdpFDN2DevID)", "NE=42,SH=1", "42"},
    {"resdn2devid", Conversion::kResDn2DevId, "resource DN to device ID (AdpResDN2DevID)", "NE=-1",
     "4294967295"},
    {"resdn2fdn", Conversion::kResDn2Fdn, "resource DN to FDN (AdpResDN2FDN)", "NE=42", "NE=42"},
    {"fdn2resdn", Conversion::kFdn2ResDn, "FDN to resource DN (AdpFDN2ResDN)", "NE=42", "NE=42"},
    {"params", Conversion::kParams, "print the DN separator and the DN of the local NM", "",
     "dn_separator=, and dn_localne=OS=1, one per line"},
}};

const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace ridconv
