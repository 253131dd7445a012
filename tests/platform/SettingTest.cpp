/*
 * Checks the settings store behind default_settings and Setting: which string a path key finds in
 * a loaded XML document, how a rejected document is reported, and what readers see while documents
 * are replaced. Documents go in through loadFile or loadText and values come out through
 * Setting::instance()->getParamValue, so both sides meet in state shared by the whole process. The
 * fixture therefore unloads before and after each test. Most lookups go through lookUp, which
 * pairs the return code with the value, so that one comparison covers both.
 */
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

// Placed in the output string before each lookUp. It equals no value in the test documents, so
// finding it afterwards shows that the lookup did not write, not even an empty string.
constexpr char kUntouched[] = "caller's default";

class SettingTest : public ::testing::Test {
 protected:
  // Loaded settings outlive a fixture object. Without this, the test that expects kNothingLoaded
  // would depend on which tests ran before it.
  void SetUp() override { default_settings::unload(); }
  void TearDown() override { default_settings::unload(); }

  // Loads `xml` from a file, failing the test if it does not load.
  void loadXml(const std::string& xml) {
    std::string error;
    // ASSERT_TRUE leaves only loadXml when it fails, not the calling test, which goes on to its
    // lookups with whatever is loaded then. The macro also needs a function returning void, so
    // this helper cannot hand back a result.
    ASSERT_TRUE(default_settings::loadFile(dir_.write("settings.xml", xml), error)) << error;
  }

  // Returns the code together with the string as getParamValue left it. A miss is thus
  // {kKeyNotFound, kUntouched}, while an element that is present but empty gives {0, ""}.
  static std::pair<int, std::string> lookUp(const std::string& key) {
    std::string value = kUntouched;
    const int code = Setting::instance()->getParamValue(key, value);
    return {code, value};
  }

  // Googletest builds a new fixture for each test, so file names may repeat between tests. The
  // directory is removed in the destructor, which runs after TearDown.
  pridc_test::TempDir dir_;
};

TEST_F(SettingTest, NothingLoadedLeavesTheValueUntouched) {
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"),
            std::make_pair(default_settings::kNothingLoaded, std::string(kUntouched)));
}

TEST_F(SettingTest, KeysAreElementPathsFromTheRoot) {
  // White space inside an element is part of its value, so <blank> must give one space. The CR LF
  // written in <crlf> becomes a single \n, but &#13; in <references> must stay a \r, because line
  // ends are normalised before references are expanded. In <cdata_kept>, &#0; and &s; are plain
  // text, although outside CDATA either one would make the load fail.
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
      "    <references a=\"&quot;&#65;\">&gt;&quot;&apos;&#9;&#10;&#13;&#x41;&#0065;&#xe000;"
      "&#x10FFFF;&#xFFFD;</references>\n"
      "    <cdata_kept><![CDATA[&#0;&s;&]]></cdata_kept>\n"
      "    <mixed>x<![CDATA[<y>]]>z<!-- note -->w<child>c</child>v</mixed>\n"
      "    <crlf>x\r\ny</crlf>\n"
      "    <utf8>\xE4\xB8\xAD\xE6\x96\x87</utf8>\n"
      "    <twice>first</twice><twice>second</twice>\n"
      "  </eam>\n"
      "  <eam><late>in the second eam</late></eam>\n"
      "</vorn>\n");

  // The value expected with kKeyNotFound: a failed lookup must leave the caller's string alone.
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
      {"/vorn/eam/references", 0, ">\"'\t\n\rAA\xEE\x80\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBD"},
      {"/vorn/eam/cdata_kept", 0, "&#0;&s;&"},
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

// One good document is loaded first and never reloaded, so the ';' looked up after each case has
// to survive every rejected load before it.
TEST_F(SettingTest, FailedLoadReportsTheSourceAndKeepsThePreviousSettings) {
  loadXml("<vorn><eam><dn_separator>;</dn_separator></eam></vorn>");

  const struct {
    const char* what;
    std::string path;
    // Each part must occur somewhere in the message, in no set order. The whole text cannot be
    // compared, since messages may hold the path of the scratch directory, which is not known
    // here.
    std::vector<std::string> inError;
  } cases[] = {
      {"missing file", dir_.file("absent.xml"), {"absent.xml", "No such file or directory"}},
      {"directory", dir_.path(), {"cannot read settings file '", "': Is a directory"}},
      {"mismatched tag",
       dir_.write("mismatched.xml", "<vorn>\n  <eam>\n</vorn>\n"),
       {"mismatched.xml", "line 3, column 3", "Start-end tags mismatch"}},
      {"empty file", dir_.write("empty.xml", ""), {"empty.xml", "No document element found"}},
      {"bad attribute",
       dir_.write("attribute.xml", "<vorn>\n<a x=1/></vorn>"),
       {"attribute.xml", "line 2, column ", "Error parsing element attribute"}},
      // Not well formed, though a lenient parser takes it.
      {"second root",
       dir_.write("roots.xml", "<vorn/>\n<vorn/>"),
       {"roots.xml", "line 2, column 2: a second root element 'vorn'"}},
      {"text after the root",
       dir_.write("after.xml", "<vorn/>\n x"),
       {"after.xml", "line 2, column 2: text after the root element"}},
      {"text before the root", dir_.write("before.xml", "x<vorn/>"), {"text before the root"}},
      // A lone carriage return ends no line; CR LF ends one.
      {"text after CR and CR LF",
       dir_.write("cr.xml", "\r x\r\n<vorn/>\r\n\r\n x"),
       {"line 1, column 3: text before the root element"}},
      {"CDATA outside the root",
       dir_.write("cdata.xml", "<vorn/><![CDATA[x]]>"),
       {"a CDATA section outside the root element"}},
      {"late XML declaration",
       dir_.write("decl.xml", "\n<?xml version=\"1.0\"?><vorn/>"),
       {"an XML declaration that is not at the start"}},
      {"DOCTYPE after the root",
       dir_.write("doctype.xml", "<vorn/><!DOCTYPE vorn>"),
       {"a DOCTYPE after the root element"}},
      {"duplicate attribute",
       dir_.write("duplicate.xml", "<vorn>\n <a x='1' y='2' x='3'/></vorn>"),
       {"line 2, column 3: element 'a' has the attribute 'x' twice"}},
      {"'<' in an attribute",
       dir_.write("lt.xml", "<vorn a='<'/>"),
       {"attribute 'a': '<' in an attribute value"}},
      {"bare ampersand",
       dir_.write("amp.xml", "<vorn><a>x & y</a></vorn>"),
       {"line 1, column 12: '&' that starts no reference"}},
      {"bare ampersand in an attribute",
       dir_.write("amp-attribute.xml", "<vorn a='&'/>"),
       {"attribute 'a': '&' that starts no reference"}},
      {"undefined entity",
       dir_.write("undefined.xml", "<vorn><a>\r\n\r\nx&s;</a></vorn>"),
       {"line 3, column 2: undefined entity '&s;'"}},
      {"entity declared in the DOCTYPE",
       dir_.write("declared.xml", "<!DOCTYPE vorn [<!ENTITY s ';'>]><vorn>&s;</vorn>"),
       {"the entity '&s;' is declared in the DOCTYPE, and such entities are not expanded"}},
      {"malformed character reference",
       dir_.write("malformed.xml", "<vorn>&#x;&#12</vorn>"),
       {"malformed character reference '&#x'"}},
      {"reference to NUL",
       dir_.write("zero.xml", "<vorn>;&#0;</vorn>"),
       {"line 1, column 8: the character reference '&#0;' names U+0000"}},
      {"reference to a control character",
       dir_.write("control.xml", "<vorn>&#x1B;</vorn>"),
       {"'&#x1B;' names the control character U+001B"}},
      {"reference to DEL", dir_.write("del.xml", "<vorn>&#127;</vorn>"), {"U+007F"}},
      {"reference to a C1 control", dir_.write("c1.xml", "<vorn>&#x85;</vorn>"), {"U+0085"}},
      {"reference to a surrogate",
       dir_.write("surrogate.xml", "<vorn>&#xD800;</vorn>"),
       {"'&#xD800;' names the surrogate U+D800"}},
      {"reference to a noncharacter",
       dir_.write("nonchar.xml", "<vorn>&#xFFFF;</vorn>"),
       {"the noncharacter U+FFFF"}},
      {"reference beyond Unicode",
       dir_.write("beyond.xml", "<vorn>&#x110000;&#99999999999999999999;</vorn>"),
       {"'&#x110000;' names a number above U+10FFFF"}},
      {"control character written",
       dir_.write("raw-control.xml", "<vorn>\n<a>x\x01</a></vorn>"),
       {"line 2, column 5: the control character U+0001"}},
      {"C1 control character written",
       dir_.write("raw-c1.xml", "<vorn>\xC2\x9B</vorn>"),
       {"the control character U+009B"}},
      // What the messages show of the document is escaped as a file name is.
      {"names shown escaped",
       dir_.write("escaped-name.xml", "<vorn><a\xc3\xa9 x='1' x='2'/></vorn>"),
       {"element 'a\\xc3\\xa9' has the attribute 'x' twice"}},
      {"references shown escaped",
       dir_.write("escaped-reference.xml", "<vorn>&\xc3\xa9;</vorn>"),
       {"undefined entity '&\\xc3\\xa9;'"}},
      {"control character in CDATA",
       dir_.write("cdata-control.xml", "<vorn><![CDATA[\x7F]]></vorn>"),
       {"the control character U+007F"}},
  };
  for (const auto& c : cases) {
    // New for each case, so text left by an earlier failure cannot satisfy the search below.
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
  // Both elements are left open, so parsing fails. With no file involved, the second argument is
  // what the message names as the source.
  EXPECT_FALSE(default_settings::loadText("<vorn><a>", "built-in defaults", error));
  EXPECT_NE(error.find("built-in defaults"), std::string::npos) << error;
  EXPECT_NE(error.find("line 1, column "), std::string::npos) << error;

  ASSERT_TRUE(default_settings::loadText("<vorn><a>1</a></vorn>", "first", error)) << error;
  ASSERT_TRUE(default_settings::loadText("<vorn><b>2</b></vorn>", "second", error)) << error;
  // The code is kKeyNotFound rather than kNothingLoaded because a document is present: the second
  // load dropped /vorn/a along with the rest of the first document instead of merging the two.
  EXPECT_EQ(lookUp("/vorn/a"),
            std::make_pair(default_settings::kKeyNotFound, std::string(kUntouched)));
  EXPECT_EQ(lookUp("/vorn/b"), std::make_pair(0, std::string("2")));

  default_settings::unload();
  EXPECT_EQ(lookUp("/vorn/b").first, default_settings::kNothingLoaded);
}

TEST_F(SettingTest, ExternalEntitiesAreNeverLoaded) {
  const std::string secret = dir_.write("secret.txt", "do not read");
  std::string error;
  // The entity points at a file that does exist, so its text could turn up if it were fetched.
  const bool loaded =
      default_settings::loadText("<!DOCTYPE vorn [<!ENTITY leak SYSTEM \"file://" + secret +
                                     "\">]>"
                                     "<vorn><a>&leak;</a></vorn>",
                                 "entity test", error);
  // Refusing the document and loading it without the file's text are both accepted. If it loads,
  // /vorn/a must still be found.
  if (loaded) {
    const auto [code, value] = lookUp("/vorn/a");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value.find("do not read"), std::string::npos) << value;
  }
}

TEST_F(SettingTest, LookupsDuringReloadsAlwaysFindAValue) {
  // Both documents hold the same two keys, so a reader has no moment at which a miss would be
  // right. Only the values tell them apart.
  const std::string documents[] = {"<vorn><eam><a>1</a><b>1</b></eam></vorn>",
                                   "<vorn><eam><a>2</a><b>2</b></eam></vorn>"};
  std::string error;
  // Must come before the readers start, or their first lookups could find nothing loaded and be
  // counted. Returning early is still harmless here, as no thread is running yet.
  ASSERT_TRUE(default_settings::loadText(documents[0], "first", error)) << error;

  std::atomic<bool> done{false};
  std::atomic<int> inconsistent{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    // The threads use done and inconsistent by reference, so they have to be joined before this
    // function returns.
    readers.emplace_back([&] {
      while (!done.load()) {
        std::string a, b;
        // Either value is right, depending on which document is current. A reload may fall between
        // the two lookups, so a and b can come from different documents and are not compared with
        // each other.
        if (Setting::instance()->getParamValue("/vorn/eam/a", a) != 0 || (a != "1" && a != "2")) {
          ++inconsistent;
        }
        if (Setting::instance()->getParamValue("/vorn/eam/b", b) != 0) ++inconsistent;
      }
    });
  }
  for (int i = 0; i < 500; ++i) {
    std::string reloadError;
    // EXPECT rather than ASSERT matters here: returning with unjoined threads would destroy
    // joinable std::thread objects, which terminates the program.
    EXPECT_TRUE(default_settings::loadText(documents[i % 2], "reload", reloadError));
  }
  // Has to precede the joins, since the readers loop until they see it.
  done = true;
  for (std::thread& reader : readers) reader.join();
  // Read after the joins, when no reader can still add to the count.
  EXPECT_EQ(inconsistent.load(), 0);
}

}  // namespace
