// A host of the class over the C surface, built with a C++ run-time that the
// libraries do not share (libc++, libstdc++'s old string, a MinGW run-time
// linked into the program). It is written as a host of the linked class is,
// against ProductResourceIDConvert.h, and links the C library alone. It
// converts the values it is given as ridconv does, one result per line and
// an empty line for a value that does not convert, so that its results can
// be compared with those of the linked class:
//
//   other_runtime_host [--settings FILE] COMMAND VALUE...
//
// COMMAND is one of devid2fdn, devid2resdn, fdn2devid, resdn2devid,
// resdn2fdn, fdn2resdn and params. Exit status 0 when every value converted,
// 1 when any failed, 2 on a usage error. With services of its own, the
// command faults makes each service throw at the first instance() in turn
// and says what instance() threw and whether the next one made a converter.
//
// Built with PRIDC_HOST_SERVICES it brings services of its own, the tests'
// recording double (../../support/RecordingServices.cpp, built with it):
// its settings know the separator ";" and the local NM "OS=9", and say on
// standard error which key was asked ("lookup KEY"); its trace writes each
// record to standard error as "L<level> M<module> <text>", and each
// function trace as "enter M<module> <label>" and "exit M<module> <label>".
// Built without, it runs on the library's default services: --settings
// loads their XML file, and their records come to standard error through a
// sink.

#include <ProductResourceIDConvert.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#if defined(PRIDC_HOST_SERVICES)

#include "RecordingServices.h"

#else

namespace {

void PRIDC_CALL toStderr(void* /*context*/, const char* record, std::size_t length) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(length), record);
}

}  // namespace

#endif

namespace {

using vORNsac::ProductResourceIDConvert;

// One value's result as ridconv prints it; false when it did not convert.
bool convert(ProductResourceIDConvert& converter, const std::string& command,
             const std::string& value, std::string& result) {
  unsigned int id = 0;
  if (command == "devid2fdn" || command == "devid2resdn") {
    char* end = nullptr;
    const unsigned long number = std::strtoul(value.c_str(), &end, 0);
    if (value.empty() || *end != '\0') return false;
    id = static_cast<unsigned int>(number);
    return (command == "devid2fdn" ? converter.AdpDevID2FDN(id, result)
                                   : converter.AdpDevID2ResDN(id, result)) == 0;
  }
  if (command == "fdn2devid" || command == "resdn2devid") {
    const int code = command == "fdn2devid" ? converter.AdpFDN2DevID(value, id)
                                            : converter.AdpResDN2DevID(value, id);
    result = code == 0 ? std::to_string(id) : std::string();
    return code == 0;
  }
  if (command == "resdn2fdn") return converter.AdpResDN2FDN(value, result) == 0;
  return converter.AdpFDN2ResDN(value, result) == 0;
}

}  // namespace

#if defined(PRIDC_HOST_SERVICES)

// The host's own exception comes back from instance(), and instance() gives
// a converter after it (it gives null only when the lock cannot be taken).
int faults() {
  const struct {
    const char* service;
    void (*fail)(int);
  } cases[] = {{"lookup", recording::throwOnLookup}, {"trace", recording::throwOnTraceCheck}};
  for (const auto& fault : cases) {
    ProductResourceIDConvert::destroy();
    fault.fail(1);
    try {
      static_cast<void>(ProductResourceIDConvert::instance());
      std::printf("%s: nothing thrown\n", fault.service);
    } catch (const recording::Failure& error) {
      std::printf("%s: %s\n", fault.service, error.what());
    } catch (const std::exception& error) {
      std::printf("%s: another exception: %s\n", fault.service, error.what());
    }
    std::printf("%s: then %s\n", fault.service,
                ProductResourceIDConvert::instance() != nullptr ? "a converter" : "null");
  }
  ProductResourceIDConvert::destroy();
  return 0;
}

#endif

int main(int argc, char* argv[]) {
  int first = 1;
#if defined(PRIDC_HOST_SERVICES)
  recording::setSetting("/vorn/eam/dn_separator", ";");
  recording::setSetting("/vorn/eam/dn_localne", "OS=9");
  recording::reportTo(stderr);
#else
  pridc_trace_to_sink(&toStderr, nullptr);
  pridc_trace_level(1);
  if (argc > 2 && std::strcmp(argv[1], "--settings") == 0) {
    char message[512];
    if (pridc_load_settings(argv[2], message, sizeof message) != PRIDC_OK) {
      std::fprintf(stderr, "%s\n", message);
      return 2;
    }
    first = 3;
  }
#endif
  if (argc <= first) {
    std::fprintf(stderr, "usage: %s [--settings FILE] COMMAND VALUE...\n", argv[0]);
    return 2;
  }
  const std::string command = argv[first];
#if defined(PRIDC_HOST_SERVICES)
  if (command == "faults") return faults();
#endif
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  if (converter == nullptr) return 2;
  if (command == "params") {
    std::printf("dn_separator=%s\ndn_localne=%s\n", converter->GetNEDNSeparator().c_str(),
                converter->GetLocalNM().c_str());
    return 0;
  }
  int status = 0;
  for (int i = first + 1; i < argc; ++i) {
    std::string result;
    const bool converted = convert(*converter, command, argv[i], result);
    if (!converted) status = 1;
    std::printf("%s\n", converted ? result.c_str() : "");
  }
  ProductResourceIDConvert::destroy();
  return status;
}
