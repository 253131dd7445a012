// ridconv: the converter of ProductResourceIDConvert as a command, with the
// default trace and settings services.
//
//   ridconv [--settings FILE] [--trace LEVEL] [--trace-file FILE] COMMAND [VALUE...]

#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "ProductResourceIDConvert.h"
#include "Runner.h"
#include "Services.h"

namespace {

// Owns the process's converter from instance() to destroy().
class ConverterSession {
 public:
  ConverterSession() : converter_(vORNsac::ProductResourceIDConvert::instance()) {}
  ~ConverterSession() { vORNsac::ProductResourceIDConvert::destroy(); }
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  // Null only when the converter's lock could not be taken.
  vORNsac::ProductResourceIDConvert* converter() const { return converter_; }

 private:
  vORNsac::ProductResourceIDConvert* converter_;
};

}  // namespace

int main(int argc, char** argv) {
  ridconv::Options options;
  if (const auto status = ridconv::parseCommandLine(argc, argv, options)) return *status;

  std::string error;
  if (!ridconv::configureServices(options, error)) {
    std::fprintf(stderr, "ridconv: %s\n", error.c_str());
    return ridconv::kExitUsage;
  }

  const ConverterSession session;
  if (session.converter() == nullptr) {
    std::fputs("ridconv: cannot create the converter\n", stderr);
    return ridconv::kExitValueFailed;
  }
  return ridconv::runCommand(*session.converter(), options);
}
