#include "Services.h"

#include <string>
#include <system_error>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "Messages.h"

namespace ridconv {

bool configureServices(const Options& options, std::string& error) {
  namespace trace = vORNcommon::default_trace;
  if (options.traceFile && !trace::writeToFile(*options.traceFile, error)) return false;
  // The threshold last, so that nothing is traced to stderr before the
  // file is in place.
  trace::setThreshold(options.traceLevel > 0 ? options.traceLevel : trace::kOff);

  // Without a file nothing is loaded, every lookup misses and the converter
  // keeps its defaults.
  if (options.settingsFile &&
      !vORNSetting::default_settings::loadFile(*options.settingsFile, error)) {
    return false;
  }
  return true;
}

bool reportLostTraceRecords() {
  const vORNcommon::default_trace::LostRecords lost = vORNcommon::default_trace::lostRecords();
  if (lost.count == 0) return true;
  reportError(std::to_string(lost.count) + (lost.count == 1 ? " trace record" : " trace records") +
              " lost: " + std::generic_category().message(lost.lastError));
  return false;
}

}  // namespace ridconv
