/*
 * Predicts the wind by running a private copy of the game ahead on a clock of its own, storing
 * each frame's wind as it goes.
 */
#include "tools/search/wind_forecast.hpp"

#include "platform/headless/headless_backend.hpp"
#include "sim/frame_loop.hpp"

namespace marevol {

namespace {

constexpr std::uint64_t kNsPerHundredth = 10'000'000;
constexpr std::int64_t kHundredthsPerDay = 8'640'000;

}  // namespace

TimeOfDay clockReading(TimeOfDay start, std::uint64_t elapsedNs) {
  std::int64_t startHundredths =
      ((static_cast<std::int64_t>(start.hours) * 60 + start.minutes) * 60 + start.seconds) * 100 + start.hundredths;
  startHundredths %= kHundredthsPerDay;
  if (startHundredths < 0) startHundredths += kHundredthsPerDay;
  // Elapsed time is added in nanoseconds and cut to hundredths only afterwards, so two 55 ms ticks
  // give 11 hundredths, not 10. One such tick after 23:59:59.99 reads 00:00:00.04.
  const std::uint64_t ns = static_cast<std::uint64_t>(startHundredths) * kNsPerHundredth + elapsedNs;
  return TimeOfDay::fromHundredths(
      static_cast<std::int64_t>((ns / kNsPerHundredth) % static_cast<std::uint64_t>(kHundredthsPerDay)));
}

void WindForecast::ClockOnly::beginFrame(std::uint64_t) { elapsed_ += HeadlessBackend::kTickNs; }

WindForecast::WindForecast(const Game& game, TimeOfDay start, std::uint64_t elapsedNs)
    : backend_(start, elapsedNs), svc_(backend_, ""), copy_(svc_) {
  copy_.st = game.st;
  svc_.screen() = game.svc.screen();
  svc_.random() = game.svc.random();
}

// Asking for n = 10 first runs eleven frames; later calls up to 10 run none. The reference may
// dangle once a later call adds winds.
const Wind& WindForecast::at(std::size_t n) {
  while (winds_.size() <= n) {
    svc_.beginFrame();
    (void)runFrame(copy_);  // the copy's crashes and finishes do not matter: the wind is drawn before them
    winds_.push_back(Wind{copy_.st.windDir, copy_.st.windStrength});
  }
  return winds_[n];
}

}  // namespace marevol
