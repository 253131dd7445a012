#ifndef PRIDC_TESTS_RIDCONV_RUN_RIDCONV_H_
#define PRIDC_TESTS_RIDCONV_RUN_RIDCONV_H_

// Runs the built ridconv as a user would, with files for its standard
// streams, in a scratch directory of its own.

#include <string>
#include <vector>

namespace ridconv_test {

struct Result {
  int status = -1;  // exit status; -1 when ridconv did not exit normally
  std::string out;
  std::string err;
};

// A directory of scratch files, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `contents` to the file `name` and returns its path. Names are
  // UTF-8 on Windows, as for the programs the tests run.
  std::string write(const std::string& name, const std::string& contents) const;
  // Creates the directory `name` and returns its path.
  std::string makeDir(const std::string& name) const;

 private:
  std::string path_;
};

// A standard stream ridconv is started without (its out or err is then "").
enum class Closed { kNone, kStdin, kStdout, kStderr };

// Runs ridconv with `args`, `input` as its stdin, in `dir`; "@DIR@" in an
// argument stands for the directory's path.
Result runRidconv(const ScratchDir& dir, std::vector<std::string> args,
                  const std::string& input = "", Closed closed = Closed::kNone);

std::string readFile(const std::string& path);

// The lines of `text`, each without its "\n".
std::vector<std::string> lines(const std::string& text);

}  // namespace ridconv_test

#endif  // PRIDC_TESTS_RIDCONV_RUN_RIDCONV_H_
