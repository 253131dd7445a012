// Fuzzes the default settings service: loading arbitrary XML, then looking
// keys up in it.
//
// Input: the XML, optionally followed by four NUL bytes and keys, each after
// a NUL byte ("<a><b>x</b></a>\0\0\0\0/a/b\0/a"). Four NULs are no document
// in any encoding that may be loaded, so the XML itself may hold single NULs
// and be UTF-16 or UTF-32. Besides those keys, the lookups ask for the two
// keys the converter reads and for the paths that the input's own tags spell
// ("/a", "/a/b", ...), which in a well-formed UTF-8 document name real
// elements.
//
// For every input:
//   - after a successful load each lookup answers 0 or kKeyNotFound, one that
//     finds nothing leaves the value exactly as it was, and a value found is
//     UTF-8 without control characters (tab, line feed and carriage return
//     excepted) or the noncharacters U+FFFE and U+FFFF;
//   - a failed load names the origin in its error, places malformed XML at a
//     line and column inside the text, and keeps the settings loaded before;
//   - after unload() every lookup answers kNothingLoaded and writes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DefaultSettings.h"
#include "FuzzTarget.h"
#include "Setting.h"

namespace {

namespace settings = vORNSetting::default_settings;

constexpr char kOrigin[] = "fuzz input";
// Loaded before each input, to tell whether a failed load kept it.
constexpr char kEarlierSettings[] = "<vorn><eam><dn_separator>;</dn_separator></eam></vorn>";
constexpr char kUntouched[] = "\x01untouched";
// Bounds the lookups of a large input; the first tags are the ones that vary.
constexpr std::size_t kMaxTagPaths = 64;

void require(bool holds, const char* what) {
  if (holds) return;
  (void)std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

int lookUp(const std::string& key, std::string& value) {
  value = kUntouched;
  return vORNSetting::Setting::instance()->getParamValue(key, value);
}

bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// The element paths that the tags of `xml` spell, read naively: an opening
// tag goes one level down, a closing or self-closing one comes back up.
// Close enough for well-formed input, and harmless for the rest.
std::vector<std::string> tagPaths(std::string_view xml) {
  std::vector<std::string> paths;
  std::vector<std::size_t> depths;  // length of the path before each open tag
  std::string path;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos && paths.size() < kMaxTagPaths;
       at = xml.find('<', at + 1)) {
    if (at + 1 >= xml.size() || xml[at + 1] == '!' || xml[at + 1] == '?') continue;
    if (xml[at + 1] == '/') {
      if (!depths.empty()) {
        path.resize(depths.back());
        depths.pop_back();
      }
      continue;
    }
    std::size_t end = at + 1;
    while (end < xml.size() && !isNameEnd(xml[end])) ++end;
    depths.push_back(path.size());
    path += '/';
    path.append(xml.substr(at + 1, end - at - 1));
    paths.push_back(path);
    const std::size_t close = xml.find('>', end);
    if (close != std::string_view::npos && xml[close - 1] == '/') {
      path.resize(depths.back());
      depths.pop_back();
    }
  }
  return paths;
}

std::vector<std::string> keysOf(std::string_view xml, std::string_view extraKeys) {
  std::vector<std::string> keys = {"/vorn/eam/dn_separator", "/vorn/eam/dn_localne"};
  for (std::string& path : tagPaths(xml)) keys.push_back(std::move(path));
  while (!extraKeys.empty()) {
    extraKeys.remove_prefix(1);  // the NUL before each key
    const std::size_t end = extraKeys.find('\0');
    keys.emplace_back(extraKeys.substr(0, end));
    extraKeys.remove_prefix(end == std::string_view::npos ? extraKeys.size() : end);
  }
  return keys;
}

// Read byte by byte, independently of the service's own decoder.
bool isCleanValue(std::string_view value) {
  for (std::size_t at = 0; at < value.size();) {
    const auto lead = static_cast<unsigned char>(value[at]);
    std::size_t length = 1;
    std::uint32_t c = lead;
    if (lead >= 0xF0) {
      length = 4, c = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = 3, c = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      length = 2, c = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      return false;
    }
    if (lead >= 0xF8 || value.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(value[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F)) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    at += length;
  }
  return true;
}

// "settings 'fuzz input', line L, column C: reason": the place must lie in
// the text.
void checkParseError(const std::string& error, std::string_view xml) {
  const std::string subject = std::string("settings '") + kOrigin + "'";
  require(error.compare(0, subject.size(), subject) == 0, "the error names the origin");
  if (error == subject + ": out of memory") return;
  unsigned long line = 0;
  unsigned long column = 0;
  require(
      std::sscanf(error.c_str() + subject.size(), ", line %lu, column %lu: ", &line, &column) == 2,
      "a parse error gives a line and a column");
  std::size_t lines = 1;
  for (const char c : xml) lines += c == '\n';
  require(line >= 1 && line <= lines, "the error's line is in the text");
  require(column >= 1 && column <= xml.size() + 1, "the error's column is in the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t xmlEnd = std::min(input.find(std::string_view("\0\0\0\0", 4)), input.size());
  const std::string xml(input.substr(0, xmlEnd));
  const std::vector<std::string> keys =
      keysOf(xml, input.substr(std::min(xmlEnd + 3, input.size())));

  std::string error;
  require(settings::loadText(kEarlierSettings, "earlier", error), "the earlier settings load");

  std::string value;
  if (settings::loadText(xml, kOrigin, error)) {
    for (const std::string& key : keys) {
      const int code = lookUp(key, value);
      require(code == 0 || code == settings::kKeyNotFound, "a lookup finds the key or not");
      if (code != 0) require(value == kUntouched, "a key not found leaves the value as it was");
      if (code == 0) require(isCleanValue(value), "a value found is clean UTF-8");
    }
  } else {
    checkParseError(error, xml);
    require(lookUp("/vorn/eam/dn_separator", value) == 0 && value == ";",
            "a failed load keeps the settings loaded before");
  }

  settings::unload();
  for (const std::string& key : keys) {
    require(lookUp(key, value) == settings::kNothingLoaded && value == kUntouched,
            "after unload() nothing is found and nothing written");
  }
  return 0;
}
