// Times headless replays: the game's whole work per frame, with no pacing and
// no output, so that builds can be set side by side (the native program and
// the browser build under node; BENCHMARKS.md).
//
//   marevol_replay_speed SCRIPT [ROUNDS]     (marevol.dat in the current folder)
//
// Prints the frames played and the microseconds per frame of the fastest round.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "flow/run_game.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "support/quiet_headless.hpp"

int main(int argc, char** argv) {
  using namespace marevol;
  if (argc < 2) {
    std::fprintf(stderr, "usage: marevol_replay_speed SCRIPT [ROUNDS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  const Script script = parseScript(text.str());
  int rounds = 5;
  if (argc > 2) {
    const std::string_view text = argv[2];
    rounds = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounds);
    rounds = std::max(1, rounds);
  }
  double best = 1e300;
  std::uint64_t frames = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    HeadlessBackend backend(script, support::quietHeadless());
    Service svc(backend, "");
    Game game(svc);
    runToEnd(game);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames = svc.frame();
    best = std::min(best, seconds);
  }
  std::printf("%llu frames, %.2f us per frame (fastest of %d rounds)\n", static_cast<unsigned long long>(frames),
              best * 1e6 / static_cast<double>(frames), rounds);
  return 0;
}
