// A host that brings its own trace and settings services (the tests'
// recording double, ../../support/RecordingServices.cpp, silent here) and
// links only the converter library: the library's references to the
// services bind to those definitions. It prints the FDN of device 42 and
// the DN separator its settings gave.

#include <ProductResourceIDConvert.h>

#include <cstdio>
#include <string>

#include "RecordingServices.h"

int main() {
  recording::setSetting("/vorn/eam/dn_separator", ";");
  vORNsac::ProductResourceIDConvert* converter = vORNsac::ProductResourceIDConvert::instance();
  std::string fdn;
  converter->AdpDevID2FDN(42, fdn);
  std::printf("%s separator=%s\n", fdn.c_str(), converter->GetNEDNSeparator().c_str());
  vORNsac::ProductResourceIDConvert::destroy();
  return 0;
}
