// The type-ahead buffer, key texts and the F10 trap.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "machine/backend.hpp"

namespace marevol {

// A key text: "" (no key), one character, or code 0 followed by a scan code.
// Fixed size, so reading keys never allocates.
struct KeyText {
  std::uint8_t length = 0;
  std::array<char, 2> chars{};

  static KeyText none() { return {}; }
  static KeyText of(char c) { return KeyText{1, {c, 0}}; }
  static KeyText extended(std::uint8_t scan) { return KeyText{2, {0, static_cast<char>(scan)}}; }
  bool empty() const { return length == 0; }
  std::string_view view() const { return std::string_view(chars.data(), length); }
  friend bool operator==(const KeyText& a, const KeyText& b) { return a.view() == b.view(); }
};

class Keyboard : public KeySink {
 public:
  // The buffer keeps this many key presses; further keys are dropped until
  // the game reads some.
  static constexpr std::size_t kCapacity = 256;

  // KeySink: a key went down. Applies the F10 trap, fills the buffer, and
  // marks that a key went down (which ends a running wait).
  void keyDown(const KeyDown& key) override;

  KeyText readKey();
  bool hasKey() const { return count_ != 0; }
  void clear() { head_ = count_ = 0; }
  std::size_t size() const { return count_; }
  std::size_t dropped() const { return dropped_; }

  void enableF10Trap() { trapEnabled_ = true; }
  void disableF10Trap() {
    trapEnabled_ = false;
    f10Pending_ = false;
  }
  bool f10TrapEnabled() const { return trapEnabled_; }
  // True (once) when F10 was pressed under the trap and not yet acted on.
  bool takeF10Pending();
  bool f10Pending() const { return f10Pending_; }

 private:
  std::array<KeyDown, kCapacity> ring_{};
  std::size_t head_ = 0, count_ = 0, dropped_ = 0;
  bool trapEnabled_ = false;
  bool f10Pending_ = false;
};

}  // namespace marevol
