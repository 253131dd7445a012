#include "Inputs.h"

#include <cstdint>
#include <map>
#include <random>
#include <string_view>

#include "ProductResourceIDConvert.h"

namespace inputs {
namespace {

constexpr std::size_t kDeviceIds = 1024;
constexpr std::size_t kDns = 64;

// A fixed seed: every run measures the same inputs.
std::mt19937& generator() {
  static std::mt19937 engine(20240601u);
  return engine;
}

unsigned int uniform(std::uint32_t first, std::uint32_t last) {
  return std::uniform_int_distribution<std::uint32_t>(first, last)(generator());
}

unsigned int variedDeviceId() {
  switch (uniform(0, 6)) {
    case 0:
      return uniform(0x3E0000, 0x3F7FFF);  // ONE
    case 1:
      return uniform(0xA00000, 0xA0FFFF);  // EMS
    case 2:
      return uniform(0xA10000, 0xAFFFFF);  // ONE
    case 3:
      return uniform(0x3F8000, 0x3F8FFF);  // OS
    case 4:
      return 1;  // OS=1
    case 5:
      return uniform(0, 9999);  // short NE numbers
    default:
      return uniform(0, 0xFFFFFFFF);  // any NE, half of them negative as text
  }
}

// The device-ID DN as the converter writes it, so the DN inputs carry every
// keyword and number length the converter produces.
std::string deviceIdDn(unsigned int devId) {
  std::string dn;
  vORNsac::ProductResourceIDConvert::instance()->AdpDevID2FDN(devId, dn);
  return dn;
}

std::vector<Dn> makeDns(int components) {
  constexpr std::string_view kKeywords[] = {"SH", "SL", "PN", "PT", "VC"};
  std::vector<Dn> dns;
  for (std::size_t n = 0; n < kDns; ++n) {
    std::string text = deviceIdDn(variedDeviceId());
    const std::size_t numberOffset = text.find('=') + 1;
    for (int c = 1; c < components; ++c) {
      text += ',';
      text += kKeywords[static_cast<std::size_t>(c) % std::size(kKeywords)];
      text += '=';
      text += std::to_string(uniform(0, 999));
    }
    dns.push_back(Dn{std::move(text), numberOffset});
  }
  return dns;
}

}  // namespace

const std::vector<unsigned int>& variedDeviceIds() {
  static const std::vector<unsigned int> ids = [] {
    std::vector<unsigned int> out;
    for (std::size_t n = 0; n < kDeviceIds; ++n) out.push_back(variedDeviceId());
    return out;
  }();
  return ids;
}

const std::vector<Dn>& dnsOf(int components) {
  // Not safe for a first lookup on several threads at once: the registration
  // builds every set before any benchmark runs.
  static std::map<int, std::vector<Dn>> sets;
  auto found = sets.find(components);
  if (found == sets.end()) found = sets.emplace(components, makeDns(components)).first;
  return found->second;
}

}  // namespace inputs
