#ifndef PRIDC_SRC_C_BYTE_COUNT_H_
#define PRIDC_SRC_C_BYTE_COUNT_H_

// How often a byte occurs in a text, many bytes at a time: the batches
// count their delimiters before they read a DN.

#include <cstddef>
#include <string_view>

namespace pridc_c {

// The number of bytes `byte` in `text`.
[[nodiscard]] inline std::size_t countOf(char byte, std::string_view text) noexcept {
  // In blocks of a fixed length, each tallied in one byte that its length
  // cannot overflow: GCC and Clang turn a loop of that shape into vector
  // compares at -O2, where std::count stays a byte at a time.
  constexpr std::size_t kBlock = 128;
  static_assert(kBlock <= 255, "a block's tally fits in a byte");
  const char* at = text.data();
  std::size_t left = text.size();
  std::size_t total = 0;
  for (; left >= kBlock; at += kBlock, left -= kBlock) {
    unsigned char tally = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      tally = static_cast<unsigned char>(tally + (at[i] == byte ? 1 : 0));
    }
    total += tally;
  }
  for (std::size_t i = 0; i < left; ++i) total += at[i] == byte ? 1 : 0;
  return total;
}

}  // namespace pridc_c

#endif  // PRIDC_SRC_C_BYTE_COUNT_H_
