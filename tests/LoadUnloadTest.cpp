// Loading and unloading the library runs nothing of the host's services.
// The services are the recording double's: this executable's own on ELF
// (exported to the loaded library), the services DLL in this executable's
// folder on Windows.

#include <gtest/gtest.h>

#include <string>

#include "RecordingServices.h"
#include "port/TestPort.h"

namespace {

TEST(LoadUnloadTest, LoadingAndUnloadingCallNoService) {
  recording::reset();
  for (int round = 0; round < 3; ++round) {
    std::string error;
    void* library = test_port::loadLibrary(PRIDC_LIBRARY_PATH, error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(test_port::findSymbol(library, "_ZN7vORNsac24ProductResourceIDConvert8instanceEv"),
              nullptr);
    EXPECT_TRUE(test_port::unloadLibrary(library, error)) << error;
  }
  EXPECT_TRUE(recording::records().empty()) << recording::describe(recording::records());
  EXPECT_EQ(recording::checkValidCalls(), 0);
  EXPECT_TRUE(recording::lookups().empty());
}

}  // namespace
