#include "tools/search/beam_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "tools/search/worker_team.hpp"

namespace marevol {

namespace {

// A boat of the beam. Earlier frames keep only their links (parent, key).
struct Node {
  Boat boat;
  float score;
  float distance;  // to the finish through open water
  std::uint32_t parent;
  std::uint16_t presses;  // keys pressed so far: fewer presses win a tie
  Action action;
};

using Link = std::uint32_t;  // parent index << 3 | action
Link linkOf(std::uint32_t parent, Action a) { return parent << 3 | a; }

float closeness(const CourseModel& m, const Boat& b) {
  return m.distanceAt(static_cast<long>(b.scroll) + kBoatStartX, static_cast<long>(std::floor(b.boatY)));
}

float scoreOf(const Boat& b, float distance) { return -distance + 4.0f * b.speed + 0.4f * b.fuel; }

// Boats that agree on these are the same for the search: the better one stays.
using Key = std::array<std::int32_t, 6>;
Key keyOf(const Boat& b) {
  return {static_cast<std::int32_t>(b.scroll),
          static_cast<std::int32_t>(std::floor(b.boatY)),
          static_cast<std::int32_t>(b.heading * 4 + b.sail),
          static_cast<std::int32_t>(b.motorOn),
          static_cast<std::int32_t>(std::lround(b.speed * 5)),
          static_cast<std::int32_t>(b.fuel / 50)};
}
bool sameKey(const Key& a, const Key& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3] && a[4] == b[4] && a[5] == b[5];
}
std::uint64_t hashOf(const Key& k) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::int32_t v : k) h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
  // The table takes the low bits: mix the high bits into them.
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return h;
}

// Open addressing over the boats of the frame being built; emptied per frame.
// A slot holds the upper half of the key's hash and the boat's index, so that
// most mismatches are seen without looking at the key.
class KeyTable {
 public:
  explicit KeyTable(std::size_t entries) {
    std::size_t n = 16;
    while (n < 2 * entries) n <<= 1;
    slots_.assign(n, kFree);
  }
  void clear() {
    for (std::size_t s : used_) slots_[s] = kFree;
    used_.clear();
  }
  // The index stored for `key`, or kEmpty after storing `index` for it.
  // `keys` holds the keys stored so far and, last, the key looked up.
  std::uint32_t findOrAdd(std::uint64_t h, std::uint32_t index, const std::vector<Key>& keys) {
    const Key& key = keys.back();
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = h & 0xFFFFFFFF00000000ull;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
      const std::uint64_t slot = slots_[s];
      if (slot == kFree) {
        slots_[s] = tag | index;
        used_.push_back(s);
        return kEmpty;
      }
      if ((slot & 0xFFFFFFFF00000000ull) == tag && sameKey(keys[slot & 0xFFFFFFFFu], key))
        return static_cast<std::uint32_t>(slot & 0xFFFFFFFFu);
    }
  }
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

 private:
  static constexpr std::uint64_t kFree = ~0ull;
  std::vector<std::uint64_t> slots_;
  std::vector<std::size_t> used_;
};

}  // namespace

namespace {

// The boats one team member made from its share of the frame's boats, in
// order, and the first of them that finished.
struct Share {
  std::vector<Node> nodes;
  std::vector<Key> keys;
  std::vector<std::uint64_t> hashes;
  bool finished = false;
  std::uint32_t finishParent = 0;
  Action finishAction = kNone;
  Boat finishBoat{};
};

// Moves boats [begin, end) of `layer` by every key into `share`.
void expand(const CourseModel& course, BoatModel& model, const std::vector<Node>& layer, std::size_t begin,
            std::size_t end, const Wind& w, Share& share) {
  share.nodes.clear();
  share.keys.clear();
  share.hashes.clear();
  share.finished = false;
  for (std::size_t p = begin; p < end; ++p) {
    const Boat& from = layer[p].boat;
    for (int a = 0; a < kActions; ++a) {
      // A sail already at its end does not move: the same boat as no key,
      // which wins with one press fewer.
      if ((a == kUp && from.sail >= 3) || (a == kDown && from.sail <= 0)) continue;
      Boat b;
      const StepEnd stepEnd = model.step(from, static_cast<Action>(a), w, b);
      if (stepEnd == StepEnd::Dead) continue;
      if (stepEnd == StepEnd::Finished) {
        share.finished = true;
        share.finishParent = static_cast<std::uint32_t>(p);
        share.finishAction = static_cast<Action>(a);
        share.finishBoat = b;
        return;  // the first finish in order is the plan
      }
      const auto presses = static_cast<std::uint16_t>(layer[p].presses + (a != kNone ? 1 : 0));
      const float distance = closeness(course, b);
      const float score = scoreOf(b, distance) - 0.05f * static_cast<float>(presses);
      share.nodes.push_back(Node{b, score, distance, static_cast<std::uint32_t>(p), presses, static_cast<Action>(a)});
      share.keys.push_back(keyOf(b));
      share.hashes.push_back(hashOf(share.keys.back()));
    }
  }
}

}  // namespace

Plan searchPlan(const CourseModel& course, const Boat& start, WindForecast& wind, const SearchLimits& limits) {
  WorkerTeam team(limits.threads);
  std::vector<std::unique_ptr<BoatModel>> models;
  std::vector<Share> shares(team.size());
  for (std::size_t m = 0; m < team.size(); ++m) models.push_back(std::make_unique<BoatModel>(course));
  Plan plan;
  std::vector<std::vector<Link>> links;  // links[f]: the boats after frame f
  const float startDistance = closeness(course, start);
  std::vector<Node> layer{Node{start, scoreOf(start, startDistance), startDistance, 0, 0, kNone}};
  std::vector<Node> next;
  std::vector<Key> keys;
  next.reserve(limits.beam * kActions);
  keys.reserve(limits.beam * kActions);
  KeyTable table(limits.beam * kActions);
  plan.best.distance = startDistance;
  plan.best.courseX = static_cast<long>(start.scroll) + kBoatStartX;
  plan.best.y = static_cast<long>(std::floor(start.boatY));

  // The keys from the start to boat `index` after frame `f` (links[f - 1]).
  auto keysTo = [&](std::size_t f, std::uint32_t index) {
    std::vector<Action> out(f);
    for (std::size_t l = f; l > 0; --l) {
      const Link link = links[l - 1][index];
      out[l - 1] = static_cast<Action>(link & 7);
      index = link >> 3;
    }
    return out;
  };

  for (std::size_t f = 0; f < limits.horizon; ++f) {
    plan.framesSearched = f + 1;
    const Wind w = wind.at(f);
    const std::size_t count = layer.size();
    team.run([&](std::size_t m) {
      const std::size_t begin = count * m / team.size(), end = count * (m + 1) / team.size();
      expand(course, *models[m], layer, begin, end, w, shares[m]);
    });
    for (const Share& share : shares) {
      if (!share.finished) continue;
      plan.finishes = true;
      plan.actions = keysTo(f, share.finishParent);
      plan.actions.push_back(share.finishAction);
      // The boats along the line, from the model again.
      Boat at = start;
      for (std::size_t n = 0; n < plan.actions.size(); ++n) {
        Boat after;
        (void)models[0]->step(at, plan.actions[n], wind.at(n), after);
        plan.after.push_back(after);
        at = after;
      }
      plan.best.distance = 0;
      plan.best.courseX = static_cast<long>(share.finishBoat.scroll) + kBoatStartX;
      plan.best.y = static_cast<long>(std::floor(share.finishBoat.boatY));
      plan.best.frame = f + 1;
      return plan;
    }
    // Boats that agree on their key are one: the first keeps its place, the
    // best score its boat.
    next.clear();
    keys.clear();
    table.clear();
    for (const Share& share : shares)
      for (std::size_t n = 0; n < share.nodes.size(); ++n) {
        keys.push_back(share.keys[n]);
        const std::uint32_t seen = table.findOrAdd(share.hashes[n], static_cast<std::uint32_t>(next.size()), keys);
        if (seen != KeyTable::kEmpty) {
          keys.pop_back();
          if (next[seen].score < share.nodes[n].score) next[seen] = share.nodes[n];
          continue;
        }
        next.push_back(share.nodes[n]);
      }
    if (next.empty()) break;
    if (next.size() > limits.beam) {
      std::nth_element(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(limits.beam), next.end(),
                       [](const Node& x, const Node& y) { return x.score > y.score; });
      next.resize(limits.beam);
    }
    std::vector<Link>& frameLinks = links.emplace_back();
    frameLinks.reserve(next.size());
    for (const Node& n : next) {
      frameLinks.push_back(linkOf(n.parent, n.action));
      // Closer to the finish; where the finish is out of reach, further on.
      const long x = static_cast<long>(n.boat.scroll) + kBoatStartX;
      if (n.distance < plan.best.distance || (n.distance == plan.best.distance && x > plan.best.courseX)) {
        plan.best.distance = n.distance;
        plan.best.courseX = x;
        plan.best.y = static_cast<long>(std::floor(n.boat.boatY));
        plan.best.frame = f + 1;
      }
    }
    std::swap(layer, next);
    if (limits.stallFrames > 0 && f + 1 - plan.best.frame >= limits.stallFrames) break;
  }
  return plan;
}

}  // namespace marevol
