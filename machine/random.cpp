#include "machine/random.hpp"

#include <cstring>

namespace marevol {

float RandomGenerator::nextRandom() {
  constexpr std::uint64_t kMultiplier = 16598013;
  constexpr std::uint64_t kIncrement = 12820163;
  seed_ = static_cast<std::uint32_t>((seed_ * kMultiplier + kIncrement) & 0xFFFFFFu);
  // A 24-bit value over 2^24 is exact in single precision.
  return static_cast<float>(seed_) / 16777216.0f;
}

void RandomGenerator::reseedRandom(double value) {
  // The bits of the double (a copy: not every C++ library has std::bit_cast).
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  auto low = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu);
  auto high = static_cast<std::uint32_t>((bits >> 48) & 0xFFFFu);
  seed_ = ((low ^ high) << 8) | (seed_ & 0xFFu);
}

}  // namespace marevol
