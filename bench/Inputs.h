#ifndef PRIDC_BENCH_INPUTS_H_
#define PRIDC_BENCH_INPUTS_H_

// The inputs the benchmarks cycle through. Each set is varied enough that a
// branch predictor cannot learn it, and each set's size is a power of two so
// that a benchmark picks the next input with a mask.

#include <cstddef>
#include <string>
#include <vector>

namespace inputs {

// Device IDs from every class of the device-ID table, small and large ones,
// and IDs from 2^31 up that are written negative.
[[nodiscard]] const std::vector<unsigned int>& variedDeviceIds();

struct Dn {
  std::string text;          // "NE=42,SH=7,SL=3,..."
  std::size_t numberOffset;  // where the first component's number begins
};

// DNs of `components` components joined with ",", the converter's default
// separator. The first component is the DN of a varied device ID; from 10
// components on the text is longer than a short string's inline buffer, so
// only a reused output string avoids the heap.
[[nodiscard]] const std::vector<Dn>& dnsOf(int components);

// Returns the next index into a set of `size` inputs, size a power of two.
[[nodiscard]] inline std::size_t next(std::size_t& index, std::size_t size) {
  return index++ & (size - 1);
}

}  // namespace inputs

#endif  // PRIDC_BENCH_INPUTS_H_
