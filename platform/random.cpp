/*
 * A linear congruential generator with a 24-bit seed, which each draw advances and scales to a
 * number from 0 up to but not including 1.
 */
#include "platform/random.hpp"

#include <bit>

namespace marevol {

float RandomGenerator::nextRandom() {
  constexpr std::uint64_t kMultiplier = 16598013;
  constexpr std::uint64_t kIncrement = 12820163;
  seed_ = static_cast<std::uint32_t>((seed_ * kMultiplier + kIncrement) & 0xFFFFFFu);
  // A 24-bit value over 2^24 is exact in single precision.
  return static_cast<float>(seed_) / 16777216.0f;
}

void RandomGenerator::reseedRandom(double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  auto low = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu);
  auto high = static_cast<std::uint32_t>((bits >> 48) & 0xFFFFu);
  // The old low byte survives: 1.0 gives 0x3FF000 plus that byte.
  seed_ = ((low ^ high) << 8) | (seed_ & 0xFFu);
}

}  // namespace marevol
