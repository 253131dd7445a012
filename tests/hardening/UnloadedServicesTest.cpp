// A module that handed its services over is unloaded (dlclose, FreeLibrary)
// while the converter lives on: the library keeps it loaded, and goes on
// calling its services, which still log into this program.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ProductResourceIDConvertC.h"
#include "ServicesPlugin.h"
#include "port/TestPort.h"

namespace {

TEST(UnloadedServicesTest, TheLibraryKeepsCallingTheServicesOfAModuleItsHostUnloaded) {
  ServicesPluginLog log{};
  std::string error;
  void* plugin = test_port::loadLibrary(SERVICES_PLUGIN_PATH, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto start =
      reinterpret_cast<ServicesPluginEntry>(test_port::findSymbol(plugin, SERVICES_PLUGIN_START));
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start(&log), 0);
  EXPECT_EQ(log.lookups, 2);
  ASSERT_TRUE(test_port::unloadLibrary(plugin, error)) << error;

  // The separator the plugin's settings gave; a failure's records, the
  // lifecycle's function traces and lookups, all through the plugin.
  std::uint32_t id = 0;
  EXPECT_EQ(pridc_fdn_to_devid("NE=7" SERVICES_PLUGIN_SEPARATOR "SH=1", PRIDC_NUL_TERMINATED, &id),
            PRIDC_OK);
  EXPECT_EQ(id, 7u);
  const int records = log.records;
  EXPECT_EQ(pridc_fdn_to_devid("no-equals-sign", PRIDC_NUL_TERMINATED, &id), PRIDC_E_CONVERSION);
  EXPECT_EQ(log.records, records + 2);
  EXPECT_NE(std::strstr(log.lastRecord, "AdpFDN2DevID return error, strFdn=no-equals-sign"),
            nullptr)
      << log.lastRecord;
  const int functionTraces = log.functionTraces;
  EXPECT_EQ(pridc_converter_destroy(), PRIDC_OK);
  pridc_converter* converter = nullptr;
  EXPECT_EQ(pridc_converter_instance(&converter), PRIDC_OK);
  EXPECT_GT(log.functionTraces, functionTraces);
  EXPECT_EQ(log.lookups, 4);
}

// The same for a sink, the destination of the default trace's records.
TEST(UnloadedServicesTest, TheLibraryKeepsCallingTheSinkOfAModuleItsHostUnloaded) {
  ServicesPluginLog log{};
  std::string error;
  void* plugin = test_port::loadLibrary(SERVICES_PLUGIN_PATH, error);
  ASSERT_NE(plugin, nullptr) << error;
  const auto traceToSink = reinterpret_cast<ServicesPluginEntry>(
      test_port::findSymbol(plugin, SERVICES_PLUGIN_TRACE_TO_SINK));
  ASSERT_NE(traceToSink, nullptr);
  ASSERT_EQ(traceToSink(&log), 0);
  ASSERT_TRUE(test_port::unloadLibrary(plugin, error)) << error;

  std::uint32_t id = 0;
  EXPECT_EQ(pridc_fdn_to_devid("no-equals-sign", PRIDC_NUL_TERMINATED, &id), PRIDC_E_CONVERSION);
  EXPECT_EQ(log.records, 2);
  EXPECT_EQ(pridc_trace_to_stderr(), PRIDC_OK);
}

}  // namespace
