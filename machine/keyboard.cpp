#include "machine/keyboard.hpp"

namespace marevol {

void Keyboard::keyDown(const KeyDown& key) {
  // Shift, Ctrl and Alt alone give no key text. The wait that receives them
  // learns of the key-down from the backend's return value, so nothing is kept.
  if (key.modifierOnly) return;
  // F10 under the trap never reaches the buffer; it only marks the trap.
  if (trapEnabled_ && key.isF10()) {
    f10Pending_ = true;
    return;
  }
  if (count_ == kCapacity) {
    ++dropped_;
    return;
  }
  ring_[(head_ + count_) % kCapacity] = key;
  ++count_;
}

KeyText Keyboard::readKey() {
  if (count_ == 0) return KeyText::none();
  const KeyDown key = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  if (key.code != 0) return KeyText::of(static_cast<char>(key.code));
  return KeyText::extended(key.scan);
}

bool Keyboard::takeF10Pending() {
  const bool pending = f10Pending_;
  f10Pending_ = false;
  return pending;
}

}  // namespace marevol
