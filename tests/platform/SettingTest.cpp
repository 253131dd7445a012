#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DefaultSettings.h"
#include "Setting.h"
#include "TempDir.h"

namespace {

using vORNSetting::Setting;
namespace default_settings = vORNSetting::default_settings;

constexpr char kUntouched[] = "caller's default";

class SettingTest : public ::testing::Test {
 protected:
  void SetUp() override { default_settings::unload(); }
  void TearDown() override { default_settings::unload(); }

  // Loads `xml` from a file, failing the test if it does not load.
  void loadXml(const std::string& xml) {
    std::string error;
    ASSERT_TRUE(default_settings::loadFile(dir_.write("settings.xml", xml), error)) << error;
  }

  static std::pair<int, std::string> lookUp(const std::string& key) {
    std::string value = kUntouched;
    const int code = Setting::instance()->getParamValue(key, value);
    return {code, value};
  }

  pridc_test::TempDir dir_;
};

TEST_F(SettingTest, NothingLoadedLeavesTheValueUntouched) {
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"),
            std::make_pair(default_settings::kNothingLoaded, std::string(kUntouched)));
}

TEST_F(SettingTest, KeysAreElementPathsFromTheRoot) {
  loadXml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<vorn>\n"
      "  <eam>\n"
      "    <dn_separator>;</dn_separator>\n"
      "    <dn_localne>OS=1</dn_localne>\n"
      "    <blank> </blank>\n"
      "    <spaced>  a b\t</spaced>\n"
      "    <empty></empty>\n"
      "    <self_closed/>\n"
      "    <entities>a&amp;b&lt;&#x4E2D;</entities>\n"
      "    <mixed>x<![CDATA[<y>]]>z<!-- note -->w<child>c</child>v</mixed>\n"
      "    <crlf>x\r\ny</crlf>\n"
      "    <utf8>\xE4\xB8\xAD\xE6\x96\x87</utf8>\n"
      "    <twice>first</twice><twice>second</twice>\n"
      "  </eam>\n"
      "  <eam><late>in the second eam</late></eam>\n"
      "</vorn>\n");

  const std::string absent = kUntouched;
  const struct {
    const char* key;
    int code;
    std::string value;
  } cases[] = {
      {"/vorn/eam/dn_separator", 0, ";"},
      {"/vorn/eam/dn_localne", 0, "OS=1"},
      {"/vorn/eam/blank", 0, " "},
      {"/vorn/eam/spaced", 0, "  a b\t"},
      {"/vorn/eam/empty", 0, ""},
      {"/vorn/eam/self_closed", 0, ""},
      {"/vorn/eam/entities", 0, "a&b<\xE4\xB8\xAD"},
      {"/vorn/eam/mixed", 0, "x<y>zwv"},  // direct text only, comments dropped
      {"/vorn/eam/crlf", 0, "x\ny"},      // XML normalises line ends
      {"/vorn/eam/utf8", 0, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"/vorn/eam/twice", 0, "first"},
      {"/vorn/eam/mixed/child", 0, "c"},
      {"/vorn/eam/missing", default_settings::kKeyNotFound, absent},
      {"/vorn/missing/dn_separator", default_settings::kKeyNotFound, absent},
      {"/eam/dn_separator", default_settings::kKeyNotFound, absent},
      {"vorn/eam/dn_separator", default_settings::kKeyNotFound, absent},
      {"/vorn/eam/dn_separator/", default_settings::kKeyNotFound, absent},
      {"/vorn//eam/dn_separator", default_settings::kKeyNotFound, absent},
      {"/vorn/eam/late", default_settings::kKeyNotFound, absent},  // first <eam> only
      {"/", default_settings::kKeyNotFound, absent},
      {"", default_settings::kKeyNotFound, absent},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookUp(c.key), std::make_pair(c.code, c.value)) << "key: " << c.key;
  }
}

TEST_F(SettingTest, FailedLoadReportsTheSourceAndKeepsThePreviousSettings) {
  loadXml("<vorn><eam><dn_separator>;</dn_separator></eam></vorn>");

  const struct {
    const char* what;
    std::string path;
    std::vector<std::string> inError;
  } cases[] = {
      {"missing file", dir_.file("absent.xml"), {"absent.xml", "No such file or directory"}},
      {"directory", dir_.path(), {dir_.path(), "Is a directory"}},
      {"mismatched tag",
       dir_.write("mismatched.xml", "<vorn>\n  <eam>\n</vorn>\n"),
       {"mismatched.xml", "line 3, column 3", "Start-end tags mismatch"}},
      {"empty file", dir_.write("empty.xml", ""), {"empty.xml", "No document element found"}},
      {"bad attribute",
       dir_.write("attribute.xml", "<vorn>\n<a x=1/></vorn>"),
       {"attribute.xml", "line 2, column ", "Error parsing element attribute"}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(default_settings::loadFile(c.path, error)) << c.what;
    for (const std::string& part : c.inError) {
      EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";"))) << c.what;
  }
}

TEST_F(SettingTest, LoadTextNamesItsOriginAndLaterLoadsReplaceEverything) {
  std::string error;
  EXPECT_FALSE(default_settings::loadText("<vorn><a>", "built-in defaults", error));
  EXPECT_NE(error.find("built-in defaults"), std::string::npos) << error;
  EXPECT_NE(error.find("line 1, column "), std::string::npos) << error;

  ASSERT_TRUE(default_settings::loadText("<vorn><a>1</a></vorn>", "first", error)) << error;
  ASSERT_TRUE(default_settings::loadText("<vorn><b>2</b></vorn>", "second", error)) << error;
  EXPECT_EQ(lookUp("/vorn/a"),
            std::make_pair(default_settings::kKeyNotFound, std::string(kUntouched)));
  EXPECT_EQ(lookUp("/vorn/b"), std::make_pair(0, std::string("2")));

  default_settings::unload();
  EXPECT_EQ(lookUp("/vorn/b").first, default_settings::kNothingLoaded);
}

TEST_F(SettingTest, ExternalEntitiesAreNeverLoaded) {
  const std::string secret = dir_.write("secret.txt", "do not read");
  std::string error;
  const bool loaded =
      default_settings::loadText("<!DOCTYPE vorn [<!ENTITY leak SYSTEM \"file://" + secret +
                                     "\">]>"
                                     "<vorn><a>&leak;</a></vorn>",
                                 "entity test", error);
  if (loaded) {
    const auto [code, value] = lookUp("/vorn/a");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value.find("do not read"), std::string::npos) << value;
  }
}

TEST_F(SettingTest, LookupsDuringReloadsAlwaysFindAValue) {
  const std::string documents[] = {"<vorn><eam><a>1</a><b>1</b></eam></vorn>",
                                   "<vorn><eam><a>2</a><b>2</b></eam></vorn>"};
  std::string error;
  ASSERT_TRUE(default_settings::loadText(documents[0], "first", error)) << error;

  std::atomic<bool> done{false};
  std::atomic<int> inconsistent{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        std::string a, b;
        if (Setting::instance()->getParamValue("/vorn/eam/a", a) != 0 || (a != "1" && a != "2")) {
          ++inconsistent;
        }
        if (Setting::instance()->getParamValue("/vorn/eam/b", b) != 0) ++inconsistent;
      }
    });
  }
  for (int i = 0; i < 500; ++i) {
    std::string reloadError;
    EXPECT_TRUE(default_settings::loadText(documents[i % 2], "reload", reloadError));
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(inconsistent.load(), 0);
}

}  // namespace
