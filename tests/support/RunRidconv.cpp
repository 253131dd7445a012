/*
 * Turns one test case into a child process and its captured results: the input goes to a scratch
 * file, the program runs with its standard streams on files in that directory, and the outputs are
 * read back once it has ended.
 */
#include "RunRidconv.h"

#include "port/TestPort.h"

namespace ridconv_test {
namespace {

[[nodiscard]] std::string substituteDir(std::string arg, const std::string& dir) {
  const std::string marker = "@DIR@";
  for (std::size_t at = arg.find(marker); at != std::string::npos; at = arg.find(marker, at)) {
    arg.replace(at, marker.size(), dir);
    // Searching resumes after the inserted path, so a directory whose own path holds the marker is
    // not expanded again without end.
    at += dir.size();
  }
  return arg;
}

}  // namespace

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    // Text after the last newline still counts as a line, while a final newline adds none:
    // "a\n\nb" and "a\n\nb\n" both give "a", "", "b".
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return result;
}

Result runRidconv(const TempDir& dir, std::vector<std::string> args, const std::string& input,
                  Closed closed) {
  const std::string inPath = closed == Closed::kStdin ? "" : dir.write(".stdin", input);
  const std::string outPath = closed == Closed::kStdout ? "" : dir.file(".stdout");
  const std::string errPath = closed == Closed::kStderr ? "" : dir.file(".stderr");

  std::vector<std::string> argv = {"ridconv"};
  for (std::string& arg : args) argv.push_back(substituteDir(std::move(arg), dir.path()));

  Result result;
  result.status = test_port::runProgram(RIDCONV_BINARY, argv, dir.path(), inPath, outPath, errPath);
  if (!outPath.empty()) result.out = readFile(outPath);
  if (!errPath.empty()) result.err = readFile(errPath);
  return result;
}

}  // namespace ridconv_test
