#include "tools/search/beam_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// The links of one frame, in as few bytes each as the beam needs (two up to
// a beam of 8 192, three up to 2 097 152): the links of every frame searched
// are most of a wide search's memory.
class FrameLinks {
 public:
  explicit FrameLinks(std::size_t beam) {
    while (width_ < 4 && (beam << 3) > (std::size_t{1} << (8 * width_))) ++width_;
  }
  void reserve(std::size_t n) { bytes_.reserve(n * width_); }
  void push_back(Link link) {
    for (std::size_t b = 0; b < width_; ++b) bytes_.push_back(static_cast<std::uint8_t>(link >> (8 * b)));
  }
  Link operator[](std::size_t i) const {
    Link link = 0;
    for (std::size_t b = 0; b < width_; ++b) link |= static_cast<Link>(bytes_[i * width_ + b]) << (8 * b);
    return link;
  }

 private:
  std::size_t width_ = 2;
  std::vector<std::uint8_t> bytes_;
};

float closeness(const CourseModel& m, const Boat& b) {
  return m.distanceAt(static_cast<long>(b.scroll) + kBoatStartX, static_cast<long>(std::floor(b.boatY)));
}

float scoreOf(const Boat& b, float distance) { return -distance + 4.0f * b.speed + 0.4f * b.fuel; }

// Boats that agree on these are the same for the search: the better one
// stays. The scroll's cell, floor(y), heading * 4 + sail, motor, the cells of
// lround(speed * 5) and of the fuel (MergeGrain), as whole numbers, two to a
// word (the first in the high half).
struct Key {
  std::uint64_t place, rig, pace;  // scroll and row; heading * 4 + sail and motor; speed and fuel
};
std::uint64_t twoWords(std::int32_t high, std::int32_t low) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 | static_cast<std::uint32_t>(low);
}
// The cell of v, for cells of `size` (at least 1) from 0 on both sides.
std::int32_t cellOf(std::int32_t v, int size) {
  if (size <= 1) return v;
  return v >= 0 ? v / size : -((-v + size - 1) / size);
}
bool sameKey(const Key& a, const Key& b) { return a.place == b.place && a.rig == b.rig && a.pace == b.pace; }
std::uint64_t hashOf(const Key& k) {
  std::uint64_t h = k.place * 0x9E3779B97F4A7C15ull ^ k.rig * 0xC2B2AE3D27D4EB4Full ^ k.pace * 0x165667B19E3779F9ull;
  // The table takes the low bits and the tag the high ones: mix both ways.
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}

// Open addressing over the boats of the frame being built; emptied per frame.
// A slot holds the key, the boat's place in the frame and its score, so that
// a boat seen before is settled in the slot's own 32 bytes.
class KeyTable {
 public:
  struct Slot {
    Key key;
    std::uint32_t index;
    float score;
  };
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  explicit KeyTable(std::size_t entries) {
    std::size_t n = 16;
    while (n < entries + entries / 2) n <<= 1;
    slots_.assign(n, Slot{{}, kEmpty, 0});
  }
  void clear() {
    for (std::size_t s : used_) slots_[s].index = kEmpty;
    used_.clear();
  }
  // The slot of `key`; a new one (index kEmpty) is taken if it has none.
  Slot& find(std::uint64_t h, const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
      Slot& slot = slots_[s];
      if (slot.index == kEmpty) {
        slot.key = key;
        used_.push_back(s);
        return slot;
      }
      if (sameKey(slot.key, key)) return slot;
    }
  }
  // Asks the memory for the first slot of hash h ahead of its look-up.
  void prefetch(std::uint64_t h) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
#else
    (void)h;
#endif
  }

 private:
  std::vector<Slot> slots_;
  std::vector<std::size_t> used_;
};

}  // namespace

namespace {

// The boats one team member made from its share of the frame's boats, in
// order (the first `count` of each array, which only grow), and the first of
// them that finished.
struct Share {
  std::size_t count = 0;
  std::vector<Node> nodes;
  std::vector<Key> keys;
  std::vector<std::uint64_t> hashes;
  // Room for the children of n boats.
  void begin(std::size_t n) {
    count = 0;
    if (nodes.size() < n * kActions) {
      nodes.resize(n * kActions);
      keys.resize(n * kActions);
      hashes.resize(n * kActions);
    }
  }
  void add(const Node& node, const Key& key, std::uint64_t hash) {
    nodes[count] = node;
    keys[count] = key;
    hashes[count] = hash;
    ++count;
  }
  bool finished = false;
  std::uint32_t finishParent = 0;
  Action finishAction = kNone;
  Boat finishBoat{};
};

// Moves boats [begin, end) of `layer` by every key, handing each boat that
// lives on to add(node, key, hash) in order, until the first that finishes
// (then true, with it in `share`).
template <class Add>
bool expand(const CourseModel& course, BoatModel& model, const std::vector<Node>& layer, std::size_t begin,
            std::size_t end, const Wind& w, const MergeGrain& grain, Share& share, Add&& add) {
  share.finished = false;
  std::array<BoatModel::Child, kActions> children;
  for (std::size_t p = begin; p < end; ++p) {
    const Node& parent = layer[p];
    const Boat& from = parent.boat;
    // A sail already at its end does not move: the same boat as no key,
    // which wins with one press fewer, so those keys are not tried.
    unsigned keys = BoatModel::kEveryKey;
    if (from.sail >= 3) keys &= ~(1u << kUp);
    if (from.sail <= 0) keys &= ~(1u << kDown);
    model.children(from, w, children, keys);
    // The fuel part of the key is the same for every key.
    const auto fuelKey = static_cast<std::int32_t>(children[kNone].boat.fuel / grain.fuel);
    for (int a = 0; a < kActions; ++a) {
      if ((keys >> a & 1) == 0) continue;
      const BoatModel::Child& child = children[static_cast<std::size_t>(a)];
      const StepEnd stepEnd = child.end;
      if (stepEnd == StepEnd::Dead) continue;
      const Boat& b = child.boat;
      const long row = child.row;
      if (stepEnd == StepEnd::Finished) {
        share.finished = true;
        share.finishParent = static_cast<std::uint32_t>(p);
        share.finishAction = static_cast<Action>(a);
        share.finishBoat = b;
        return true;  // the first finish in order is the plan
      }
      const auto presses = static_cast<std::uint16_t>(parent.presses + (a != kNone ? 1 : 0));
      const float distance = course.distanceAt(static_cast<long>(b.scroll) + kBoatStartX, row);
      const float score = scoreOf(b, distance) - 0.05f * static_cast<float>(presses);
      const Key key = {
          twoWords(cellOf(static_cast<std::int32_t>(b.scroll), grain.scroll), static_cast<std::int32_t>(row)),
          twoWords(static_cast<std::int32_t>(b.heading * 4 + b.sail), static_cast<std::int32_t>(b.motorOn)),
          twoWords(cellOf(child.speedFifths, grain.speedFifths), fuelKey)};
      add(Node{b, score, distance, static_cast<std::uint32_t>(p), presses, static_cast<Action>(a)}, key, hashOf(key));
    }
  }
  return false;
}

// A boat's score and place, for choosing the best of a frame: nth_element
// moves elements by the outcome of its comparisons alone, so it makes the
// same choice, in the same order, as over the boats, moving a fifth of the
// bytes.
struct Ranked {
  float score;
  std::uint32_t index;
};

// The frames at which a search keeps its boats for the memo: 1, 2, 4, 8,
// 16, then every 32nd.
bool keptFrame(std::size_t f) { return f >= 32 ? f % 32 == 0 : f > 0 && (f & (f - 1)) == 0; }
constexpr std::size_t kMemoFrames = 512;  // the stretch of the first wind looked at, at most

// A summary of the course model: a memo is only used on the model it was made on.
std::uint64_t modelHash(const CourseModel& m) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(m.width));
  std::uint32_t length = 0;
  std::memcpy(&length, &m.length, sizeof length);
  mix(length);
  for (std::size_t i = 0; i + 8 <= m.solid.size(); i += 8) {
    std::uint64_t v = 0;
    std::memcpy(&v, &m.solid[i], 8);
    mix(v);
  }
  return h;
}

bool sameWind(const Wind& a, const Wind& b) { return a.dir == b.dir && a.strength == b.strength; }

// Limits that give the same search (the threads do not change it).
bool sameSearch(const SearchLimits& a, const SearchLimits& b) {
  return a.beam == b.beam && a.horizon == b.horizon && a.stallFrames == b.stallFrames && a.grain == b.grain &&
         a.madeOrder == b.madeOrder;
}

}  // namespace

// A search as the memo keeps it: what it searched from and how, the first
// wind, and its boats before some of the frames that wind lasted.
struct SearchMemo::Entry {
  std::uint64_t model = 0;
  Boat start{};
  SearchLimits limits;  // (its threads aside)
  Wind wind;
  std::size_t lasted = 0;  // frames 0 .. lasted - 1 have the first wind
  struct Kept {
    std::size_t frame;  // the boats before this frame
    std::vector<Node> layer;
    SearchProgress best;
  };
  std::vector<Kept> kept;         // by frame
  std::vector<FrameLinks> links;  // of the frames before the last kept
};

SearchMemo::SearchMemo(std::size_t widestBeam) : widestBeam_(widestBeam) {}
SearchMemo::~SearchMemo() = default;

Plan searchPlan(const CourseModel& course, const Boat& start, WindForecast& wind, const SearchLimits& limits,
                SearchMemo* memo) {
  WorkerTeam team(limits.threads);
  std::vector<std::unique_ptr<BoatModel>> models;
  std::vector<Share> shares(team.size());
  for (std::size_t m = 0; m < team.size(); ++m) models.push_back(std::make_unique<BoatModel>(course));
  Plan plan;
  std::vector<FrameLinks> links;  // links[f]: the boats after frame f
  const float startDistance = closeness(course, start);
  std::vector<Node> layer{Node{start, scoreOf(start, startDistance), startDistance, 0, 0, kNone}};
  std::vector<Node> next;
  next.reserve(limits.beam * kActions);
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

  std::vector<Ranked> ranked;
  // Boats that agree on their key are one: the first keeps its place, the
  // best score its boat.
  auto add = [&](const Node& node, const Key& key, std::uint64_t hash) {
    KeyTable::Slot& slot = table.find(hash, key);
    if (slot.index == KeyTable::kEmpty) {
      slot.index = static_cast<std::uint32_t>(next.size());
      slot.score = node.score;
      next.push_back(node);
    } else if (slot.score < node.score) {
      slot.score = node.score;
      next[slot.index] = node;
    }
  };

  // The memo: start where a kept search of the same wind left off, and keep
  // this search if its first wind lasts longer than the kept one's.
  std::size_t first = 0;
  std::unique_ptr<SearchMemo::Entry> record;
  if (memo && limits.beam <= memo->widestBeam_) {
    const std::uint64_t model = modelHash(course);
    std::shared_ptr<const SearchMemo::Entry> entry;
    {
      const std::lock_guard<std::mutex> lock(memo->mutex_);
      for (const auto& e : memo->entries_)
        if (e->model == model && sameBoat(e->start, start) && sameSearch(e->limits, limits)) entry = e;
    }
    // (Copies: a later at() may move the forecast's winds.)
    const Wind wind0 = wind.at(0);
    std::size_t lasted = 1;
    while (lasted < std::min(kMemoFrames, limits.horizon)) {
      const Wind w = wind.at(lasted);
      if (!sameWind(w, wind0)) break;
      ++lasted;
    }
    if (entry && sameWind(entry->wind, wind0)) {
      const std::size_t agree = std::min(lasted, entry->lasted);
      for (const SearchMemo::Entry::Kept& k : entry->kept)
        if (k.frame <= agree) {
          first = k.frame;
          layer = k.layer;
          plan.best = k.best;
        }
      if (first > 0) links.assign(entry->links.begin(), entry->links.begin() + static_cast<std::ptrdiff_t>(first));
      memo->taken_ += first;
    }
    if (!entry || (sameWind(entry->wind, wind0) && lasted > entry->lasted)) {
      record = std::make_unique<SearchMemo::Entry>();
      record->model = model;
      record->start = start;
      record->limits = limits;
      record->wind = wind0;
      record->lasted = lasted;
      // What this search takes over from the kept one is kept again.
      if (entry)
        for (const SearchMemo::Entry::Kept& k : entry->kept)
          if (k.frame <= first) record->kept.push_back(k);
    }
  }
  // Hands the kept search to the memo (when the search ends).
  auto keep = [&] {
    if (!record || record->kept.empty()) return;
    const std::size_t last = record->kept.back().frame;
    record->links.assign(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(last));
    const std::lock_guard<std::mutex> lock(memo->mutex_);
    auto& entries = memo->entries_;
    for (auto& e : entries)
      if (e->model == record->model && sameBoat(e->start, record->start) && sameSearch(e->limits, record->limits)) {
        if (record->lasted > e->lasted) e = std::move(record);
        return;
      }
    entries.push_back(std::move(record));
  };

  for (std::size_t f = first; f < limits.horizon; ++f) {
    if (record && f < record->lasted && f > first && keptFrame(f))
      record->kept.push_back(SearchMemo::Entry::Kept{f, layer, plan.best});
    plan.framesSearched = f + 1;
    const Wind w = wind.at(f);
    const std::size_t count = layer.size();
    next.clear();
    table.clear();
    const Share* finished = nullptr;
    // The boats of a share go into the frame in order. The table's slots lie
    // far apart in memory: each is asked for a few boats ahead of its look-up.
    auto merge = [&](const Share& share) {
      constexpr std::size_t kAhead = 16;
      const std::size_t n = share.count;
      for (std::size_t k = 0; k < std::min(n, kAhead); ++k) table.prefetch(share.hashes[k]);
      for (std::size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) table.prefetch(share.hashes[k + kAhead]);
        add(share.nodes[k], share.keys[k], share.hashes[k]);
      }
    };
    auto fill = [&](std::size_t m, std::size_t begin, std::size_t end) {
      Share& share = shares[m];
      share.begin(end - begin);
      expand(course, *models[m], layer, begin, end, w, limits.grain, share,
             [&](const Node& node, const Key& key, std::uint64_t h) { share.add(node, key, h); });
    };
    if (team.size() == 1) {
      // One member: a few hundred boats at a time, so that its share stays small.
      constexpr std::size_t kChunk = 256;
      for (std::size_t begin = 0; begin < count && !finished; begin += kChunk) {
        fill(0, begin, std::min(count, begin + kChunk));
        if (shares[0].finished)
          finished = &shares[0];
        else
          merge(shares[0]);
      }
    } else {
      team.run([&](std::size_t m) { fill(m, count * m / team.size(), count * (m + 1) / team.size()); });
      for (const Share& share : shares)
        if (share.finished) {
          finished = &share;
          break;
        }
      if (!finished)
        for (const Share& share : shares) merge(share);
    }
    if (finished) {
      const Share& share = *finished;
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
      keep();
      return plan;
    }
    if (next.empty()) break;
    // The boats of the frame become the layer (the old one is done with).
    if (next.size() > limits.beam) {
      ranked.clear();
      for (std::size_t n = 0; n < next.size(); ++n)
        ranked.push_back(Ranked{next[n].score, static_cast<std::uint32_t>(n)});
      layer.clear();
      if (limits.madeOrder) {
        // The best by score, then by place: a whole order, so the boat at the
        // beam's last place is the same with every standard library, and the
        // boats up to it are kept in the order they were made.
        auto before = [](const Ranked& x, const Ranked& y) {
          return x.score > y.score || (x.score == y.score && x.index < y.index);
        };
        std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(limits.beam - 1), ranked.end(),
                         before);
        const Ranked last = ranked[limits.beam - 1];
        for (std::size_t n = 0; n < next.size(); ++n)
          if (!before(last, Ranked{next[n].score, static_cast<std::uint32_t>(n)})) layer.push_back(next[n]);
      } else {
        std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(limits.beam), ranked.end(),
                         [](const Ranked& x, const Ranked& y) { return x.score > y.score; });
        for (std::size_t n = 0; n < limits.beam; ++n) layer.push_back(next[ranked[n].index]);
      }
    } else {
      std::swap(layer, next);
    }
    FrameLinks& frameLinks = links.emplace_back(limits.beam);
    frameLinks.reserve(layer.size());
    for (const Node& n : layer) {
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
    if (limits.stallFrames > 0 && f + 1 - plan.best.frame >= limits.stallFrames) break;
  }
  keep();
  return plan;
}

}  // namespace marevol
