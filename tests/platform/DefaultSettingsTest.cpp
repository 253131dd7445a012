/*
 * Checks the default settings service from outside: documents go in through loadFile or loadText,
 * and come back through Setting::instance()->getParamValue as a code and a value. What is loaded
 * is state of the whole process, so the shared fixture unloads it before and after each test.
 * Tests of accepted documents compare values looked up by element path. Tests of refused ones
 * first load a good document, then check the message of the failed load and that the good
 * document's value is still there. The last test looks values up on several threads while another
 * reloads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "DefaultSettings.h"
#include "Setting.h"
#include "TestFiles.h"

namespace {

using vORNSetting::Setting;
namespace default_settings = vORNSetting::default_settings;

// No document in these tests gives this value, so finding it after a lookup shows that the lookup
// did not write to its output argument. An empty string would not do, since an empty element is a
// legitimate value here.
constexpr char kUntouched[] = "caller's default";

// Holds what the tests of loading share. The refusal tests derive from it, so a change to its
// set-up or to lookUp reaches them too.
class SettingTest : public ::testing::Test {
 protected:
  // The settings outlive the fixture object, so a document left by one test would still be found
  // by the next. NothingLoadedLeavesTheValueUntouched depends on this call, whatever order the
  // tests run in.
  void SetUp() override { default_settings::unload(); }
  void TearDown() override { default_settings::unload(); }

  // Loads `xml` from a file, failing the test if it does not load.
  void loadXml(const std::string& xml) {
    // A failed ASSERT returns from this helper alone, not from the test that called it; the test
    // goes on and its lookups then fail as well. A fatal assertion also needs the enclosing
    // function to return void, so this helper cannot hand back a result.
    std::string error;
    ASSERT_TRUE(default_settings::loadFile(dir_.write("settings.xml", xml), error)) << error;
  }

  // Returns code and value together so that one comparison covers both: a lookup that fails but
  // still changes the caller's string does not match the expected pair.
  static std::pair<int, std::string> lookUp(const std::string& key) {
    // Set afresh for each lookup; otherwise a failed lookup could not be told from one that wrote
    // nothing new.
    std::string value = kUntouched;
    const int code = Setting::instance()->getParamValue(key, value);
    return {code, value};
  }

  // GoogleTest builds a new fixture object for each test, so each test has its own directory
  // object. Within a test the loops write the same file name again and again, and rely on each
  // write replacing the content of the one before.
  pridc_test::TempDir dir_;
};

TEST_F(SettingTest, NothingLoadedLeavesTheValueUntouched) {
  // The explicit std::string matters: make_pair would turn the character array into a const char*,
  // giving a pair of another type than the one lookUp returns.
  EXPECT_EQ(lookUp("/vorn/eam/dn_separator"),
            std::make_pair(default_settings::kNothingLoaded, std::string(kUntouched)));
}

TEST_F(SettingTest, KeysAreElementPathsFromTheRoot) {
  // One document serves all the keys below, so each element shows one rule. The section element
  // holds a line end and six spaces before its child, and a line end and four spaces after it; its
  // own value is those two pieces joined, without the child's text. The name dn_separator occurs
  // in two sections on purpose, so that a lookup that used the last name alone would give a wrong
  // value.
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
      "    <mixed>x<![CDATA[<y>]]>z<!-- note -->w</mixed>\n"
      "    <section>\n      <child>c</child>\n    </section>\n"
      "    <expanded_once>a&amp;lt;b&amp;#65;</expanded_once>\n"
      "    <crlf>x\r\ny</crlf>\n"
      "    <utf8>\xE4\xB8\xAD\xE6\x96\x87</utf8>\n"
      "  </eam>\n"
      "  <other><dn_separator>|</dn_separator><child>o</child></other>\n"
      "</vorn>\n");

  // The expected value of a key that is not found: the string the caller passed in, unchanged.
  const std::string absent = kUntouched;
  // References are expanded in a single pass: a&amp;lt;b gives a&lt;b, and the &lt; that appears
  // is not read again. Written and referenced line ends differ too: CR LF typed in the file
  // becomes one line feed, while &#13; puts a real carriage return into the value. Leading zeros
  // do not count, so &#0065; and &#x41; both give 'A'. Blanks at the ends of a value are kept.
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
      {"/vorn/eam/mixed", 0, "x<y>zw"},  // comments dropped
      {"/vorn/eam/expanded_once", 0, "a&lt;b&#65;"},
      {"/vorn/eam/crlf", 0, "x\ny"},  // XML normalises line ends
      {"/vorn/eam/utf8", 0, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"/vorn/eam/section/child", 0, "c"},
      {"/vorn/eam/section", 0, "\n      \n    "},  // a section's layout
      // One name in two sections names two elements.
      {"/vorn/other/dn_separator", 0, "|"},
      {"/vorn/other/child", 0, "o"},
      {"/vorn/other/section", default_settings::kKeyNotFound, absent},
      {"/vorn/eam/dn_separator/child", default_settings::kKeyNotFound, absent},
      {"/vorn/eam/missing", default_settings::kKeyNotFound, absent},
      {"/vorn/missing/dn_separator", default_settings::kKeyNotFound, absent},
      {"/eam/dn_separator", default_settings::kKeyNotFound, absent},
      // Without its leading slash a key names nothing, whatever follows.
      {"vorn/eam/dn_separator", default_settings::kKeyNotFound, absent},
      {"Xvorn/eam/dn_separator", default_settings::kKeyNotFound, absent},
      {"/vorn/eam/dn_separator/", default_settings::kKeyNotFound, absent},
      {"/vorn//eam/dn_separator", default_settings::kKeyNotFound, absent},
      {"/", default_settings::kKeyNotFound, absent},
      {"", default_settings::kKeyNotFound, absent},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT, so that one wrong key does not hide the others; the key in the
    // message tells which row failed.
    EXPECT_EQ(lookUp(c.key), std::make_pair(c.code, c.value)) << "key: " << c.key;
  }
}

// Well-formed XML in the forms a settings file may take, each giving `value`
// at `key`.
TEST_F(SettingTest, WellFormedDocumentsLoad) {
  // The declarations are read for their syntax, not used to validate the document: attribute z is
  // #REQUIRED, yet the vorn element that follows has none and must load. In entity p, &#60; and
  // &#37; stand for '<' and '%', so its text becomes an ELEMENT declaration and a comment holding
  // "%q;". Inside a comment that is no reference, so it does not matter that q is undeclared.
  // Likewise &later; in entity e is harmless, as nothing refers to e.
  const std::string richDoctype =
      "<!DOCTYPE vorn [\n"
      "  <!ELEMENT vorn (eam?, a)>\n"
      "  <!ELEMENT a (#PCDATA)>\n"
      "  <!ELEMENT eam ANY>\n"
      "  <!ELEMENT m (#PCDATA|a|b)*>\n"
      "  <!ELEMENT c ((a|b)+,(c*|d?))>\n"
      "  <!ATTLIST vorn x CDATA #IMPLIED y (one|two) 'one'\n"
      "                 z NOTATION (n) #REQUIRED w ID #FIXED \"w&amp;&#65;\">\n"
      "  <!ENTITY e \"text &lt; &later; &#65; <b/>\">\n"
      "  <!ENTITY % p '<!ELEMENT b EMPTY>&#60;!-- &#37;q; -->'>\n"
      "  <!ENTITY u SYSTEM \"u.bin\" NDATA n>\n"
      "  <!ENTITY v PUBLIC \"-//v//EN\" \"v.xml\">\n"
      "  <!NOTATION n PUBLIC \"-//n//EN\">\n"
      "  <!NOTATION n2 SYSTEM 'n2'>\n"
      "  <?pi in the subset?>\n"
      "  <!-- a comment with ] and > -->\n"
      "  %p;\n"
      "]>\n";
  // Several rows sit right beside a value that the refusal tests reject, and the two should be
  // changed together. U+007E and U+00A0 enclose the refused range U+007F to U+009F, U+D7FF and
  // U+E000 enclose the surrogates, and U+FFFD is the last character before the noncharacters
  // U+FFFE and U+FFFF.
  const struct {
    const char* what;
    // In the row on parameter entities, %d; expands to a declaration of e whose text is an empty
    // comment, so %e; may stand there twice. The later declaration of d as 'junk' does not bind,
    // so the second %d; still gives the first text. After %x;, whose file is not read, late does
    // not bind either and %late; is passed over. Were 'junk' ever expanded, the load would fail,
    // since it is no markup declaration.
    std::string xml;
    const char* key;
    // A std::string and not a const char*, so that make_pair(0, c.value) has the type that lookUp
    // returns.
    std::string value;
  } cases[] = {
      {"declaration with everything",
       "<?xml version = '1.1' encoding = 'utf-8' standalone = \"no\" ?><vorn><a>v</a></vorn>",
       "/vorn/a", "v"},
      {"declaration and standalone",
       "<?xml version=\"1.0\" standalone='yes'?>\n<vorn><a>v</a></vorn>", "/vorn/a", "v"},
      {"processing instructions and comments around the root",
       "<?xml version=\"1.0\"?><?xml-stylesheet href='s'?><!----><!-- a - b- -->\n"
       "<vorn><a>v</a></vorn><?end?><!-- end -->\n",
       "/vorn/a", "v"},
      {"processing instruction and comment in a value",
       "<vorn><a>x<?pi data?>y<!-- z -->w</a></vorn>", "/vorn/a", "xyw"},
      {"']]' and '>' in text", "<vorn><a>]] > ]]&gt; ]</a></vorn>", "/vorn/a", "]] > ]]> ]"},
      {"DOCTYPE with a name", "<!DOCTYPE vorn><vorn><a>v</a></vorn>", "/vorn/a", "v"},
      {"DOCTYPE with a system identifier",
       "<!DOCTYPE vorn SYSTEM \"vorn.dtd\" ><vorn><a>v</a></vorn>", "/vorn/a", "v"},
      {"DOCTYPE with a public identifier",
       "<!DOCTYPE vorn PUBLIC \"-//vorn//settings (1.0)//EN\" 'x.dtd'><vorn><a>v</a></vorn>",
       "/vorn/a", "v"},
      {"DOCTYPE with every kind of declaration", richDoctype + "<vorn><a>v</a></vorn>", "/vorn/a",
       "v"},
      // A parameter entity's text is markup declarations, which its
      // character references may spell; the first declaration of a name
      // binds it; and after an entity that is not read none binds, since it
      // might have declared the name first.
      {"parameter entities that stand for declarations",
       "<!DOCTYPE vorn [<!ENTITY % d '&#60;!ENTITY &#37; e \"<!---->\">'> %d; %e; %e;"
       " <!ENTITY % d 'junk'> %d; <!ENTITY % x SYSTEM 'x.dtd'> %x; %undeclared;"
       " <!ENTITY % late 'junk'> %late;]><vorn><a>v</a></vorn>",
       "/vorn/a", "v"},
      {"names of every kind",
       "<vorn><n:x.y-z_1\xC2\xB7><_\xC3\xA9\xE4\xB8\xAD>v</_\xC3\xA9\xE4\xB8\xAD></"
       "n:x.y-z_1\xC2\xB7>"
       "</vorn>",
       "/vorn/n:x.y-z_1\xC2\xB7/_\xC3\xA9\xE4\xB8\xAD", "v"},
      {"white space inside tags", "<vorn\n><a x = '1'\ty=\"'>\"\r\n>v</a\n></vorn >", "/vorn/a",
       "v"},
      {"one attribute name on two elements", "<vorn x='1'><a x='2'>v</a></vorn>", "/vorn/a", "v"},
      {"one element name under two parents", "<vorn><p><a>first</a></p><q><a>v</a></q></vorn>",
       "/vorn/q/a", "v"},
      {"character references at the edges of what is refused",
       "<vorn><a>&#x7E;&#xA0;&#xD7FF;&#xE000;&#xFFFD;&#x10000;</a></vorn>", "/vorn/a",
       "~\xC2\xA0\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {"characters at the edges of what is refused",
       "<vorn><a>~\xC2\xA0\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"
       "</a></vorn>",
       "/vorn/a", "~\xC2\xA0\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"line ends", "<vorn><a>x\r\ny\rz</a></vorn>", "/vorn/a", "x\ny\nz"},
      {"line ends in CDATA", "<vorn><a><![CDATA[x\r\ny\rz]]></a></vorn>", "/vorn/a", "x\ny\nz"},
      // Comments and processing instructions are no part of a value.
      {"a section's layout around comments and processing instructions",
       "<vorn> <!-- c --> <a/>\n<?p x?>\t</vorn>", "/vorn", "  \n\t"},
  };
  // The cases are loaded one over the other with no unload between them, so each load also has to
  // replace the document of the one before.
  for (const auto& c : cases) {
    std::string error;
    // This check cannot be left to the lookup after it. A failed load keeps the previous settings,
    // and many rows expect the same "v" at /vorn/a, so the lookup could succeed on the document of
    // an earlier row.
    EXPECT_TRUE(default_settings::loadFile(dir_.write("settings.xml", c.xml), error))
        << c.what << ": " << error;
    EXPECT_EQ(lookUp(c.key), std::make_pair(0, c.value)) << c.what;
  }
}

TEST_F(SettingTest, FailedLoadReportsTheSourceAndKeepsThePreviousSettings) {
  // A valid file with another separator than the ';' loaded first. If the path were cut at its NUL
  // byte, this file would be opened and would load: loadFile would return true and the separator
  // would become ':', so two checks below would catch it.
  const std::string prefix =
      dir_.write("prefix.xml", "<vorn><eam><dn_separator>:</dn_separator></eam></vorn>");
  const struct {
    const char* what;
    std::string path;
    // Each part must occur somewhere in the message. The message is given in parts because the
    // path of the temporary directory stands between them and differs from run to run.
    std::vector<std::string> inError;
  } cases[] = {
      {"missing file", dir_.file("absent.xml"), {"absent.xml", "No such file or directory"}},
      // The name is escaped in the message (a Windows path's backslashes too).
      {"directory", dir_.path(), {"cannot read settings file '", "': Is a directory"}},
      // The path ends at the NUL for the system, not for the caller: the
      // file it would open is not the file asked for.
      {"NUL in the path",
       prefix + std::string(1, '\0') + ".bak",
       {"prefix.xml\\x00.bak", "the name contains a NUL byte"}},
      {"malformed",
       dir_.write("mismatched.xml", "<vorn>\n  <eam>\n</vorn>\n"),
       {"mismatched.xml",
        "line 3, column 3: the end tag of 'vorn' does not match the start tag of 'eam' at line 2, "
        "column 4"}},
      // What the messages show of the document is escaped as a file name is.
      {"names shown escaped",
       dir_.write("escaped-name.xml", "<vorn><a\xc3\xa9 x='1' x='2'/></vorn>"),
       {"'a\\xc3\\xa9'"}},
      {"references shown escaped",
       dir_.write("escaped-reference.xml", "<vorn>&\xc3\xa9;</vorn>"),
       {"'&\\xc3\\xa9;'"}},
  };
  for (const auto& c : cases) {
    std::string error;
    // Loaded anew for each case, so that a case whose file is wrongly accepted does not spoil the
    // next one. It is an ASSERT because without these settings the final check, that they were
    // kept, would mean nothing.
    ASSERT_TRUE(default_settings::loadText("<vorn><eam><dn_separator>;</dn_separator></eam></vorn>",
                                           "earlier", error))
        << error;
    EXPECT_FALSE(default_settings::loadFile(c.path, error)) << c.what;
    for (const std::string& part : c.inError) {
      EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
    }
    // A load must take effect as a whole or not at all: after the failure the key still gives the
    // value of the document loaded before it.
    EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";"))) << c.what;
  }
}

// A document refused, with the place and reason its message must give.
struct Refusal {
  const char* what;
  // A std::string so that a document can contain NUL bytes, as the UTF-16 and UTF-32 ones do.
  std::string xml;
  // Searched for as a part of the message, so it may stop before the end of the reason, or leave
  // out the place and give the reason alone.
  std::string inError;  // "line L, column C: reason"
};

// Adds the one check that the refusal tests share; loading, lookup and clean-up come from the base
// fixture.
class SettingRefusalTest : public SettingTest {
 protected:
  // Loads each case's document from a file over earlier settings: the load
  // must fail with the case's place and reason, and keep the earlier
  // settings.
  void expectRefused(const std::vector<Refusal>& cases) {
    // The case's name goes into the messages of the checks on the refused document, as the line
    // number of a failure would be the same for every case.
    for (const Refusal& c : cases) {
      std::string error;
      // If this load fails, the ASSERT leaves the function and the remaining cases do not run. The
      // document is loaded again for each case, so the cases do not depend on one another.
      ASSERT_TRUE(default_settings::loadText(
          "<vorn><eam><dn_separator>;</dn_separator></eam></vorn>", "earlier", error))
          << error;
      // The document goes through a file rather than loadText, so that the message can also be
      // checked for the file's name.
      EXPECT_FALSE(default_settings::loadFile(dir_.write("refused.xml", c.xml), error)) << c.what;
      EXPECT_NE(error.find("refused.xml"), std::string::npos) << c.what << ": " << error;
      EXPECT_NE(error.find(c.inError), std::string::npos) << c.what << ": " << error;
      // A document that was wrongly accepted would have replaced the earlier settings, so this
      // fails along with the check of the load.
      EXPECT_EQ(lookUp("/vorn/eam/dn_separator"), std::make_pair(0, std::string(";"))) << c.what;
    }
  }
};

TEST_F(SettingRefusalTest, XmlThatIsNotWellFormed) {
  // Lines and columns count from 1, and the end of the text has a place of its own: "<vorn><a>" is
  // nine characters long, so its end is column 10, while 'a' is at column 8, after its '<'. The
  // comment ending "--->" is reported at column 14, where its "--" is followed by '-' and not '>'.
  // The row with a NUL needs its length spelt out, since a plain literal would stop at the NUL: 7
  // for "<vorn/>", 1 for the NUL and 7 for "garbage" make 15.
  expectRefused({
      {"empty file", "", "line 1, column 1: no root element"},
      {"comments alone", "<!-- x -->\n", "line 2, column 1: no root element"},
      {"unclosed element", "<vorn><a>",
       "line 1, column 10: the text ends inside element 'a', opened at line 1, column 8"},
      {"unquoted attribute", "<vorn>\n<a x=1/></vorn>",
       "line 2, column 6: the value of attribute 'x' is not in quotes"},
      {"attributes without space between", "<vorn a='1'b='2'/>",
       "line 1, column 12: expected white space, '>' or '/>' in the start tag of 'vorn'"},
      {"duplicate attribute", "<vorn>\n <a x='1' y='2' x='3'/></vorn>",
       "line 2, column 17: element 'a' has the attribute 'x' twice"},
      {"'<' in an attribute", "<vorn a='<'/>",
       "line 1, column 10: '<' in the value of attribute 'a'"},
      {"second root", "<vorn/>\n<vorn/>",
       "line 2, column 2: a second root element 'vorn' after 'vorn'"},
      {"text after the root", "<vorn/>\n x", "line 2, column 2: text after the root element"},
      {"NUL and garbage after the root", std::string("<vorn/>\0garbage", 15),
       "line 1, column 8: the character U+0000 (NUL)"},
      {"text before the root", "x<vorn/>", "line 1, column 1: text before the root element"},
      // A lone carriage return ends no line; CR LF ends one.
      {"text after CR and CR LF", "\r x\r\n<vorn/>\r\n\r\n x",
       "line 1, column 3: text before the root element"},
      {"CDATA outside the root", "<vorn/><![CDATA[x]]>",
       "line 1, column 8: a CDATA section outside the root element"},
      {"end tag outside the root", "<vorn/></vorn>",
       "line 1, column 8: an end tag outside the root element"},
      {"late XML declaration", "\n<?xml version=\"1.0\"?><vorn/>",
       "line 2, column 1: an XML declaration that is not at the start"},
      {"declaration without a version", "<?xml encoding=\"UTF-8\"?><vorn/>",
       "line 1, column 7: an XML declaration without its version"},
      {"declaration with nothing", "<?xml?><vorn/>",
       "line 1, column 6: an XML declaration without its version"},
      {"version not 1.x", "<?xml version=\"2.0\"?><vorn/>",
       "line 1, column 16: the XML version '2.0'"},
      {"version '1.' without its digits", "<?xml version=\"1.\"?><vorn/>",
       "line 1, column 16: the XML version '1.'"},
      {"unquoted version", "<?xml version=1.0?><vorn/>",
       "line 1, column 15: expected the version in quotes"},
      {"declaration out of order",
       "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><vorn/>",
       "line 1, column 38: expected '?>' to end the XML declaration"},
      {"no space before encoding", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><vorn/>",
       "line 1, column 20: expected '?>' to end the XML declaration"},
      {"standalone neither yes nor no", "<?xml version=\"1.0\" standalone=\"maybe\"?><vorn/>",
       "line 1, column 33: standalone is 'yes' or 'no', not 'maybe'"},
      {"malformed encoding name", "<?xml version=\"1.0\" encoding=\"UTF 8\"?><vorn/>",
       "line 1, column 31: the encoding name 'UTF 8' is not well formed"},
      {"'--' in a comment", "<vorn><!-- a -- b --></vorn>",
       "line 1, column 14: '--' inside a comment"},
      {"comment ending '--->'", "<vorn><!-- a ---></vorn>",
       "line 1, column 14: '--' inside a comment"},
      {"unclosed comment", "<vorn><!-- a", "line 1, column 7: a comment without its end '-->'"},
      {"']]>' in text", "<vorn>a]]>b</vorn>", "line 1, column 8: ']]>' in text"},
      {"unclosed CDATA", "<vorn><![CDATA[a</vorn>",
       "line 1, column 7: a CDATA section without its end ']]>'"},
      {"processing instruction named 'xml' in another case", "<vorn><?XmL x?></vorn>",
       "line 1, column 7: the processing-instruction target 'XmL'"},
      {"processing instruction without a target", "<vorn><? x?></vorn>",
       "line 1, column 9: expected the target of a processing instruction"},
      {"processing instruction without space", "<vorn><?pi\"x\"?></vorn>",
       "line 1, column 11: expected white space or '?>' after the target"},
      {"element name starting with a digit", "<vorn><1a>x</1a></vorn>",
       "line 1, column 7: '<' that starts no tag"},
      {"attribute name starting with a digit", "<vorn 1a='x'/>",
       "line 1, column 7: expected an attribute's name"},
      {"end tag with an attribute", "<vorn></vorn x>",
       "line 1, column 14: expected '>' to end the end tag of 'vorn'"},
      {"end tag without a name", "<vorn></>",
       "line 1, column 9: expected an element's name after '</'"},
      {"'<!' of nothing", "<vorn><!x></vorn>",
       "line 1, column 7: '<!' that starts no comment or CDATA section"},
  });
}

TEST_F(SettingRefusalTest, DoctypesThatAreNotWellFormed) {
  // A fault inside an entity's replacement text has no place of its own in the file, so the
  // message gives the place of the outermost reference and then names each entity on the way in.
  // In the nested case p expands to "%q;" and q to ']', which is &#93;. The error is reported at
  // column 61, where %p; stands, and the ']' does not close the internal subset. An entity that
  // refers to itself must be refused, as expanding it would never end.
  expectRefused({
      {"no name", "<!DOCTYPE><vorn/>", "line 1, column 10: expected white space after '<!DOCTYPE'"},
      {"garbage in the internal subset", "<!DOCTYPE vorn [ garbage ]><vorn/>",
       "line 1, column 18: expected a markup declaration"},
      {"SYSTEM without its identifier", "<!DOCTYPE vorn SYSTEM><vorn/>",
       "line 1, column 22: expected white space after SYSTEM"},
      {"public identifier with a character it may not hold",
       "<!DOCTYPE vorn PUBLIC \"{\" \"x\"><vorn/>",
       "line 1, column 24: a public identifier may not hold '{'"},
      {"internal subset without ']'", "<!DOCTYPE vorn [<!ENTITY s ';'><vorn/>",
       "line 1, column 32: expected a markup declaration"},
      {"conditional section", "<!DOCTYPE vorn [<![INCLUDE[]]>]><vorn/>",
       "line 1, column 17: a conditional section in the internal subset"},
      {"parameter-entity reference inside a declaration",
       "<!DOCTYPE vorn [<!ENTITY s \"%p;\">]><vorn/>",
       "line 1, column 29: a parameter-entity reference inside a declaration"},
      {"parameter entity that stands for no declaration",
       "<!DOCTYPE vorn [<!ENTITY % p \"junk\"> %p;]><vorn/>",
       "line 1, column 38: in the replacement text of '%p;': expected a markup declaration, a "
       "comment or a processing instruction"},
      {"parameter entity whose declaration is cut short",
       "<!DOCTYPE vorn [<!ENTITY % p \"<!ELEMENT vorn ANY\">\n%p;]><vorn/>",
       "line 2, column 1: in the replacement text of '%p;': expected '>' to end '<!ELEMENT'"},
      {"parameter entity inside another one",
       "<!DOCTYPE vorn [<!ENTITY % q '&#93;'><!ENTITY % p '&#37;q;'>%p;]><vorn/>",
       "line 1, column 61: in the replacement text of '%p;': in the replacement text of '%q;': "
       "expected a markup declaration"},
      {"parameter entity that refers to itself",
       "<!DOCTYPE vorn [<!ENTITY % p '<!----> &#37;p;'>%p;]><vorn/>",
       "line 1, column 48: in the replacement text of '%p;': the parameter entity '%p;' refers to "
       "itself"},
      {"',' and '|' in one group", "<!DOCTYPE vorn [<!ELEMENT vorn (a|b,c)>]><vorn/>",
       "line 1, column 36: ',' and '|' in one group"},
      {"mixed content naming elements without '*'",
       "<!DOCTYPE vorn [<!ELEMENT vorn (#PCDATA|a)>]><vorn/>",
       "line 1, column 43: a mixed content model that names elements ends with ')*'"},
      {"unknown attribute type", "<!DOCTYPE vorn [<!ATTLIST vorn x STRING #IMPLIED>]><vorn/>",
       "line 1, column 34: the attribute type 'STRING'"},
      {"entity without a value", "<!DOCTYPE vorn [<!ENTITY s>]><vorn/>",
       "line 1, column 27: expected white space after the entity's name"},
      {"second DOCTYPE", "<!DOCTYPE vorn><!DOCTYPE vorn><vorn/>",
       "line 1, column 16: a second DOCTYPE"},
      {"DOCTYPE after the root", "<vorn/><!DOCTYPE vorn>",
       "line 1, column 8: a DOCTYPE after the root element"},
  });
}

// References and characters that would put into a value what the file does
// not spell, or what no value should hold.
TEST_F(SettingRefusalTest, CharactersAndReferencesThatMakeNoValue) {
  // The two references beyond 32 bits are 2^32 plus 65: 4294967361 is 4294967296 + 65, and
  // 0x100000041 is the same number. The overlong sequences C0 AF, E0 80 AF and F0 80 80 AF would
  // all decode to '/', which has a one-byte form; ED A0 80 would give the surrogate U+D800 and F4
  // 90 80 80 the number 0x110000. In the last row six characters of tag and three of text precede
  // the control character, so it is at column 10 although it is the sixteenth byte.
  expectRefused({
      {"bare ampersand", "<vorn><a>x & y</a></vorn>",
       "line 1, column 12: '&' that starts no reference"},
      {"bare ampersand in an attribute", "<vorn a='&'/>",
       "line 1, column 10: '&' that starts no reference"},
      {"entity without ';'", "<vorn>&amp </vorn>",
       "line 1, column 7: '&' that starts no reference"},
      {"undefined entity", "<vorn><a>\r\n\r\nx&s;</a></vorn>",
       "line 3, column 2: undefined entity '&s;'"},
      {"entity declared only as a parameter entity",
       "<!DOCTYPE vorn [<!ENTITY % s ';'>]><vorn>&s;</vorn>",
       "line 1, column 42: undefined entity '&s;'"},
      {"entity declared by a parameter entity",
       "<!DOCTYPE vorn [<!ENTITY % p '<!ENTITY s \";\">'>%p;]><vorn>&s;</vorn>",
       "line 1, column 59: the entity '&s;' is declared in the DOCTYPE"},
      {"entity declared in the DOCTYPE", "<!DOCTYPE vorn [<!ENTITY s ';'>]><vorn>&s;</vorn>",
       "line 1, column 40: the entity '&s;' is declared in the DOCTYPE, and such entities are not "
       "expanded"},
      {"malformed character reference", "<vorn>&#x;&#12</vorn>",
       "line 1, column 7: malformed character reference '&#x'"},
      {"hexadecimal reference with 'X'", "<vorn>&#X41;</vorn>",
       "line 1, column 7: malformed character reference '&#'"},
      {"reference to NUL", "<vorn>;&#0;</vorn>",
       "line 1, column 8: the character reference '&#0;' names the character U+0000 (NUL)"},
      {"reference to a control character", "<vorn>&#x1B;</vorn>",
       "line 1, column 7: the character reference '&#x1B;' names the control character U+001B"},
      {"reference to DEL", "<vorn>&#127;</vorn>", "names the control character U+007F"},
      {"reference to a C1 control", "<vorn>&#x85;</vorn>", "names the control character U+0085"},
      {"reference to the last C1 control", "<vorn>&#x9F;</vorn>",
       "names the control character U+009F"},
      {"reference to the first surrogate", "<vorn>&#xD800;</vorn>",
       "'&#xD800;' names the surrogate U+D800"},
      {"reference to the last surrogate", "<vorn>&#57343;</vorn>",
       "'&#57343;' names the surrogate U+DFFF"},
      {"reference to U+FFFE", "<vorn>&#xFFFE;</vorn>", "names the noncharacter U+FFFE"},
      {"reference to U+FFFF", "<vorn>&#xFFFF;</vorn>", "names the noncharacter U+FFFF"},
      {"reference beyond Unicode", "<vorn>&#x110000;</vorn>",
       "'&#x110000;' names a number above U+10FFFF"},
      // Read into 32 bits without care, these would wrap round to 'A'.
      {"hexadecimal reference beyond 32 bits", "<vorn>&#x100000041;</vorn>",
       "names a number above U+10FFFF"},
      {"decimal reference beyond 32 bits", "<vorn>&#4294967361;</vorn>",
       "names a number above U+10FFFF"},
      {"reference of twenty digits", "<vorn>&#99999999999999999999;</vorn>",
       "names a number above U+10FFFF"},
      {"reference in an attribute", "<vorn a='&#1;'/>",
       "line 1, column 10: the character reference '&#1;' names the control character U+0001"},
      // What follows a reference is checked as closely as what precedes it.
      {"control character after a reference", "<vorn>&amp;\x01</vorn>",
       "line 1, column 12: the control character U+0001"},
      {"invalid UTF-8 after a reference", "<vorn>&#65;\xFF</vorn>",
       "line 1, column 12: the byte 0xFF, which is not UTF-8"},
      {"invalid UTF-8 inside an entity's name", "<vorn>&amp\xE9;</vorn>",
       "line 1, column 7: '&' that starts no reference"},
      {"reference without ';' before another character", "<vorn>&#65x;</vorn>",
       "line 1, column 7: malformed character reference '&#65'"},
      {"control character written", "<vorn>\n<a>x\x01</a></vorn>",
       "line 2, column 5: the control character U+0001"},
      {"C1 control character written", "<vorn>\xC2\x9B</vorn>", "the control character U+009B"},
      {"last C1 control character written", "<vorn>\xC2\x9F</vorn>",
       "line 1, column 7: the control character U+009F"},
      {"control character in CDATA", "<vorn><![CDATA[\x7F]]></vorn>",
       "line 1, column 16: the control character U+007F"},
      {"control character in an attribute", "<vorn a='\x1B'/>",
       "line 1, column 10: the control character U+001B"},
      {"control character in a comment", "<vorn><!-- \x07 --></vorn>",
       "line 1, column 12: the control character U+0007"},
      {"noncharacter written", "<vorn>\xEF\xBF\xBF</vorn>",
       "line 1, column 7: the noncharacter U+FFFF"},
      {"invalid UTF-8 in a value", "<vorn><eam><dn_separator>\xFF</dn_separator></eam></vorn>",
       "line 1, column 26: the byte 0xFF, which is not UTF-8 here"},
      {"overlong UTF-8", "<vorn>\xC0\xAF</vorn>", "line 1, column 7: the byte 0xC0"},
      {"overlong UTF-8 in three bytes", "<vorn>\xE0\x80\xAF</vorn>",
       "line 1, column 7: the byte 0xE0"},
      {"overlong UTF-8 in four bytes", "<vorn>\xF0\x80\x80\xAF</vorn>",
       "line 1, column 7: the byte 0xF0"},
      {"UTF-8 of a surrogate", "<vorn>\xED\xA0\x80</vorn>", "line 1, column 7: the byte 0xED"},
      {"UTF-8 beyond U+10FFFF", "<vorn>\xF4\x90\x80\x80</vorn>", "line 1, column 7: the byte 0xF4"},
      {"UTF-8 cut short", "<vorn>\xE4\xB8</vorn>", "line 1, column 7: the byte 0xE4"},
      {"stray continuation byte", "<vorn>a\x80</vorn>", "line 1, column 8: the byte 0x80"},
      {"invalid UTF-8 in a name", "<v\xFFrn/>", "line 1, column 3: the byte 0xFF"},
      // Columns count characters, not bytes.
      {"column after multibyte characters", "<vorn>\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\x01</vorn>",
       "line 1, column 10: the control character U+0001"},
  });
}

// The bytes of `text` in UTF-16 or UTF-32, with the byte order mark.
template <typename Char>
std::string encoded(const std::basic_string<Char>& text, bool bigEndian) {
  std::string bytes;
  // Appends one code unit as sizeof(Char) bytes: two for char16_t, four for char32_t.
  const auto put = [&](std::uint32_t unit) {
    for (std::size_t i = 0; i < sizeof(Char); ++i) {
      // The first byte written is the highest one in big-endian order and the lowest in
      // little-endian. For the unit 0xFEFF in two bytes, big-endian shifts by 8 and then 0 and
      // writes FE FF; little-endian shifts by 0 and then 8 and writes FF FE.
      const std::size_t shift = 8 * (bigEndian ? sizeof(Char) - 1 - i : i);
      bytes += static_cast<char>((unit >> shift) & 0xFF);
    }
  };
  // The mark goes through the same function as the text, so its bytes show the order of all that
  // follows. Callers that need text without a mark cut off the first two bytes of the UTF-16
  // result.
  put(0xFEFF);
  // The units are written as they are: in a char16_t literal the compiler has already made a
  // surrogate pair of each character above U+FFFF.
  for (const Char unit : text) put(static_cast<std::uint32_t>(unit));
  return bytes;
}

TEST_F(SettingTest, DocumentsInEveryEncodingTheyMayUse) {
  // The value is expected in UTF-8 whatever the encoding of the file, so the rows with this text
  // compare with the same nine bytes. The ISO-8859-1 row shows the conversion most plainly: the
  // single byte E9 in the file comes back as C3 A9.
  const std::string value = "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // U+00E9 U+4E2D U+1F600
  const struct {
    const char* what;
    std::string xml;
    std::string value;
  } cases[] = {
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<vorn><a>" + value + "</a></vorn>", value},
      {"UTF-8 with a byte order mark and a declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><vorn><a>" + value + "</a></vorn>",
       value},
      {"UTF-16LE",
       encoded<char16_t>(
           u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><vorn><a>\u00E9\u4E2D\U0001F600</a></vorn>",
           false),
       value},
      {"UTF-16BE", encoded<char16_t>(u"<vorn><a>\u00E9\u4E2D\U0001F600</a></vorn>", true), value},
      // The first and the last pair of surrogates: D800 DC00, DBFF DFFF.
      {"UTF-16 from U+10000 to U+10FFFF",
       encoded<char16_t>(u"<vorn><a>\U00010000\U0010FFFF</a></vorn>", false),
       "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      {"UTF-32LE",
       encoded<char32_t>(
           U"<?xml version='1.0' encoding='UTF-32'?><vorn><a>\u00E9\u4E2D\U0001F600</a></vorn>",
           false),
       value},
      {"UTF-32BE", encoded<char32_t>(U"<vorn><a>\u00E9\u4E2D\U0001F600</a></vorn>", true), value},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><vorn><a>caf\xE9</a></vorn>",
       "caf\xC3\xA9"},
      {"US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><vorn><a>ascii</a></vorn>", "ascii"},
  };
  for (const auto& c : cases) {
    std::string error;
    // Checked apart from the lookup, because rows with the same expected value follow one another,
    // and after a failed load the lookup would still find the value of the row before.
    EXPECT_TRUE(default_settings::loadFile(dir_.write("settings.xml", c.xml), error))
        << c.what << ": " << error;
    EXPECT_EQ(lookUp("/vorn/a"), std::make_pair(0, c.value)) << c.what;
  }
}

TEST_F(SettingRefusalTest, EncodingsThatAreNotWhatTheFileHolds) {
  // The lone surrogate is the bytes 00 D8, the unit 0xD800 in little-endian order, followed by '<'
  // instead of a second half. The tail is encoded separately, and substr(2) drops its byte order
  // mark, which would otherwise stand in the middle of the document. The UTF-32 unit 00 00 11 00
  // is 0x110000, one more than the last code point. These byte strings are built with an explicit
  // length because they contain NULs.
  expectRefused({
      {"byte order mark against the declaration",
       encoded<char16_t>(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><vorn/>", false),
       "line 1, column 31: the declaration names the encoding 'UTF-8', but the byte order mark "
       "says UTF-16"},
      {"UTF-8 byte order mark against the declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><vorn/>",
       "line 1, column 31: the declaration names the encoding 'ISO-8859-1', but the byte order "
       "mark says UTF-8"},
      {"UTF-16 surrogate without its pair",
       encoded<char16_t>(u"<vorn>\n<a>x", false) + std::string("\x00\xD8", 2) +
           encoded<char16_t>(u"</a></vorn>", false).substr(2),
       "line 2, column 5: a UTF-16 surrogate without its pair"},
      {"UTF-16 cut in a character", encoded<char16_t>(u"<vorn/>", true) + std::string(1, '\0'),
       "line 1, column 8: the file ends inside a UTF-16 character"},
      {"UTF-32 beyond Unicode",
       encoded<char32_t>(U"<vorn>", false) + std::string("\x00\x00\x11\x00", 4),
       "line 1, column 7: a UTF-32 unit that is no character"},
      {"UTF-16 without a byte order mark", encoded<char16_t>(u"<vorn/>", false).substr(2),
       "line 1, column 1: UTF-16 or UTF-32 without a byte order mark"},
      {"UTF-16 declared without a byte order mark",
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><vorn/>",
       "line 1, column 31: the declaration names the encoding 'UTF-16', but the file has no byte "
       "order mark"},
      {"encoding not supported",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><vorn>\x80</vorn>",
       "line 1, column 31: the encoding 'windows-1252' is not supported"},
      {"US-ASCII declared, another byte found",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<vorn>caf\xE9</vorn>",
       "line 2, column 10: the byte 0xE9 in a file declared US-ASCII"},
      {"ISO-8859-1 holding a C1 control",
       "<?xml version=\"1.0\" encoding=\"latin1\"?><vorn>\x85</vorn>",
       "line 1, column 46: the control character U+0085"},
  });
}

// A key names one element: a file that gives one twice, or that has a second
// section of a name, is refused rather than read in part.
TEST_F(SettingRefusalTest, SiblingsOfOneName) {
  // Among repeats, the first one in the text is told: in the third case the second 'y' at column
  // 15 comes before the second 'z'. Between the two kinds of fault the order of the text does not
  // decide: in the last case the element 'b' inside a value is at column 12, yet the message is
  // about the second 'c' at column 24.
  expectRefused({
      {"second section",
       "<vorn><eam><dn_separator>:</dn_separator></eam>\n<eam><dn_localne>OS=2</dn_localne></eam>"
       "</vorn>",
       "line 2, column 2: a second element 'eam' in 'vorn' (the first is at line 1, column 8): a "
       "key names one element"},
      {"key given twice",
       "<vorn><eam>\n<dn_localne>OS=2</dn_localne>\n<dn_localne>OS=3</dn_localne></eam></vorn>",
       "line 3, column 2: a second element 'dn_localne' in 'eam' (the first is at line 2, column "
       "2)"},
      {"the first repeat in the text is named", "<vorn><x><y/><y/></x><z/><z/></vorn>",
       "line 1, column 15: a second element 'y' in 'x' (the first is at line 1, column 11)"},
      {"empty elements count too", "<vorn><a>1</a><b/><a/></vorn>",
       "line 1, column 20: a second element 'a' in 'vorn'"},
      // Both faults are found in one walk of the tree; the repeat is told.
      {"a repeat after an element in a value", "<vorn><a>x<b/></a><c/><c/></vorn>",
       "line 1, column 24: a second element 'c' in 'vorn' (the first is at line 1, column 20)"},
  });
}

// A value is text: an element inside one is refused rather than dropped from
// it, and a section holds nothing but white space between its elements.
TEST_F(SettingRefusalTest, ElementsInsideAValue) {
  expectRefused({
      {"element inside a value", "<vorn><eam><dn_separator>;<x>q</x>|</dn_separator></eam></vorn>",
       "line 1, column 28: an element 'x' in the value of 'dn_separator': a value is text and "
       "holds no elements"},
      {"text among a section's elements", "<vorn>\n <eam>\n  <a>1</a>\n  x</eam></vorn>",
       "line 3, column 4: an element 'a' in the value of 'eam'"},
      {"CDATA beside an element", "<vorn><a><![CDATA[ ]]><b/></a></vorn>",
       "line 1, column 24: an element 'b' in the value of 'a'"},
      {"empty CDATA beside an element", "<vorn><a><![CDATA[]]><b/></a></vorn>",
       "line 1, column 23: an element 'b' in the value of 'a'"},
      {"a reference beside an element", "<vorn><a>&#32;<b/></a></vorn>",
       "line 1, column 16: an element 'b' in the value of 'a'"},
      {"the first in the text is named", "<vorn><a>x<b>y<c/></b><d/></a></vorn>",
       "line 1, column 12: an element 'b' in the value of 'a'"},
  });
}

TEST_F(SettingTest, LoadTextNamesItsOriginAndLaterLoadsReplaceEverything) {
  std::string error;
  // Text has no file name, so the message must carry the name passed as the second argument for
  // its source to be known.
  EXPECT_FALSE(default_settings::loadText("<vorn><a>", "built-in defaults", error));
  EXPECT_NE(error.find("built-in defaults"), std::string::npos) << error;
  EXPECT_NE(error.find("line 1, column "), std::string::npos) << error;

  ASSERT_TRUE(default_settings::loadText("<vorn><a>1</a></vorn>", "first", error)) << error;
  // The second document has no 'a'. Were loads merged, /vorn/a would still give "1"; kKeyNotFound
  // shows that the first document is gone altogether.
  ASSERT_TRUE(default_settings::loadText("<vorn><b>2</b></vorn>", "second", error)) << error;
  EXPECT_EQ(lookUp("/vorn/a"),
            std::make_pair(default_settings::kKeyNotFound, std::string(kUntouched)));
  EXPECT_EQ(lookUp("/vorn/b"), std::make_pair(0, std::string("2")));

  default_settings::unload();
  // After unload the code is the one for no document at all, as before the first load, and not the
  // one for a key missing from a document.
  EXPECT_EQ(lookUp("/vorn/b").first, default_settings::kNothingLoaded);
}

TEST_F(SettingTest, ExternalEntitiesAreNeverLoaded) {
  const std::string secret = dir_.write("secret.txt", "do not read");
  std::string error;
  // The test does not fix whether such a document is refused. Either outcome passes, provided that
  // a document that loads has the key and its value does not contain the text of the file the
  // entity points to.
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
  // Both documents have both keys, so at each moment of a reload a lookup should succeed with the
  // old value or the new one. A failure code would mean that a reader saw a state between the two.
  const std::string documents[] = {"<vorn><eam><a>1</a><b>1</b></eam></vorn>",
                                   "<vorn><eam><a>2</a><b>2</b></eam></vorn>"};
  std::string error;
  // Loaded before a reader starts, as a reader that found nothing loaded would count as an error.
  // An ASSERT may still leave the test here, since no thread is running yet.
  ASSERT_TRUE(default_settings::loadText(documents[0], "first", error)) << error;

  std::atomic<bool> done{false};
  // The readers only count what goes wrong; the count is compared once, after they have ended.
  std::atomic<int> inconsistent{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    // Each reader uses the flag and the counter of this function by reference, so the function
    // must not end before the threads are joined.
    readers.emplace_back([&] {
      while (!done.load()) {
        // New strings in each round, so that a value left from the round before cannot pass for
        // the result of this lookup.
        std::string a, b;
        // The values of a and b are not compared with each other: they come from two calls, and a
        // reload between them may rightly give "1" for one and "2" for the other. Consistency is
        // asked of each lookup, not of a pair of them.
        if (Setting::instance()->getParamValue("/vorn/eam/a", a) != 0 || (a != "1" && a != "2")) {
          ++inconsistent;
        }
        if (Setting::instance()->getParamValue("/vorn/eam/b", b) != 0) ++inconsistent;
      }
    });
  }
  for (int i = 0; i < 500; ++i) {
    std::string reloadError;
    // EXPECT and not ASSERT: leaving the function here would destroy threads that are still
    // joinable, which ends the program through std::terminate.
    EXPECT_TRUE(default_settings::loadText(documents[i % 2], "reload", reloadError));
  }
  // Must come before the joins, as the readers loop until they see it and join would otherwise
  // wait for ever.
  done = true;
  for (std::thread& reader : readers) reader.join();
  // Read after the joins, when no reader can add to it any more.
  EXPECT_EQ(inconsistent.load(), 0);
}

}  // namespace
