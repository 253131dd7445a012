// What the default services open, they close when the library that holds
// them is unloaded: a host that loads the C library, sends the trace to a
// file and unloads it, again and again, is left with no descriptor (no
// handle on Windows) of that file. This program links neither library, so
// that unloading the C library unloads the services with it.

#include <gtest/gtest.h>

#include <string>

#include "ProductResourceIDConvertC.h"
#include "TestFiles.h"
#include "port/TestPort.h"

namespace {

TEST(TraceUnloadTest, UnloadingClosesTheTraceFile) {
  pridc_test::TempDir dir;
  const std::string path = dir.file("trace.log");
  for (int round = 0; round < 20; ++round) {
    std::string error;
    void* library = test_port::loadLibrary(PRIDC_C_LIBRARY_PATH, error);
    ASSERT_NE(library, nullptr) << error;
    const auto traceToFile = reinterpret_cast<decltype(&pridc_trace_to_file)>(
        test_port::findSymbol(library, "pridc_trace_to_file"));
    ASSERT_NE(traceToFile, nullptr);
    char message[256] = "";
    ASSERT_EQ(traceToFile(path.c_str(), message, sizeof message), PRIDC_OK) << message;
    EXPECT_TRUE(test_port::fileIsOpen(path)) << "round " << round;
    ASSERT_TRUE(test_port::unloadLibrary(library, error)) << error;
    ASSERT_FALSE(test_port::fileIsOpen(path)) << "still open after unloading, round " << round;
  }
}

#ifdef PRIDC_LATE_TRACE_HOST
// A record traced after the services' static destructors closed the trace
// file goes to stderr, never to the file that took the closed descriptor's
// number since.
TEST(TraceUnloadTest, ARecordAfterTheStaticDestructorsGoesToStderr) {
  pridc_test::TempDir dir;
  const std::string later = dir.file("opened-at-exit");
  // Every standard stream open, so that the lowest free descriptor at exit
  // is the one the trace file had.
  ASSERT_EQ(
      test_port::runProgram(PRIDC_LATE_TRACE_HOST,
                            {"late_trace_host", PRIDC_C_LIBRARY_PATH, PRIDC_LATE_TRACE_MODULE,
                             dir.file("trace.log"), later},
                            dir.path(), dir.write("in", ""), dir.file("out"), dir.file("err")),
      0)
      << pridc_test::readFile(dir.file("err"));
  EXPECT_EQ(pridc_test::readFile(later), "");
  EXPECT_NE(pridc_test::readFile(dir.file("err")).find("Enter after the services' destructors"),
            std::string::npos)
      << pridc_test::readFile(dir.file("err"));
}
#endif

}  // namespace
