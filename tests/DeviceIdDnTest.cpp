// The writer of a device ID's DN against the class, which writes the same
// DN with ACE_OS::snprintf and the table's formats.

#include "DeviceIdDn.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConverterFixture.h"

namespace {

using DeviceIdDnTest = ConverterTest;

// The IDs either side of every range's bounds, and of the signed and
// unsigned extremes.
std::vector<std::uint32_t> rangeEdges() {
  std::vector<std::uint32_t> ids = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
  for (const shared::DeviceIdRange& range : shared::kDeviceIdRanges) {
    for (const std::uint32_t edge : {range.first, range.last}) {
      ids.insert(ids.end(), {edge - 1, edge, edge + 1});
    }
  }
  return ids;
}

TEST_F(DeviceIdDnTest, WritesTheClassesBytesAtEveryRangeEdgeAndAcrossTheWholeSpace) {
  auto& converter = converterWithSeparator(",");
  std::string expected;
  std::size_t mismatches = 0;
  const auto check = [&](std::uint32_t id) {
    converter.AdpDevID2FDN(id, expected);
    shared::DeviceIdDn dn;
    const std::string written(dn, shared::writeDeviceIdDn(id, dn));
    if (written != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "ID " << id << ": the writer gives \"" << written << "\", the class \""
                    << expected << '"';
    }
  };
  for (const std::uint32_t id : rangeEdges()) check(id);

  // Smaller than the smallest range of more than one ID, and starting on
  // the range of ID 1 alone, so that the sweep lands in every range.
  constexpr std::uint32_t kStep = 4093;
  std::vector<int> hits(std::size(shared::kDeviceIdRanges) + 1, 0);
  for (std::uint64_t id = 1; id <= 0xFFFFFFFF; id += kStep) {
    const auto devId = static_cast<std::uint32_t>(id);
    check(devId);
    const shared::DeviceIdRange* range = &shared::deviceIdRange(devId);
    std::size_t index = 0;
    while (index < std::size(shared::kDeviceIdRanges) && range != &shared::kDeviceIdRanges[index])
      ++index;
    hits[index] += 1;
  }
  EXPECT_EQ(mismatches, 0u);
  // The last is the IDs that no range holds.
  for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_GT(hits[i], 0) << "range " << i;
}

}  // namespace
