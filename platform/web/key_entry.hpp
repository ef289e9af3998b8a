// The page's key queue holds one number per key-down (web/page/js/keys.js
// makes them); this turns one into the key-down the game receives.
#pragma once

#include "machine/backend.hpp"

namespace marevol {

// Turns one entry of the page's key queue into a key-down; nothing for an
// entry that gives no key (a character that code page 437 lacks). An entry is
// kind * 2^24 + value, kinds: 1 a character code (value 0..255), 2 a Unicode
// character (typed text, value its code point), 3 an extended key (value its
// scan code), 4 a modifier key alone.
bool keyFromQueueEntry(int entry, KeyDown& key);

}  // namespace marevol
