// Settings files no administrator should write, through the default settings
// service: huge, above the size cap, deeply nested, with a DOCTYPE and
// entities, with a megabyte value, with a start tag, a content model or a
// row of siblings of no bound. Loading either succeeds or reports an
// error; it never hangs, crashes, expands an entity or reads a file the XML
// names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "DefaultSettings.h"
#include "ProductResourceIDConvert.h"
#include "Setting.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "port/TestPort.h"

namespace {

using vORNSetting::Setting;
namespace default_settings = vORNSetting::default_settings;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
constexpr char kUntouched[] = "caller's default";

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::pair<int, std::string> lookUp(const std::string& key) {
  std::string value = kUntouched;
  const int code = Setting::instance()->getParamValue(key, value);
  return {code, std::move(value)};
}

class BadSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { default_settings::unload(); }
  void TearDown() override { default_settings::unload(); }

  // Loads `xml` through a file, as a host does.
  bool load(const std::string& xml, std::string& error) {
    return default_settings::loadFile(dir_.write("settings.xml", xml), error);
  }

  pridc_test::TempDir dir_;
};

// "<x0/><x1/>...": siblings differ in name, since a key names one element.
std::string siblings(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "<x" + std::to_string(i) + "/>";
  return out;
}

TEST_F(BadSettingsTest, HugeFileLoadsAndItsKeysAreFound) {
  // About 13 MB: half a million siblings ahead of the keys, and a large comment.
  const std::string xml = "<vorn>" + siblings(500000) + "<x>filler</x><!--" +
                          std::string(8 * kMegabyte, '.') +
                          "--><eam><dn_separator>;</dn_separator></eam></vorn>";
  std::string error;
  ASSERT_TRUE(load(xml, error)) << error;
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));
  EXPECT_EQ(lookUp("/vorn/x"), std::make_pair(0, std::string("filler")));
  EXPECT_EQ(lookUp("/vorn/x499999"), std::make_pair(0, std::string()));
  EXPECT_EQ(lookUp("/vorn/eam/dn_localne").first, default_settings::kKeyNotFound);
}

// What the checks of a document keep per element, attribute or group of a
// content model, at a scale where recursion would overflow the stack and
// pairwise comparison would never finish.
TEST_F(BadSettingsTest, UnboundedStructuresAreCheckedInOnePass) {
  constexpr std::size_t kMany = std::size_t{1} << 17;
  std::string attributes;
  for (std::size_t i = 0; i < kMany; ++i) attributes += " a" + std::to_string(i) + "=''";
  const std::string keys = "<eam><dn_separator>;</dn_separator></eam>";
  const std::string deepModel =
      repeat("(", std::size_t{1} << 20) + "eam" + repeat(")", std::size_t{1} << 20);
  std::string error;

  ASSERT_TRUE(
      load("<!DOCTYPE vorn [<!ELEMENT vorn " + deepModel + ">]><vorn>" + keys + "</vorn>", error))
      << error;
  ASSERT_TRUE(load("<vorn" + attributes + ">" + keys + "</vorn>", error)) << error;
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));

  // The one repeat is found and placed, at the end of the start tag.
  EXPECT_FALSE(load("<vorn" + attributes + " a0=''>" + keys + "</vorn>", error));
  EXPECT_NE(error.find("line 1, column " + std::to_string(attributes.size() + 7) +
                       ": element 'vorn' has the attribute 'a0' twice"),
            std::string::npos)
      << error.substr(0, 300);
  // Siblings of one name: the first repeat in the text is named.
  EXPECT_FALSE(load("<vorn>" + repeat("<x/>", kMany) + keys + "</vorn>", error));
  EXPECT_NE(error.find("line 1, column 12: a second element 'x' in 'vorn' (the first is at line "
                       "1, column 8)"),
            std::string::npos)
      << error;
  // A content model one ')' short.
  EXPECT_FALSE(load(
      "<!DOCTYPE vorn [<!ELEMENT vorn " + deepModel.substr(0, deepModel.size() - 1) + ">]><vorn/>",
      error));
  EXPECT_NE(error.find("expected ',', '|' or ')' in the content model"), std::string::npos)
      << error;
}

TEST_F(BadSettingsTest, DeepNestingLoadsAndReloadsWithoutRecursion) {
  // Far deeper than any recursive parser or walk survives on a thread stack.
  constexpr std::size_t kDepth = std::size_t{1} << 18;
  const std::string deep = repeat("<d>", kDepth) + "bottom" + repeat("</d>", kDepth);
  std::string error;
  ASSERT_TRUE(load("<vorn>" + deep + "<eam><dn_separator>;</dn_separator></eam></vorn>", error))
      << error;
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));
  EXPECT_EQ(lookUp("/vorn" + repeat("/d", kDepth)), std::make_pair(0, std::string("bottom")));

  // Unclosed, it is an error that keeps what was loaded.
  EXPECT_FALSE(load("<vorn>" + repeat("<d>", kDepth), error));
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));

  // Replacing the deep document frees it, also without recursion.
  ASSERT_TRUE(load("<vorn><eam><dn_separator>:</dn_separator></eam></vorn>", error)) << error;
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(":")));
}

TEST_F(BadSettingsTest, DoctypeEntitiesAreRefusedUnexpanded) {
  // A billion laughs: ten levels of ten, a gigabyte if it were expanded.
  std::string doctype = "<!DOCTYPE vorn [<!ENTITY lol0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    doctype += "<!ENTITY lol" + std::to_string(level) + " \"" +
               repeat("&lol" + std::to_string(level - 1) + ";", 10) + "\">";
  }
  doctype += "]>";
  std::string error;
  ASSERT_TRUE(load("<vorn><eam><dn_separator>;</dn_separator></eam></vorn>", error)) << error;
  EXPECT_FALSE(
      load(doctype + "<vorn><eam><dn_separator>&lol9;</dn_separator></eam></vorn>", error));
  EXPECT_NE(error.find("line 1, column " + std::to_string(doctype.size() + 26) +
                       ": the entity '&lol9;' is declared in the DOCTYPE"),
            std::string::npos)
      << error;
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));
}

// Parameter entities are checked where they are used, as declarations: ten
// levels of ten uses of the one below would be checked a billion times over
// if each use were checked anew, and a chain of them deeper than the check
// goes is refused rather than followed.
TEST_F(BadSettingsTest, ParameterEntitiesAreCheckedOnceAndNotTooDeep) {
  const auto chain = [](int levels, std::size_t usesPerLevel) {
    std::string doctype = "<!DOCTYPE vorn [<!ENTITY % pe0 \"<!---->\">";
    for (int level = 1; level < levels; ++level) {
      doctype += "<!ENTITY % pe" + std::to_string(level) + " \"" +
                 repeat("&#37;pe" + std::to_string(level - 1) + ";", usesPerLevel) + "\">";
    }
    return doctype + "%pe" + std::to_string(levels - 1) + ";]><vorn/>";
  };
  std::string error;
  EXPECT_TRUE(watchdog::finishesInTime("checking fanned-out parameter entities", [&] {
    return load(chain(10, 10), error);
  })) << error;
  EXPECT_TRUE(load(chain(40, 1), error)) << error;
  EXPECT_FALSE(load(chain(41, 1), error));
  EXPECT_NE(error.find("parameter entities nested more than 40 deep"), std::string::npos) << error;
}

// A document at the size cap loads; one byte more is refused, from a file or
// from memory, before it is parsed.
TEST_F(BadSettingsTest, DocumentsAboveTheSizeCapAreRefused) {
  const std::string head = "<vorn><eam><dn_separator>;</dn_separator></eam><!--";
  const std::string tail = "--></vorn>";
  const std::string atCap =
      head + std::string(default_settings::kMaxDocumentSize - head.size() - tail.size(), '.') +
      tail;
  std::string error;
  ASSERT_TRUE(load(atCap, error)) << error;
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));

  const std::string overCap =
      "<vorn><eam><dn_separator>:</dn_separator></eam><!--." + atCap.substr(head.size());
  ASSERT_EQ(overCap.size(), default_settings::kMaxDocumentSize + 1);
  EXPECT_FALSE(load(overCap, error));
  EXPECT_NE(error.find("settings.xml': larger than 16 MiB"), std::string::npos) << error;
  EXPECT_FALSE(default_settings::loadText(overCap, "big", error));
  EXPECT_NE(error.find("settings 'big': larger than 16 MiB"), std::string::npos) << error;

  // A file without end, where the system has one: reading stops soon after
  // the cap.
  std::error_code noZeroDevice;
  if (std::filesystem::exists("/dev/zero", noZeroDevice)) {
    EXPECT_FALSE(default_settings::loadFile("/dev/zero", error));
    EXPECT_EQ(error,
              "settings file '/dev/zero': larger than 16 MiB, the most that settings may hold");
  }
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";")));
}

TEST_F(BadSettingsTest, ExternalEntitiesAndDtdsAreNeverOpened) {
  const std::string secret = dir_.write("secret.txt", "the secret");
  // Opening a FIFO for reading blocks until someone writes: a parser that
  // even tried to read it would hang, and the watchdog would say so. (Where
  // there are no FIFOs the name is of no file, and the value still shows.)
  const std::string fifo = dir_.file("blocking-fifo");
  test_port::makeFifo(fifo);
  const std::string dtd = dir_.write("external.dtd", "<!ENTITY fromDtd SYSTEM \"file://" + fifo +
                                                         "\"><!ENTITY marker \"the secret\">");

  const std::string documents[] = {
      "<!DOCTYPE vorn [<!ENTITY file SYSTEM \"file://" + secret + "\"><!ENTITY fifo SYSTEM \"" +
          fifo + "\">]><vorn><eam><dn_separator>&file;&fifo;</dn_separator></eam></vorn>",
      "<!DOCTYPE vorn SYSTEM \"file://" + dtd +
          "\"><vorn><eam><dn_separator>&fromDtd;&marker;</dn_separator></eam></vorn>",
      "<!DOCTYPE vorn [<!ENTITY % external SYSTEM \"file://" + dtd +
          "\"> %external;]><vorn><eam><dn_separator>&marker;</dn_separator></eam></vorn>",
      "<!DOCTYPE vorn PUBLIC \"-//vorn//settings//EN\" \"" + fifo +
          "\"><vorn><eam><dn_separator>;</dn_separator></eam></vorn>",
  };
  for (const std::string& xml : documents) {
    SCOPED_TRACE(xml);
    const std::string file = dir_.write("settings.xml", xml);
    std::string error;
    const bool loaded = watchdog::finishesInTime("loading settings with external entities", [&] {
      return default_settings::loadFile(file, error);
    });
    if (!loaded) continue;  // refusing the DOCTYPE is as good
    const auto [code, value] = lookUp("/vorn/eam/dn_separator");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value.find("the secret"), std::string::npos) << value;
  }
}

TEST_F(BadSettingsTest, MegabyteValuesComeBackWhole) {
  const std::string plain(kMegabyte, 'x');
  std::string error;
  ASSERT_TRUE(load("<vorn><eam><dn_localne>" + plain + "</dn_localne><escaped>" +
                       repeat("&amp;", kMegabyte / 4) + "</escaped><cdata><![CDATA[" + plain +
                       "]]></cdata></eam></vorn>",
                   error))
      << error;
  EXPECT_TRUE(lookUp("/vorn/eam/dn_localne") == std::make_pair(0, plain));
  EXPECT_TRUE(lookUp("/vorn/eam/escaped") == std::make_pair(0, std::string(kMegabyte / 4, '&')));
  EXPECT_TRUE(lookUp("/vorn/eam/cdata") == std::make_pair(0, plain));
}

// The whole way, as a host with the default services runs it: the converter
// reads a megabyte separator and splits DNs at it.
TEST_F(BadSettingsTest, ConverterWorksWithAMegabyteSeparator) {
  const std::string separator = repeat("<>", kMegabyte / 2);
  const std::string escaped = repeat("&lt;&gt;", kMegabyte / 2);
  std::string error;
  ASSERT_TRUE(load("<vorn><eam><dn_separator>" + escaped + "</dn_separator></eam></vorn>", error))
      << error;

  using vORNsac::ProductResourceIDConvert;
  ProductResourceIDConvert::destroy();
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  EXPECT_TRUE(converter->GetNEDNSeparator() == separator);
  unsigned int id = 0;
  EXPECT_EQ(converter->AdpResDN2DevID(separator + separator + "NE=6" + separator + "X=1", id), 0);
  EXPECT_EQ(id, 6u);
  EXPECT_EQ(converter->AdpResDN2DevID("X" + separator + "NE=6", id), -1);
  EXPECT_EQ(id, 0u);
  ProductResourceIDConvert::destroy();
}

}  // namespace
