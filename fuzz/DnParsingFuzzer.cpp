// Fuzzes reading a device ID out of a DN, under a fuzzed DN separator.
//
// Input: one byte whose two low bits give the separator's length (0 to 3),
// that many separator bytes, then the DN text. The seeds are plain text:
// "1,NE=42" is the separator "," and the DN "NE=42".
//
// For every input:
//   - CvtString2List splits the DN into the non-empty pieces between
//     separators, in order, and nothing else;
//   - AdpResDN2DevID and AdpFDN2DevID return 0 or -1 and agree; on -1 the
//     device ID is 0, on 0 it is the number after the first "=" of the first
//     piece, read by strtoll as the reference;
//   - the DN of a device ID (the one parsed, and one made of the input's
//     first bytes) is KEYWORD=<the ID as signed 32-bit decimal>, and parses
//     back to the ID whenever the separator does not occur in it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <string>

#include "FuzzTarget.h"
#include "PrivateMembers.h"
#include "ProductResourceIDConvert.h"
#include "QuietServices.h"

namespace {

using vORNsac::ProductResourceIDConvert;

// What any failed call leaves in an output that it does not write.
constexpr unsigned int kUntouched = 0xDEADBEEF;

void require(bool holds, const char* what) {
  if (holds) return;
  (void)std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The converter with `separator` as its DN separator, and every trace level
// on, so that its error paths build their records in full. It reads the
// separator once, at its first instance(), so a change means a fresh
// converter.
ProductResourceIDConvert& converterWith(const std::string& separator) {
  static std::optional<std::string> current;
  if (current != separator) {
    quiet_services::enableEveryLevel(true);
    quiet_services::setSeparator(separator);
    ProductResourceIDConvert::destroy();
    current = separator;
  }
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  require(converter != nullptr, "instance() returns the converter");
  require(converter->GetNEDNSeparator() == separator, "the separator is the one configured");
  return *converter;
}

bool startsWithAt(const std::string& text, std::size_t at, const std::string& prefix) {
  return text.compare(at, prefix.size(), prefix) == 0;
}

// The tokens are exactly the text with its separators taken out, left to
// right: every run of whole separators between two tokens, none inside one.
void checkSplit(const std::list<std::string>& tokens, const std::string& text,
                const std::string& separator) {
  if (separator.empty()) {
    require(tokens.empty(), "an empty separator gives no tokens");
    return;
  }
  std::size_t at = 0;
  const auto skipSeparators = [&] {
    while (at < text.size() && startsWithAt(text, at, separator)) at += separator.size();
  };
  for (const std::string& token : tokens) {
    require(!token.empty(), "no token is empty");
    require(token.find(separator) == std::string::npos, "no token holds the separator");
    skipSeparators();
    require(startsWithAt(text, at, token), "the tokens are the text's pieces, in order");
    at += token.size();
    require(at == text.size() || startsWithAt(text, at, separator),
            "a separator or the end follows each token");
  }
  skipSeparators();
  require(at == text.size(), "no piece of the text is left out");
}

// The device ID that the first token names, read independently of the
// library: strtoll, then the range -2147483648 ... 4294967295.
std::optional<std::uint32_t> expectedDeviceId(const std::list<std::string>& tokens) {
  if (tokens.empty()) return std::nullopt;
  const std::string& first = tokens.front();
  const std::size_t equals = first.find('=');
  if (equals == std::string::npos) return std::nullopt;
  // strtoll stops at a NUL byte, as the library stops at any byte that is no
  // digit; it saturates out of range, which is out of range here too.
  const long long value = std::strtoll(first.c_str() + equals + 1, nullptr, 10);
  if (value < INT32_MIN || value > static_cast<long long>(UINT32_MAX)) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Checks both parsing entry points on `dn`; returns the ID when it parses.
std::optional<std::uint32_t> checkParse(ProductResourceIDConvert& converter,
                                        const std::string& separator, const std::string& dn) {
  const std::list<std::string> tokens =
      private_members::split(converter, dn, separator, {"stale", "tokens"});
  checkSplit(tokens, dn, separator);
  const std::optional<std::uint32_t> expected = expectedDeviceId(tokens);

  unsigned int fromResDn = kUntouched;
  const int resDnCode = converter.AdpResDN2DevID(dn, fromResDn);
  unsigned int fromFdn = kUntouched;
  const int fdnCode = converter.AdpFDN2DevID(dn, fromFdn);

  require(resDnCode == 0 || resDnCode == -1, "AdpResDN2DevID returns 0 or -1");
  require(fdnCode == resDnCode && fromFdn == fromResDn, "AdpFDN2DevID agrees with AdpResDN2DevID");
  if (!expected) {
    require(resDnCode == -1, "a DN without a device ID fails");
    require(fromResDn == 0, "a failed parse sets the device ID to 0");
    return std::nullopt;
  }
  require(resDnCode == 0, "a DN with a device ID parses");
  require(fromResDn == *expected, "the device ID is the first token's number");
  return *expected;
}

void checkRoundTrip(ProductResourceIDConvert& converter, const std::string& separator,
                    std::uint32_t devId) {
  std::string fdn = "stale";
  std::string resDn = "stale";
  require(converter.AdpDevID2FDN(devId, fdn) == 0, "AdpDevID2FDN returns 0");
  require(converter.AdpDevID2ResDN(devId, resDn) == 0, "AdpDevID2ResDN returns 0");
  require(fdn == resDn, "the FDN and resource DN of an ID are the same");

  const std::size_t equals = fdn.find('=');
  require(equals != std::string::npos, "the DN of an ID holds '='");
  const std::string keyword = fdn.substr(0, equals);
  require(keyword == "NE" || keyword == "OS" || keyword == "EMS" || keyword == "ONE",
          "the DN of an ID has a known keyword");
  require(fdn.substr(equals + 1) == std::to_string(static_cast<std::int32_t>(devId)),
          "the DN of an ID writes it as signed 32-bit decimal");

  const std::optional<std::uint32_t> parsed = checkParse(converter, separator, fdn);
  if (!separator.empty() && fdn.find(separator) == std::string::npos) {
    require(parsed == devId, "ID -> DN -> ID gives the ID back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t separatorLength = std::min<std::size_t>(data[0] & 3u, size - 1);
  const auto* text = reinterpret_cast<const char*>(data + 1);
  const std::string separator(text, separatorLength);
  const std::string dn(text + separatorLength, size - 1 - separatorLength);

  ProductResourceIDConvert& converter = converterWith(separator);
  if (const std::optional<std::uint32_t> devId = checkParse(converter, separator, dn)) {
    checkRoundTrip(converter, separator, *devId);
  }
  if (dn.size() >= sizeof(std::uint32_t)) {
    std::uint32_t devId = 0;
    std::memcpy(&devId, dn.data(), sizeof devId);
    checkRoundTrip(converter, separator, devId);
  }
  return 0;
}
