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
    std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes `contents` to the file `name` and returns its path. Names are
  // UTF-8 on Windows, as for the services.
  std::string write(const std::string& name, const std::string& contents) const {
    const std::string target = file(name);
    std::ofstream(std::filesystem::u8path(target), std::ios::binary) << contents;
    return target;
  }

  // Creates the directory `name` and returns its path.
  std::string makeDir(const std::string& name) const {
    const std::string target = file(name);
    std::filesystem::create_directory(std::filesystem::u8path(target));
    return target;
  }

 private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pridc_test

#endif  // PRIDC_TESTS_PLATFORM_TEMP_DIR_H_
