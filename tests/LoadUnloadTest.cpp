// Loading and unloading the library runs nothing of the host's services.
// The services are this executable's own (exported to the loaded library).

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "RecordingServices.h"

namespace {

TEST(LoadUnloadTest, DlopenAndDlcloseCallNoService) {
  recording::reset();
  for (int round = 0; round < 3; ++round) {
    void* library = dlopen(PRIDC_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "_ZN7vORNsac24ProductResourceIDConvert8instanceEv"), nullptr);
    EXPECT_EQ(dlclose(library), 0) << dlerror();
  }
  EXPECT_TRUE(recording::records().empty()) << recording::describe(recording::records());
  EXPECT_EQ(recording::checkValidCalls(), 0);
  EXPECT_TRUE(recording::lookups().empty());
}

}  // namespace
