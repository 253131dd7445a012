#ifndef PRIDC_TESTS_SUPPORT_TEST_FILES_H_
#define PRIDC_TESTS_SUPPORT_TEST_FILES_H_

// Files for tests: a directory of scratch files, a file read whole, and a
// device that refuses every write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "port/TestPort.h"

namespace pridc_test {

// A directory of scratch files for one test, removed with everything in it.
class TempDir {
 public:
  TempDir() : path_(test_port::makeTempDir("pridc-test-")) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes `contents` to the file `name` and returns its path. Names are
  // UTF-8 on Windows, as for the services and the programs the tests run.
  std::string write(const std::string& name, const std::string& contents) const {
    std::string target = file(name);
    std::ofstream out(std::filesystem::u8path(target), std::ios::binary);
    if (!(out << contents).flush()) ADD_FAILURE() << "cannot write the test file " << target;
    return target;
  }

  // Creates the directory `name` and returns its path.
  std::string makeDir(const std::string& name) const {
    std::string target = file(name);
    std::filesystem::create_directory(std::filesystem::u8path(target));
    return target;
  }

 private:
  std::string path_;
};

[[nodiscard]] inline std::string readFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pridc_test

// Declares `path`, a device that refuses every write with ENOSPC (a full
// disk that never empties), for a test body; where the system has none, the
// test is skipped with the reason instead.
#define PRIDC_FULL_DEVICE_OR_SKIP(path)                   \
  const std::string path = ::test_port::fullDevicePath(); \
  if ((path).empty()) GTEST_SKIP() << "no device here that refuses every write, as /dev/full does"

#endif  // PRIDC_TESTS_SUPPORT_TEST_FILES_H_
