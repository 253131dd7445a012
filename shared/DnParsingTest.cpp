// Reading a DN's device ID as the class and ridconv's batches both do. The
// class's own tests read DNs through its members at its separator; these
// give the routine separators of their own.

#include "DnParsing.h"

#include <cstdint>
#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

namespace {

struct DnCase {
  std::string_view dn;
  std::string_view separator;
  std::int64_t id;
};
std::ostream& operator<<(std::ostream& out, const DnCase& c) {
  return out << '"' << c.dn << "\" at \"" << c.separator << '"';
}

class DeviceIdOfDnTest : public ::testing::TestWithParam<DnCase> {};

TEST_P(DeviceIdOfDnTest, ReadsTheFirstComponentsNumber) {
  const DnCase& c = GetParam();
  EXPECT_EQ(shared::dn::deviceIdOfDn(c.dn, c.separator), c.id);
}

constexpr std::int64_t kNone = shared::dn::kNoDeviceIdNumber;

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceIdOfDnTest,
    ::testing::Values(DnCase{"NE=42,SH=1", ",", 42}, DnCase{",,NE=7", ",", 7},
                      DnCase{"A,NE=4::X=1", "::", 4}, DnCase{"X::NE=8", "::", kNone},
                      DnCase{":NE=9", "::", 9}, DnCase{"NE:=9::X=1", "::", 9},
                      DnCase{"NE=42", "", kNone}, DnCase{"", ",", kNone}, DnCase{"NE", ",", kNone},
                      DnCase{"NE=", ",", 0}, DnCase{"NE= \t-1x", ",", 4294967295},
                      DnCase{"NE=-2147483648", ",", 2147483648},
                      DnCase{"NE=-2147483649", ",", kNone},
                      DnCase{"NE=4294967295", ",", 4294967295}, DnCase{"NE=4294967296", ",", kNone},
                      DnCase{"NE=000000000000000000042", ",", 42},
                      // Separators that a number could take for its own:
                      // the number ends where its component does.
                      DnCase{"NE= 42", " ", 0}, DnCase{"NE=142", "4", 1}, DnCase{"NE=-5", "-", 0},
                      DnCase{"NE=+5", "+", 0}, DnCase{"NE=\t5", "\t", 0}, DnCase{"=3", ",", 3},
                      DnCase{",,,", ",", kNone}, DnCase{"NE,X=1", ",", kNone}));

}  // namespace
