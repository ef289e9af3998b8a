#include "bench/cruise.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unordered_set>

#include "bench/session.hpp"
#include "flow/run_game.hpp"
#include "machine/numbers.hpp"
#include "platform/script.hpp"
#include "state/race_rules.hpp"

namespace marevol::bench {

namespace {

enum class Move { Right, Left, Up, Down, Hold };

constexpr int kSegmentFrames = 8;
constexpr std::size_t kHorizon = 40;             // segments that may still be taken back
constexpr std::uint64_t kSearchBudget = 400000;  // simulated frames per committed segment
// The patrol turns back this far before the finish.
constexpr float kTurnBackMargin = 60;

const KeyDown kRightKey = KeyDown::extended(KeyDown::kScanRight);
const KeyDown kLeftKey = KeyDown::extended(KeyDown::kScanLeft);
const KeyDown kUpKey = KeyDown::extended(KeyDown::kScanUp);
const KeyDown kSpaceKey = KeyDown::character(' ');

int wholeOf(float v) { return static_cast<int>(clampWhole(roundHalfEven(v), -1000, 1000)); }

// The keys that carry out a move from the state at the key poll: the heading
// for the move (no wrap: right presses upwards, left presses downwards), the
// sail fully set and the motor on while there is fuel (off to stand still).
void movementKeys(const RaceState& st, Move move, std::vector<KeyDown>& keys) {
  int target = 0;
  // The motor's fuel is kept for moving up and down: along the course the
  // boat sails with the wind alone.
  bool motor = false;
  switch (move) {
    case Move::Right: target = 2; break;
    case Move::Left: target = 6; break;
    case Move::Up: target = 0, motor = st.fuel > 1; break;
    case Move::Down: target = 4, motor = st.fuel > 1; break;
    case Move::Hold: {
      // Bow up or down, whichever has the wind from ahead or abeam: with the
      // sail fully set that gives neither thrust nor drift, and no sideways
      // move (at rest the speed may keep a tiny negative remainder, which
      // would move a boat pointing across the course a pixel a frame).
      const int w = wholeOf(st.windDir);
      target = (w == 7 || w == 0 || w == 1) ? 4 : 0;
      break;
    }
  }
  const int heading = wholeOf(st.heading);
  for (int h = heading; h < target; ++h) keys.push_back(kRightKey);
  for (int h = heading; h > target; --h) keys.push_back(kLeftKey);
  for (int s = wholeOf(st.sail); s < 3; ++s) keys.push_back(kUpKey);
  if (motor != (st.motorOn == 1)) keys.push_back(kSpaceKey);
}

// After a crash or a finished course: the game's own sequence until frames run again.
Transfer settle(Game& game, FrameEnd end) {
  Transfer t = end == FrameEnd::Crash      ? Transfer::Crash
               : end == FrameEnd::Complete ? Transfer::Complete
                                           : Transfer::Quit;
  while (t == Transfer::Crash || t == Transfer::Complete || t == Transfer::NextCourse) t = advance(game, t);
  return t;
}

struct Node {
  Snapshot snap;
  Move forward;               // the way along the course at this point
  std::array<Move, 5> order;  // the moves to try, best first
  int tried = 0;              // index of the move being tried
  std::vector<std::vector<KeyDown>> keys;
};

Move forwardAt(const RaceState& st, Move previous) {
  if (previous == Move::Right && st.scroll + kFinishReach >= st.courseLength - kTurnBackMargin) return Move::Left;
  if (previous == Move::Left && st.scroll <= 0) return Move::Right;
  return previous;
}

// True when a colour number stops the boat (the colour rule of the screen:
// low eight bits, above 15 drawing as 15, -1 the race's text colour 4).
bool solidColour(float colour) {
  const long double r = roundHalfEven(colour);
  if (r == -1) return true;
  const int low = static_cast<int>(static_cast<std::uint16_t>(wrap16(r)) & 0xFF);
  const int c = low > 15 ? 15 : low;
  return c != 9 && c != 15;
}

// The boat's band: the rows its probes may reach around boatY.
constexpr float kBandAbove = 24, kBandBelow = 26;

bool bandBlocked(const RaceState& st, float y, float xa, float xb) {
  if (y - kBandAbove < 0 || y + kBandBelow > 199) return true;
  for (int i = 1; static_cast<float>(i) <= st.obstacleCount && i <= kArraySize; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!solidColour(st.obstColor[k])) continue;
    const float x1 = std::min(st.obstX1[k], st.obstX2[k]), x2 = std::max(st.obstX1[k], st.obstX2[k]);
    const float y1 = std::min(st.obstY1[k], st.obstY2[k]), y2 = std::max(st.obstY1[k], st.obstY2[k]);
    if (x2 < xa || x1 > xb) continue;
    if (y2 < y - kBandAbove || y1 > y + kBandBelow) continue;
    return true;
  }
  return false;
}

// The order of moves: when the band ahead is blocked, the vertical move towards
// the nearest row whose band is clear past the obstacle comes first.
std::array<Move, 5> moveOrder(const RaceState& st, Move forward) {
  const Move back = forward == Move::Right ? Move::Left : Move::Right;
  const float boatX = st.scroll + kBoatStartX;
  const float xa = forward == Move::Right ? boatX - 50 : boatX - 90;
  const float xb = forward == Move::Right ? boatX + 90 : boatX + 50;
  Move vertical = st.boatY > 100 ? Move::Up : Move::Down;
  const bool blocked = bandBlocked(st, st.boatY, xa, xb);
  bool way = false;  // a clear row above or below
  if (blocked) {
    for (float d = 2; d < 200 && !way; d += 2) {
      if (!bandBlocked(st, st.boatY - d, xa, xb))
        vertical = Move::Up, way = true;
      else if (!bandBlocked(st, st.boatY + d, xa, xb))
        vertical = Move::Down, way = true;
    }
  }
  const Move other = vertical == Move::Up ? Move::Down : Move::Up;
  if (way) return {vertical, Move::Hold, forward, other, back};
  return {forward, Move::Hold, vertical, other, back};
}

// What makes two search points the same for the search (the wind's future is left out).
std::uint64_t stateKey(const RaceState& st) {
  auto part = [](float v, long double scale, int bits) {
    return static_cast<std::uint64_t>(clampWhole(roundHalfEven(v * scale), 0, (1 << bits) - 1));
  };
  return part(st.scroll + 20000, 1, 17) | part(st.boatY + 1000, 1, 12) << 17 | part(st.speed + 20, 5, 8) << 29 |
         part(st.heading, 1, 3) << 37 | part(st.windDir, 1, 3) << 40 | part(st.motorOn, 1, 1) << 43 |
         part(st.fuel > 0 ? 1.0f : 0.0f, 1, 1) << 44 | part(st.windStrength, 1, 4) << 45 | part(st.sail, 1, 2) << 49;
}

}  // namespace

CruisePlan planCruise(const std::string& courseFileText, std::uint64_t frames) {
  CruisePlan plan;
  Session session(courseFileText);
  if (!session.racing()) {
    plan.gameEnded = true;
    return plan;
  }
  Game& game = session.game();
  Move current = Move::Right;
  std::vector<KeyDown>* recording = nullptr;
  session.backend().setKeySource([&](std::vector<KeyDown>& keys) {
    movementKeys(game.st, current, keys);
    if (recording != nullptr) *recording = keys;
  });

  // Runs one segment of the node's current move from its snapshot; false when
  // it crashes or finishes the course.
  auto trySegment = [&](Node& n, std::uint64_t limit) {
    session.restore(n.snap);
    current = n.order[static_cast<std::size_t>(n.tried)];
    const float scroll0 = game.st.scroll, boatY0 = game.st.boatY;
    n.keys.clear();
    for (std::uint64_t f = 0; f < limit; ++f) {
      n.keys.emplace_back();
      recording = &n.keys.back();
      const FrameEnd end = session.frame();
      recording = nullptr;
      ++plan.simulated;
      if (end != FrameEnd::Next) return false;
    }
    // A move that gets nowhere is left for waiting with the bow to the wind.
    const bool progress = current == Move::Right  ? game.st.scroll > scroll0
                          : current == Move::Left ? game.st.scroll < scroll0
                          : current == Move::Up   ? game.st.boatY < boatY0 - 1
                          : current == Move::Down ? game.st.boatY > boatY0 + 1
                                                  : game.st.scroll == scroll0;
    if (!progress) return false;
    // Near the top or bottom edge the probes leave the screen at the first turn.
    return game.st.boatY >= kBandAbove && game.st.boatY + kBandBelow <= 199;
  };

  std::deque<Node> path;
  std::uint64_t pending = 0;  // frames in the path
  Move forward = Move::Right;
  auto commitFront = [&] {
    Node& n = path.front();
    pending -= n.keys.size();
    for (auto& k : n.keys) plan.keys.push_back(std::move(k));
    path.pop_front();
  };
  // Search points already reached since the last commit: reaching one again
  // by another way cannot lead anywhere new.
  std::unordered_set<std::uint64_t> visited;
  auto push = [&] {
    forward = forwardAt(game.st, forward);
    const std::uint64_t when = (plan.keys.size() + pending) / 32;
    const bool seen = !visited.insert(stateKey(game.st) ^ (when * 0x9E3779B97F4A7C15ull)).second;
    path.push_back(Node{session.snapshot(), forward, moveOrder(game.st, forward), seen ? 4 : 0, {}});
  };

  push();
  std::uint64_t spent = 0;
  while (plan.keys.size() + pending < frames) {
    Node& n = path.back();
    const std::uint64_t left = frames - plan.keys.size() - pending;
    const std::uint64_t limit = std::min<std::uint64_t>(kSegmentFrames, left);
    if (n.tried < 4 && spent < kSearchBudget) {
      const bool ok = trySegment(n, limit);
      spent += n.keys.size();
      if (!ok) {
        ++n.tried;
        continue;
      }
      pending += n.keys.size();
      if (path.size() >= kHorizon) {
        commitFront();
        spent = 0;
        visited.clear();
      }
      if (plan.keys.size() + pending >= frames) break;
      push();
      continue;
    }
    // Every move of this node fails: take back the segment before it.
    if (path.size() > 1 && spent < kSearchBudget) {
      path.pop_back();
      Node& parent = path.back();
      pending -= parent.keys.size();
      ++parent.tried;
      continue;
    }
    // Nothing clear from the oldest open point (or the search took too long):
    // sail on with its first move into the crash and let the game reset.
    const std::uint64_t spentBefore = spent;
    while (path.size() > 1) {
      path.pop_back();
      pending -= path.back().keys.size();
    }
    Node& base = path.front();
    session.restore(base.snap);
    current = Move::Hold;
    visited.clear();
    path.clear();
    pending = 0;
    spent = 0;
    for (;;) {
      plan.keys.emplace_back();
      recording = &plan.keys.back();
      const FrameEnd end = session.frame();
      recording = nullptr;
      ++plan.simulated;
      if (end == FrameEnd::Next) {
        if (plan.keys.size() >= frames) break;
        continue;
      }
      if (end == FrameEnd::Crash) ++plan.crashes;
      if (std::getenv("MAREVOL_BENCH_DEBUG") != nullptr)
        std::fprintf(
            stderr,
            "cruise: frame %zu ends (%d) at scroll %g boatY %g heading %g speed %g windDir %g fuel %g, search %s\n",
            plan.keys.size(), static_cast<int>(end), static_cast<double>(game.st.scroll),
            static_cast<double>(game.st.boatY), static_cast<double>(game.st.heading),
            static_cast<double>(game.st.speed), static_cast<double>(game.st.windDir), static_cast<double>(game.st.fuel),
            spentBefore >= kSearchBudget ? "over budget" : "exhausted");
      if (settle(game, end) != Transfer::Run) plan.gameEnded = true;
      break;
    }
    if (plan.gameEnded || plan.keys.size() >= frames) break;
    forward = Move::Right;
    push();
  }
  while (!path.empty() && !plan.gameEnded) {
    if (path.front().keys.empty()) break;
    commitFront();
  }
  if (plan.keys.size() > frames) plan.keys.resize(frames);
  return plan;
}

std::string cruiseScript(const CruisePlan& plan) {
  std::string out = "# Autopilot keys for a benchmark run.\nwait Shift\n";
  for (std::size_t i = 0; i < plan.keys.size(); ++i) {
    if (plan.keys[i].empty()) continue;
    out += "frame " + std::to_string(i + 1) + " " + formatKeys(plan.keys[i]) + "\n";
  }
  return out;
}

}  // namespace marevol::bench
