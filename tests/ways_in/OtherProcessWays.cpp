// ridconv and the Python package as ways into the library: programs of
// their own on the default services.

#include "OtherProcessWays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "RunRidconv.h"
#include "Utf8.h"
#include "port/TestPort.h"

namespace ways_in {
namespace {

using ridconv_test::lines;
using ridconv_test::runRidconv;
using ridconv_test::TempDir;

// Holds the one separator these ways can set up; options checks that a setup asks for no other.
const char kSettings[] = "<vorn><eam><dn_separator>;</dn_separator></eam></vorn>";

// The options that give ridconv the setup and the threshold; its records go
// to trace.log in its directory.
[[nodiscard]] std::vector<std::string> options(const TempDir& dir, const Setup& setup,
                                               int threshold) {
  // An empty separator adds no settings option and a zero threshold no trace option. runRidconv
  // replaces "@DIR@" with the directory's path.
  std::vector<std::string> args;
  if (!setup.separator.empty()) {
    EXPECT_EQ(setup.separator, ";");
    dir.write("settings.xml", kSettings);
    args.insert(args.end(), {"--settings", "@DIR@/settings.xml"});
  }
  if (threshold > 0) {
    args.insert(args.end(),
                {"--trace", std::to_string(threshold), "--trace-file", "@DIR@/trace.log"});
  }
  return args;
}

[[nodiscard]] std::vector<std::string> recordsIn(const TempDir& dir) {
  std::vector<std::string> records;
  // Without tracing there is no trace.log; readFile then gives empty text rather than an error.
  for (const std::string& line : lines(pridc_test::readFile(dir.file("trace.log")))) {
    records.push_back(withoutTimeAndThread(line));
  }
  return records;
}

// What ridconv writes when it converts nothing: the records of making the
// converter, and after them those of destroying it.
[[nodiscard]] const std::vector<std::string>& frameOf(const Setup& setup, int threshold) {
  // Keeps one empty run per setup name and threshold, so setups with different separators need
  // different names. The references returned stay valid because a std::map does not move its
  // elements when it grows.
  static std::map<std::pair<std::string, int>, std::vector<std::string>> frames;
  const auto key = std::make_pair(std::string(setup.name), threshold);
  const auto found = frames.find(key);
  if (found != frames.end()) return found->second;
  TempDir dir;
  std::vector<std::string> args = options(dir, setup, threshold);
  // With no values and empty input any command would do, as nothing is converted.
  args.emplace_back("fdn2devid");
  const ridconv_test::Result run = runRidconv(dir, args, "");
  EXPECT_EQ(run.status, 0) << run.err;
  return frames[key] = recordsIn(dir);
}

// The records of the conversions: those between the frame's records of
// making the converter and those of destroying it.
[[nodiscard]] std::vector<std::string> conversionRecords(std::vector<std::string> records,
                                                         const std::vector<std::string>& frame) {
  // Counts how many records match the frame from the start; the rest of the frame is then expected
  // at the end. With frame A B C D and records A B x y C D, made is 2, destroyed is 2, and x y
  // remains.
  std::size_t made = 0;
  while (made < frame.size() && made < records.size() && records[made] == frame[made]) ++made;
  const std::size_t destroyed = frame.size() - made;
  // The size is checked first, as the iterator arithmetic after it would leave the vector if there
  // were fewer records than the frame has.
  const bool framed = records.size() >= frame.size() &&
                      std::equal(frame.begin() + static_cast<std::ptrdiff_t>(made), frame.end(),
                                 records.end() - static_cast<std::ptrdiff_t>(destroyed));
  EXPECT_TRUE(framed) << "ridconv's records do not start and end as those of an empty run";
  // Returns everything, so that the caller's comparison shows what ridconv really wrote.
  if (!framed) return records;
  records.erase(records.end() - static_cast<std::ptrdiff_t>(destroyed), records.end());
  records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(made));
  return records;
}

#if defined(PRIDC_WAYS_PYTHON)
// The library level each logging level's threshold gives.
constexpr int kPythonLevels[] = {0, 1, 2, 4, 5};

// The values and results that the Python way reads and prints, as hex.
[[nodiscard]] std::string hex(const std::string& bytes) {
  // Hex keeps line ends and bytes that are not text from breaking the line format shared with the
  // driver.
  std::string text;
  char digits[3];
  for (const char byte : bytes) {
    // The cast to unsigned char matters where char is signed: byte 0xe9 would otherwise print as
    // ffffffe9, cut to "ff" by the three-byte buffer.
    static_cast<void>(
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte)));
    text += digits;
  }
  return text;
}

[[nodiscard]] std::string unhex(const std::string& text) {
  std::string bytes;
  // Takes two digits at a time, so "0a41" gives a line end and "A"; a single digit left at the end
  // is ignored.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return bytes;
}
#endif

[[nodiscard]] bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const shared::DecodedChar c = shared::decodeUtf8(text, at);
    if (!c.valid) return false;
    // Steps by whole characters, so the next decoding starts on a lead byte. Empty text counts as
    // valid.
    at += c.length;
  }
  return true;
}

}  // namespace

// Values go in one per line, so none may contain a line end: it would shift the line numbers that
// tie messages to values.
Outcome viaRidconvInput(const Setup& setup, int threshold, Command command,
                        const std::vector<std::string>& values) {
  TempDir dir;
  std::vector<std::string> args = options(dir, setup, threshold);
  args.emplace_back(commandName(command));
  std::string input;
  for (const std::string& value : values) input += value + "\n";
  const ridconv_test::Result run = runRidconv(dir, args, input);

  std::set<std::size_t> failed;
  for (const std::string& message : lines(run.err)) {
    std::size_t line = 0;
    if (std::sscanf(message.c_str(), "ridconv: line %zu:", &line) == 1) {
      failed.insert(line);
    } else {
      ADD_FAILURE() << "ridconv said: " << message;
    }
  }
  // One refused line is enough for status 1, even when the others were converted.
  EXPECT_EQ(run.status, failed.empty() ? 0 : 1);
  Outcome outcome;
  const std::vector<std::string> printed = lines(run.out);
  EXPECT_EQ(printed.size(), values.size()) << "one line a value";
  for (std::size_t i = 0; i < printed.size(); ++i) {
    // A refused value still takes up a line of output, which keeps the positions aligned; its
    // content is ignored. Messages count from 1 and the vector from 0, hence i + 1.
    outcome.results.push_back(failed.count(i + 1) > 0 ? Result() : Result(printed[i]));
  }
  outcome.records = conversionRecords(recordsIn(dir), frameOf(setup, threshold));
  return outcome;
}

// Results hold the printed lines as they are, refused values included, because the messages are
// only counted here and not matched to values. The caller gets that count through the last
// parameter.
Outcome viaRidconvArguments(const Setup& setup, int threshold, Command command,
                            const std::vector<std::string>& values, int& messages) {
  TempDir dir;
  std::vector<std::string> args = options(dir, setup, threshold);
  args.emplace_back(commandName(command));
  args.insert(args.end(), values.begin(), values.end());
  const ridconv_test::Result run = runRidconv(dir, args);
  messages = static_cast<int>(lines(run.err).size());
  EXPECT_EQ(run.status, messages == 0 ? 0 : 1) << run.err;
  Outcome outcome;
  for (const std::string& line : lines(run.out)) outcome.results.emplace_back(line);
  EXPECT_EQ(outcome.results.size(), values.size()) << "one line a value";
  outcome.records = conversionRecords(recordsIn(dir), frameOf(setup, threshold));
  return outcome;
}

bool passesAsArgument(const std::string& value) {
  // Program arguments end at the first NUL, so a value holding one would arrive cut short.
  if (value.find('\0') != std::string::npos) return false;
  // Where names are UTF-16 the argument is converted from UTF-8, and other bytes could not arrive
  // unchanged.
  return !test_port::namesAreUtf16() || isUtf8(value);
}

#if defined(PRIDC_WAYS_PYTHON)

bool pythonTakes(int threshold) {
  // Only thresholds that a logging level can produce are usable; 3, for instance, is not in the
  // table.
  return std::find(std::begin(kPythonLevels), std::end(kPythonLevels), threshold) !=
         std::end(kPythonLevels);
}

// Makes all the runs in one Python process and returns an outcome for each, in the order of the
// runs. The driver reads them from a file as its standard input and answers line by line on its
// standard output.
std::vector<Outcome> viaPython(const Setup& setup, PythonTrace trace,
                               const std::vector<PythonRun>& runs) {
  std::vector<Outcome> outcomes;
  TempDir dir;
  std::string input;
  for (const PythonRun& run : runs) {
    // A run is a header line, a "value" line for each row of its command, and "end".
    input += std::string("run ") + commandName(run.command) + (run.batch ? " batch " : " single ") +
             std::to_string(run.threshold) + "\n";
    for (const Row& row : rowsOf(run.command)) input += "value " + hex(row.value) + "\n";
    input += "end\n";
  }
  // The first element is only the name the program sees; the interpreter started is
  // PRIDC_WAYS_PYTHON. The speedups path is left empty when tracing goes to logging.
  std::vector<std::string> argv = {
      "python3",    PRIDC_WAYS_PYTHON_DRIVER,
      "--library",  PRIDC_WAYS_C_LIBRARY,
      "--package",  PRIDC_WAYS_PYTHON_PACKAGE,
      "--speedups", trace == PythonTrace::kFile ? PRIDC_WAYS_SPEEDUPS : "",
      "--trace",    trace == PythonTrace::kFile ? "file" : "logging",
      "--scratch",  dir.path()};
  if (!setup.separator.empty()) {
    // Uses the real path that write returns, since runProgram does not document any replacing of
    // "@DIR@".
    argv.insert(argv.end(), {"--settings", dir.write("settings.xml", kSettings)});
  }
  const int status =
      test_port::runProgram(PRIDC_WAYS_PYTHON, argv, dir.path(), dir.write("runs", input),
                            dir.file("outcomes"), dir.file("errors"));
  EXPECT_EQ(status, 0) << pridc_test::readFile(dir.file("errors"));
  Outcome outcome;
  for (const std::string& line : lines(pridc_test::readFile(dir.file("outcomes")))) {
    // Lines collect in one outcome until "end" closes it; the fresh Outcome is needed because the
    // old one has been moved from.
    if (line == "end") {
      outcomes.push_back(std::move(outcome));
      outcome = Outcome();
    } else if (line == "refused") {
      outcome.results.emplace_back();
    } else if (line.rfind("result ", 0) == 0) {
      // "result " and "record " are both seven characters long, so the hex starts at 7 in either
      // case. An empty value gives an empty result, distinct from a refusal.
      outcome.results.emplace_back(unhex(line.substr(7)));
    } else if (line.rfind("record ", 0) == 0) {
      outcome.records.push_back(unhex(line.substr(7)));
    }
  }
  // A driver that stopped early leaves fewer outcomes than runs, and its error output is shown to
  // say why.
  EXPECT_EQ(outcomes.size(), runs.size()) << pridc_test::readFile(dir.file("errors"));
  return outcomes;
}

#endif  // PRIDC_WAYS_PYTHON

}  // namespace ways_in
