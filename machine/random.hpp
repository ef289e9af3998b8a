// The game's random generator: a 24-bit linear congruential seed.
#pragma once

#include <cstdint>

namespace marevol {

class RandomGenerator {
 public:
  static constexpr std::uint32_t kStartSeed = 327680;

  // seed := (seed * 16598013 + 12820163) mod 2^24; returns seed / 2^24.
  float nextRandom();
  // Bits 8..23 of the seed become the exclusive or of the two upper 16-bit words
  // of the value as a double; bits 0..7 keep their value.
  void reseedRandom(double value);
  std::uint32_t seed() const { return seed_; }
  void setSeed(std::uint32_t s) { seed_ = s & 0xFFFFFFu; }

 private:
  std::uint32_t seed_ = kStartSeed;
};

}  // namespace marevol
