// libFuzzer entry point of the options target (body in fuzz/targets).
#include <cstddef>
#include <cstdint>

#include "fuzz/targets/fuzz_targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return marevol::fuzz::fuzzOptions(data, size);
}
