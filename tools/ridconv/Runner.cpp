#include "Runner.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "Batch.h"
#include "Conversions.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "QuotedText.h"
#include "StandardStreams.h"

namespace ridconv {
namespace {

// Beyond a few threads the converter's formatting no longer dominates and
// reading and writing, which stay on one thread, set the pace.
constexpr unsigned kMaxWorkers = 8;

// Prints "name=value". A value with a newline (a settings file can hold one)
// would push the next parameter off its line: it is reported instead and its
// line left empty, as for a value that failed. Returns whether it printed.
bool printParameter(OutputBuffer& output, const std::string& name, const std::string& value) {
  if (value.find('\n') != std::string::npos) {
    std::string message = name + " spans lines: ";
    vORNcommon::quoted_text::append(message, value);
    reportError(message);
    output.writeLine("");
    return false;
  }
  output.writeLine(name + "=" + value);
  return true;
}

int printParameters(vORNsac::ProductResourceIDConvert& converter) {
  OutputBuffer output(kStandardOutput, 4096);
  const bool separatorPrinted =
      printParameter(output, "dn_separator", converter.GetNEDNSeparator());
  const bool localNMPrinted = printParameter(output, "dn_localne", converter.GetLocalNM());
  output.flush();
  return separatorPrinted && localNMPrinted ? kExitSuccess : kExitValueFailed;
}

bool convertValues(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                   const std::vector<std::string>& values) {
  Conversions conversions(converter, conversion);
  for (const std::string& value : values) conversions.convert(0, value);
  conversions.flush();
  return !conversions.failed();
}

bool convertBatch(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                  bool tracing) {
  // As many as the processors this process may use: under `taskset -c 0`
  // threads would only take turns.
  const unsigned workers = std::min(usableProcessors(), kMaxWorkers);
  // With tracing on, a person reads the records and the messages together:
  // one thread keeps each message right after the records of its line.
  if (tracing || workers < 2) return convertBatchSerially(converter, conversion);
  return convertBatchInParallel(converter, conversion, workers);
}

}  // namespace

int runCommand(vORNsac::ProductResourceIDConvert& converter, const Options& options) {
  const Conversion conversion = options.command->conversion;
  try {
    if (!takesValues(conversion)) return printParameters(converter);
    const bool converted = options.values.empty()
                               ? convertBatch(converter, conversion, options.traceLevel > 0)
                               : convertValues(converter, conversion, options.values);
    return converted ? kExitSuccess : kExitValueFailed;
  } catch (const Interrupted&) {
    return kExitInterrupted;
  } catch (const std::system_error& error) {
    return reportOutputFailure(error);
  }
}

}  // namespace ridconv
