/*
 * Keeps worked-out turtle programs and finds them again by text or by caller's key, together with
 * the turtle state they start from. The entry is first packed into three words, which are hashed
 * with the text or key; the hash picks a slot, and probing from there leads to an index into the
 * kept programs. Lookup and insertion probe alike and must go on doing so, or kept programs would
 * no longer be found. Separately, one text and value per space can be remembered.
 */
#include "machine/turtle_cache.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace marevol {

TurtleCacheSlot::TurtleCacheSlot() = default;
TurtleCacheSlot::~TurtleCacheSlot() = default;
// Takes nothing from its source: the copy starts without a cache and gets its own from make().
TurtleCacheSlot::TurtleCacheSlot(const TurtleCacheSlot&) noexcept {}

TurtleCache& TurtleCacheSlot::make() {
  // Replaces any cache made before, so references into the old one end here.
  cache_ = std::make_unique<TurtleCache>();
  return *cache_;
}

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  // Multiplying carries low bits upwards only; the shift brings high bits down again, where the
  // slot is taken from.
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> 29);
}

std::uint32_t floatBits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// A hash taken on by an entry's words.
std::uint64_t withEntry(std::uint64_t h, const TurtleEntryBits& entry) {
  return mix(mix(mix(h, entry.flags), entry.factors), entry.ky);
}

// The text eight bytes at a time, then the entry's words.
std::uint64_t keyHash(std::string_view text, const TurtleEntryBits& entry) {
  // The length goes in first, so short texts that pad to the same word still hash apart.
  std::uint64_t h = mix(0, text.size());
  const std::size_t n = text.size();
  if (n >= 8) {
    // Whole words, the last one overlapping the one before it.
    std::uint64_t word;
    // Stops before the last eight bytes: with n = 11 it reads bytes 0 to 7 and the tail reads 3 to
    // 10; with n = 8 only the tail runs.
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, text.data() + i, 8);
      h = mix(h, word);
    }
    std::memcpy(&word, text.data() + n - 8, 8);
    h = mix(h, word);
  } else {
    std::uint64_t word = 0;
    // "C1" gives 0x3143. The unsigned cast keeps bytes above 0x7F from spreading sign bits over
    // the word.
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    h = mix(h, word);
  }
  return withEntry(h, entry);
}

std::uint64_t keyHash(TurtleKey key, const TurtleEntryBits& entry) {
  return withEntry(mix(mix(~std::uint64_t{0}, reinterpret_cast<std::uintptr_t>(key.space)), key.value), entry);
}

}  // namespace

TurtleEntryBits entryBits(const TurtleEntry& entry) {
  const TurtleState& t = entry.turtle;
  TurtleEntryBits bits;
  // rx takes bits 0 to 7, ry 8 to 15, the three flags 16 to 18, scale 32 to 63. With only ry = 1
  // and blank set, the word is 0x20100.
  bits.flags = std::uint64_t{t.rx} | std::uint64_t{t.ry} << 8 | std::uint64_t{t.turned} << 16 |
               std::uint64_t{entry.blank} << 17 | std::uint64_t{entry.noUpdate} << 18 |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(t.scale)) << 32;
  bits.factors = std::uint64_t{floatBits(t.c)} | std::uint64_t{floatBits(t.kx)} << 32;
  bits.ky = floatBits(t.ky);
  return bits;
}

TurtleCache::TurtleCache() : slots_(kSlots, kEmpty) {}

const TurtleProgram* TurtleCache::lookUp(std::uint64_t hash, std::string_view text, const void* space,
                                         std::uint64_t value, const TurtleEntryBits& entry) const {
  // Ends because at least half the slots are empty. The mask works as a remainder only while
  // kSlots is a power of two.
  for (std::size_t slot = hash & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    const std::uint32_t index = slots_[slot];
    if (index == kEmpty) return nullptr;
    const Kept& k = kept_[index];
    if (k.hash == hash && k.space == space && k.value == value && k.entry == entry && k.text == text) return &k.program;
  }
}

const TurtleProgram& TurtleCache::keep(std::uint64_t hash, Kept kept) {
  // Starting afresh, like a push_back that reallocates, invalidates programs handed out earlier:
  // use a result only until the next add.
  if (kept_.size() >= kCapacity) {
    kept_.clear();
    std::fill(slots_.begin(), slots_.end(), kEmpty);
  }
  std::size_t slot = hash & (kSlots - 1);
  while (slots_[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
  slots_[slot] = static_cast<std::uint32_t>(kept_.size());
  kept_.push_back(std::move(kept));
  return kept_.back().program;
}

const TurtleProgram* TurtleCache::find(std::string_view text, const TurtleEntry& entry) const {
  const TurtleEntryBits bits = entryBits(entry);
  return lookUp(keyHash(text, bits), text, nullptr, 0, bits);
}

const TurtleProgram& TurtleCache::add(std::string_view text, const TurtleEntry& entry, TurtleProgram program) {
  const TurtleEntryBits bits = entryBits(entry);
  const std::uint64_t hash = keyHash(text, bits);
  return keep(hash, Kept{hash, std::string(text), nullptr, 0, bits, std::move(program)});
}

const TurtleProgram* TurtleCache::find(TurtleKey key, const TurtleEntry& entry) const {
  const TurtleEntryBits bits = entryBits(entry);
  // The empty text matches the one add stores for a key, so space and value decide.
  return lookUp(keyHash(key, bits), {}, key.space, key.value, bits);
}

const TurtleProgram& TurtleCache::add(TurtleKey key, const TurtleEntry& entry, TurtleProgram program) {
  const TurtleEntryBits bits = entryBits(entry);
  const std::uint64_t hash = keyHash(key, bits);
  return keep(hash, Kept{hash, std::string(), key.space, key.value, bits, std::move(program)});
}

void TurtleCache::remember(const void* space, std::string_view text, std::uint64_t value) {
  for (Remembered& r : remembered_) {
    if (r.space == space) {
      r.text.assign(text);  // keeps its storage
      r.value = value;
      return;
    }
  }
  remembered_.push_back(Remembered{space, std::string(text), value});
}

void TurtleCache::forget(const void* space) {
  std::erase_if(remembered_, [space](const Remembered& r) { return r.space == space; });
}

const std::uint64_t* TurtleCache::recall(const void* space, std::string_view text) const {
  // none
  for (const Remembered& r : remembered_)
    if (r.space == space) return r.text == text ? &r.value : nullptr;
  // none
  return nullptr;
}

}  // namespace marevol
