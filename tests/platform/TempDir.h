#ifndef PRIDC_TESTS_PLATFORM_TEMP_DIR_H_
#define PRIDC_TESTS_PLATFORM_TEMP_DIR_H_

// A directory of scratch files for one test, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "port/TestPort.h"

namespace pridc_test {

class TempDir {
 public:
  TempDir() : path_(test_port::makeTempDir("pridc-platform-")) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes `contents` to the file `name` and returns its path.
  std::string write(const std::string& name, const std::string& contents) const {
    const std::string target = file(name);
    std::ofstream(target, std::ios::binary) << contents;
    return target;
  }

 private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pridc_test

#endif  // PRIDC_TESTS_PLATFORM_TEMP_DIR_H_
