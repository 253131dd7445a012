// Fuzzes the text-in functions of the C surface, and the batch forms, with
// lengths that stop short of the bytes, NUL bytes and any delimiter.
//
// Input: a delimiter byte; a byte whose two low bits make the batch's count
// lie (0: the true count, 1: one more, 2: one less, 3: two more) and whose six high
// bits are the size of the output buffers (0 to 62, and 63 for one large
// enough for any result); a byte that is the
// number of bytes after the text's length that belong to no text (0 to 255,
// at most all of them); then the bytes. The seeds are plain text:
// "\n\xfc\x00NE=1\nNE=2" is the two DNs NE=1 and NE=2 with '\n' between
// them, the true count, buffers large enough.
//
// For every input:
//   - every status is one of the surface's codes;
//   - a DN converts the same from its own bytes (an allocation of exactly
//     its length, so that a read past it is a sanitizer report) as with
//     other bytes after it; PRIDC_E_CONVERSION gives device ID 0, and the
//     resource DN and FDN forms agree;
//   - text out is the snprintf rules: PRIDC_OK with the text and a NUL, or
//     PRIDC_E_BUFFER with the length needed and the empty string, never a
//     byte written past the size;
//   - a batch with the true count gives each DN's ID and status as its
//     single form does, first_failed the first failure; a count that lies
//     is PRIDC_E_ARGUMENT, with nothing written, not even first_failed;
//   - the DNs of device IDs, joined, are the single forms' DNs joined.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTarget.h"
#include "ProductResourceIDConvertC.h"

namespace {

constexpr char kCanary = '\x5a';
constexpr std::uint32_t kUntouched = 0xDEADBEEFu;
constexpr int kUntouchedStatus = 12345;

void require(bool holds, const char* what) {
  if (holds) return;
  (void)std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool isStatus(int status) { return status <= PRIDC_OK && status >= PRIDC_E_INTERNAL; }

// `text` in a heap block of exactly its size.
std::unique_ptr<char[]> exactCopy(std::string_view text) {
  std::unique_ptr<char[]> copy(new char[std::max<std::size_t>(text.size(), 1)]);
  if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
  return copy;
}

struct DevIdResult {
  int status;
  std::uint32_t id;
};

// A DN's device ID, checked as the surface promises it, from `dn`'s own bytes
// and from `dn` with `after` behind it.
DevIdResult checkDnToDevId(std::string_view dn, std::string_view after) {
  const std::unique_ptr<char[]> own = exactCopy(dn);
  const std::string longer = std::string(dn) + std::string(after);
  DevIdResult fdn{0, kUntouched};
  fdn.status = pridc_fdn_to_devid(own.get(), dn.size(), &fdn.id);
  require(fdn.status == PRIDC_OK || fdn.status == PRIDC_E_CONVERSION,
          "a DN converts or fails to convert");
  if (fdn.status != PRIDC_OK) require(fdn.id == 0, "a failed conversion gives device ID 0");

  DevIdResult resdn{0, kUntouched};
  resdn.status = pridc_resdn_to_devid(longer.data(), dn.size(), &resdn.id);
  require(resdn.status == fdn.status && resdn.id == fdn.id,
          "the resource DN form agrees, whatever follows the length");
  return fdn;
}

// Text out into a buffer of `size` bytes followed by canaries.
struct TextOut {
  std::vector<char> bytes;
  std::size_t size;
  std::size_t length = kUntouched;

  explicit TextOut(std::size_t bufferSize) : bytes(bufferSize + 8, kCanary), size(bufferSize) {}
  char* buffer() { return size == 0 ? nullptr : bytes.data(); }

  // `status` wrote `expected` by the rules of text out.
  void check(int status, std::string_view expected) const {
    require(isStatus(status), "a status is one of the codes");
    require(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(size), bytes.end(),
                        [](char c) { return c == kCanary; }),
            "nothing is written past the size");
    require(length == expected.size(), "the length is the text's");
    if (expected.size() < size) {
      require(status == PRIDC_OK, "text that fits is written");
      require(std::string_view(bytes.data(), expected.size()) == expected && bytes[length] == '\0',
              "the text and its NUL");
    } else {
      require(status == PRIDC_E_BUFFER, "text that does not fit is PRIDC_E_BUFFER");
      require(size == 0 || bytes[0] == '\0', "and leaves the empty string");
    }
  }
};

void checkDnToDn(std::string_view dn, std::string_view after, std::size_t size) {
  const std::string longer = std::string(dn) + std::string(after);
  TextOut fdn(size);
  fdn.check(pridc_resdn_to_fdn(longer.data(), dn.size(), fdn.buffer(), size, &fdn.length), dn);
  const std::unique_ptr<char[]> own = exactCopy(dn);
  TextOut resdn(size);
  resdn.check(pridc_fdn_to_resdn(own.get(), dn.size(), resdn.buffer(), size, &resdn.length), dn);
}

std::vector<std::string_view> split(std::string_view text, char delimiter) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t end = text.find(delimiter);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

void checkBatch(std::string_view text, char delimiter, int countLie) {
  const std::vector<std::string_view> dns =
      text.empty() ? std::vector<std::string_view>{} : split(text, delimiter);
  std::size_t count = dns.size();
  if (countLie == 1) count += 1;
  if (countLie == 2 && count > 0) count -= 1;
  if (countLie == 3) count += 2;
  const bool truthful = count == dns.size();
  // An empty text is no DN or one empty DN: the count decides.
  const bool oneEmptyDn = text.empty() && count == 1;

  std::vector<std::uint32_t> ids(count + 1, kUntouched);
  std::vector<int> statuses(count + 1, kUntouchedStatus);
  std::size_t firstFailed = kUntouched;
  const std::unique_ptr<char[]> own = exactCopy(text);
  const int status = pridc_fdns_to_devids(own.get(), text.size(), delimiter, ids.data(),
                                          statuses.data(), count, &firstFailed);
  require(isStatus(status), "a batch's status is one of the codes");
  require(ids[count] == kUntouched && statuses[count] == kUntouchedStatus,
          "nothing is written past the count");
  if (!truthful && !oneEmptyDn) {
    require(status == PRIDC_E_ARGUMENT, "a count that lies is refused");
    require(std::count(ids.begin(), ids.end(), kUntouched) == static_cast<long>(ids.size()),
            "a refused batch writes no ID");
    require(firstFailed == kUntouched, "nor first_failed");
    return;
  }
  std::size_t expectedFirst = count;
  for (std::size_t i = 0; i < count; ++i) {
    const DevIdResult alone = checkDnToDevId(oneEmptyDn ? std::string_view() : dns[i], {});
    require(ids[i] == alone.id && statuses[i] == alone.status,
            "each DN of a batch converts as it does alone");
    if (alone.status != PRIDC_OK && expectedFirst == count) expectedFirst = i;
  }
  require(firstFailed == expectedFirst, "first_failed is the first that failed");
  require(status == (expectedFirst == count ? PRIDC_OK : PRIDC_E_CONVERSION),
          "a batch fails when one of its DNs does");

  std::vector<std::uint32_t> resdnIds(count + 1, kUntouched);
  require(pridc_resdns_to_devids(text.data(), text.size(), delimiter, resdnIds.data(), nullptr,
                                 count, nullptr) == status &&
              std::equal(ids.begin(), ids.end(), resdnIds.begin()),
          "the resource DN batch agrees");
}

void checkDevIdsToDns(const std::uint8_t* data, std::size_t size, char delimiter,
                      std::size_t bufferSize) {
  std::vector<std::uint32_t> ids(size / sizeof(std::uint32_t));
  if (!ids.empty()) std::memcpy(ids.data(), data, ids.size() * sizeof(std::uint32_t));
  std::string joined;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    char dn[PRIDC_DEVID_DN_MAX + 1];
    std::size_t length = 0;
    require(pridc_devid_to_fdn(ids[i], dn, sizeof dn, &length) == PRIDC_OK,
            "a device ID's DN fits in PRIDC_DEVID_DN_MAX");
    if (i > 0) joined += delimiter;
    joined.append(dn, length);
  }
  TextOut fdns(bufferSize);
  fdns.check(pridc_devids_to_fdns(ids.data(), ids.size(), delimiter, fdns.buffer(), bufferSize,
                                  &fdns.length),
             joined);
  TextOut resdns(bufferSize);
  resdns.check(pridc_devids_to_resdns(ids.data(), ids.size(), delimiter, resdns.buffer(),
                                      bufferSize, &resdns.length),
               joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char delimiter = static_cast<char>(data[0]);
  const int countLie = data[1] & 3;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  // Room for the text, or for the DNs of as many device IDs as it has bytes.
  const std::size_t bufferSize =
      (data[1] >> 2) == 63 ? bytes.size() * (PRIDC_DEVID_DN_MAX + 1) + 1 : data[1] >> 2;
  const std::size_t beyond = std::min<std::size_t>(data[2], bytes.size());
  const std::string_view text = bytes.substr(0, bytes.size() - beyond);
  const std::string_view after = bytes.substr(text.size());

  checkDnToDevId(text, after);
  checkDnToDn(text, after, bufferSize);
  checkBatch(text, delimiter, countLie);
  checkDevIdsToDns(data + 3, size - 3, delimiter, bufferSize);
  return 0;
}
