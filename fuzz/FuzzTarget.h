#ifndef PRIDC_FUZZ_FUZZ_TARGET_H_
#define PRIDC_FUZZ_FUZZ_TARGET_H_

// The function libFuzzer calls with each input, which every fuzzer defines.
// libFuzzer brings no header that declares it. Returns 0: an input that
// breaks an invariant aborts instead.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#endif  // PRIDC_FUZZ_FUZZ_TARGET_H_
