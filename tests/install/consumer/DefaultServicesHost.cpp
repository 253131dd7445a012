// A host that uses the default trace and settings services. It configures
// both, then prints the FDN of device 42 and the DN separator it set.

#include <DefaultSettings.h>
#include <DefaultTrace.h>
#include <ProductResourceIDConvert.h>

#include <cstdio>
#include <string>

// With both parameters: on Windows ACE's headers rename main to run it inside
// ACE's own entry point, and expect this signature.
int main(int, char*[]) {
  vORNcommon::default_trace::setThreshold(vORNcommon::default_trace::kOff);

  std::string error;
  if (!vORNSetting::default_settings::loadText(
          "<vorn><eam><dn_separator>;</dn_separator></eam></vorn>", "host settings", error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  vORNsac::ProductResourceIDConvert* converter = vORNsac::ProductResourceIDConvert::instance();
  std::string fdn;
  converter->AdpDevID2FDN(42, fdn);
  std::printf("%s separator=%s\n", fdn.c_str(), converter->GetNEDNSeparator().c_str());
  vORNsac::ProductResourceIDConvert::destroy();
  return 0;
}
