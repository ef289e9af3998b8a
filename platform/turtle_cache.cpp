/*
 * Keeps worked-out turtle programs by command text and by the entry state they start from, so one
 * text can have several variants. Call find first: add stores without looking for an equal entry.
 */
#include "platform/turtle_cache.hpp"

#include <cstring>
#include <utility>

namespace marevol {

namespace {

// Unlike ==, this keeps 0.0 and -0.0 apart and lets a NaN match itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool sameEntry(const TurtleEntry& a, const TurtleEntry& b) {
  const TurtleState& s = a.turtle;
  const TurtleState& t = b.turtle;
  return s.rx == t.rx && s.ry == t.ry && s.turned == t.turned && sameBits(s.c, t.c) && sameBits(s.kx, t.kx) &&
         sameBits(s.ky, t.ky) && s.scale == t.scale && a.blank == b.blank && a.noUpdate == b.noUpdate;
}

TurtleCacheSlot::TurtleCacheSlot() = default;
TurtleCacheSlot::~TurtleCacheSlot() = default;
// A copy starts empty and makes its own cache in get.
TurtleCacheSlot::TurtleCacheSlot(const TurtleCacheSlot&) noexcept {}

TurtleCache& TurtleCacheSlot::get() {
  if (!cache_) cache_ = std::make_unique<TurtleCache>();
  return *cache_;
}

const TurtleProgram* TurtleCache::find(std::string_view text, const TurtleEntry& entry) const {
  const auto it = programs_.find(text);
  if (it == programs_.end()) return nullptr;
  for (const Variant& v : it->second)
    if (sameEntry(v.entry, entry)) return &v.program;
  return nullptr;
}

const TurtleProgram& TurtleCache::add(std::string_view text, const TurtleEntry& entry, TurtleProgram program) {
  // count_ counts variants, not texts. Clearing here, or growing the vector below, ends the life
  // of programs handed out earlier.
  if (count_ >= kCapacity) {
    programs_.clear();
    count_ = 0;
  }
  auto it = programs_.find(text);
  if (it == programs_.end()) it = programs_.emplace(std::string(text), std::vector<Variant>{}).first;
  it->second.push_back(Variant{entry, std::move(program)});
  ++count_;
  return it->second.back().program;
}

}  // namespace marevol
