// The wind of the coming frames under a given wind history.
//
// A wind history is the clock readings the frames take: the headless virtual
// clock, started at a time of day and advanced by one tick per frame. The game
// reseeds its random numbers from the clock in every frame and draws the wind's
// turns and strength changes from them, so the readings (with the wind and the
// random generator as they stand before the frame) decide the wind of every
// frame, whatever the boat does. The forecast runs a copy of the game forward
// with no keys, frame by frame, only as far as it is asked.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/backend.hpp"
#include "state/game.hpp"

namespace marevol {

struct Wind {
  float dir = 0, strength = 0;
};

// The virtual clock of a run whose clock started at `start` and has run
// `elapsedNs` since (the headless backend's reading: truncated to hundredths,
// wrapping at midnight).
TimeOfDay clockReading(TimeOfDay start, std::uint64_t elapsedNs);

class WindForecast {
 public:
  // From `game` as it stands before its next frame; its clock started at
  // `start` and has run `elapsedNs`.
  WindForecast(const Game& game, TimeOfDay start, std::uint64_t elapsedNs);
  WindForecast(const WindForecast&) = delete;
  WindForecast& operator=(const WindForecast&) = delete;

  // The wind the sailing step sees in the n-th coming frame (0 = the next one).
  const Wind& at(std::size_t n);

 private:
  // The copy's platform: the same virtual clock, no keys, nothing shown.
  class ClockOnly : public Backend {
   public:
    ClockOnly(TimeOfDay start, std::uint64_t elapsedNs) : start_(start), elapsed_(elapsedNs) {}
    void present(const Screen&) override {}
    void beginFrame(std::uint64_t) override;
    void busyWait(std::uint64_t) override {}
    void deliverKeys(KeySink&) override {}
    TimeOfDay timeOfDay() override { return clockReading(start_, elapsed_); }
    bool waitTicks(std::int64_t, WaitKind, KeySink&) override { return false; }
    void playTone(int, double) override {}
    void bell() override {}

   private:
    TimeOfDay start_;
    std::uint64_t elapsed_;
  };

  ClockOnly backend_;
  Service svc_;
  Game copy_;
  std::vector<Wind> winds_;
};

}  // namespace marevol
