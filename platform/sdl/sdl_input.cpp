#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/sdl/sdl_backend_class.hpp"
#include "program/cp437.hpp"
#include "program/printable.hpp"

namespace marevol::sdl {

namespace {

// --- keys ------------------------------------------------------------------

// Appends the code page 437 characters of UTF-8 text (also the symbols that
// code page 437 shows for the codes below 32 and 127, so "§" typed gives 21,
// as it does on a PC keyboard); characters that code page 437 lacks
// are left out.
void appendTypedText(const char* utf8, std::deque<KeyDown>& keys) {
  const std::string_view s(utf8);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const std::optional<char32_t> cp = decodeUtf8(s, i);
    if (!cp) {
      i = at + 1;  // a malformed byte is skipped
      continue;
    }
    if (const std::optional<unsigned char> c = cp437FromGlyph(*cp)) keys.push_back(KeyDown::character(*c));
  }
}

// PC scan codes of extended keys.
struct ExtendedKey {
  SDL_Keycode sym;
  std::uint8_t scan;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, KeyDown::kScanUp},
    {SDLK_DOWN, KeyDown::kScanDown},
    {SDLK_LEFT, KeyDown::kScanLeft},
    {SDLK_RIGHT, KeyDown::kScanRight},
    {SDLK_F1, 59},
    {SDLK_F2, 60},
    {SDLK_F3, 61},
    {SDLK_F4, 62},
    {SDLK_F5, 63},
    {SDLK_F6, 64},
    {SDLK_F7, 65},
    {SDLK_F8, 66},
    {SDLK_F9, 67},
    {SDLK_F10, KeyDown::kScanF10},
    {SDLK_HOME, 71},
    {SDLK_PAGEUP, 73},
    {SDLK_END, 79},
    {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82},
    {SDLK_DELETE, 83},
};

// The keypad without Num Lock: the same keys as the arrows and the block
// above them, with their scan codes.
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_8, KeyDown::kScanUp},
    {SDLK_KP_2, KeyDown::kScanDown},
    {SDLK_KP_4, KeyDown::kScanLeft},
    {SDLK_KP_6, KeyDown::kScanRight},
    {SDLK_KP_7, 71},
    {SDLK_KP_9, 73},
    {SDLK_KP_1, 79},
    {SDLK_KP_3, 81},
    {SDLK_KP_0, 82},
    {SDLK_KP_PERIOD, 83},
};

bool isModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT: return true;
    default: return false;
  }
}

}  // namespace

// --- events ----------------------------------------------------------------

void SdlBackend::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) handleEvent(e);
  const auto now = Clock::now();
  lastPump_ = now;
  for (int n = repeat_.due(now); n > 0; --n)
    for (const KeyDown& key : heldKeys_) keys_.push_back(key);
  if (!note_.empty() && now >= noteEnd_) setNote("");
  if (audio_ && now - lastIdleCheck_ >= std::chrono::milliseconds(50)) {
    lastIdleCheck_ = now;
    audio_->pauseWhenIdle();
  }
  if (drawPending_) drawIfDue(false);
}

void SdlBackend::waitForEvent(int ms) {
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, std::max(1, ms)) != 0) handleEvent(e);
  pumpEvents();
}

void SdlBackend::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // Key releases are not seen from the background: nothing stays held.
          repeat_.clear();
          if (pause_ == PauseState::Running) setPause(PauseState::Background);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (pause_ == PauseState::Background) setPause(PauseState::Running);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          if (e.window.event == SDL_WINDOWEVENT_RESTORED && pause_ == PauseState::Background &&
              (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0)
            setPause(PauseState::Running);
          wholeWindow_ = true;
          drawPending_ = true;
          drawIfDue(true);
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: handleKeyDown(e.key); break;
    case SDL_KEYUP: repeat_.release(e.key.keysym.sym); break;
    case SDL_CONTROLLERDEVICEADDED:
      // Kept open until SDL_Quit closes it.
      SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: handleControllerButton(e.cbutton, e.type == SDL_CONTROLLERBUTTONDOWN); break;
    case SDL_CONTROLLERAXISMOTION: handleControllerAxis(e.caxis); break;
    case SDL_TEXTINPUT: {
      if (dropText_) {
        dropText_ = false;
        break;
      }
      if (pause_ == PauseState::PauseKey) break;
      const std::size_t before = keys_.size();
      appendTypedText(e.text.text, keys_);
      if (heldAwaitsText_) {
        heldKeys_.assign(keys_.begin() + static_cast<std::ptrdiff_t>(before), keys_.end());
        heldAwaitsText_ = false;
      }
      break;
    }
    default: break;
  }
}

void SdlBackend::pushKey(const KeyDown& key) {
  keys_.push_back(key);
  heldKeys_.push_back(key);
}

void SdlBackend::handleKeyDown(const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  const Uint16 mod = k.keysym.mod;
  // The desktop's own repeat is not used: held keys repeat at the PC's rate
  // (pumpEvents). A repeated text key's text is dropped as well.
  // (A key without text sends none, and the next key-down clears the mark.)
  // A "repeat" of a key that is not held here (the desktop lost track of a
  // release, as when a tool remaps keys to type a character) counts as a
  // new press; modifiers and the window's own keys never repeat.
  // A key of one's own gives its game key (and not its text), except while a
  // file name is typed. Any key the desktop names may be one, modifiers too.
  const auto own = lineInput_ ? ownKeys_.end() : ownKeys_.find(sym);
  const bool bound = own != ownKeys_.end();
  if (k.repeat != 0) {
    if (repeat_.holding() && repeat_.held() == sym) {
      dropText_ = true;
      return;
    }
    const bool ownKey =
        sym == SDLK_F11 || sym == SDLK_F12 || sym == SDLK_PAUSE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    if (isModifierKey(sym) || (ownKey && !bound)) return;
  }
  dropText_ = false;
  if (pause_ == PauseState::PauseKey) {
    // Every key ends the Pause key's pause (Shift, Ctrl and Alt too), and is
    // taken by it, as on the PC.
    setPause(PauseState::Running);
    if (sym != SDLK_PAUSE) {
      heldKeys_.clear();
      heldAwaitsText_ = false;
      dropText_ = true;
      repeat_.clear();
    }
    return;
  }
  if (isModifierKey(sym) && !bound) {
    // A modifier ends a wait once; it does not repeat.
    keys_.push_back(KeyDown::modifier());
    return;
  }
  repeat_.clear();
  heldKeys_.clear();
  heldAwaitsText_ = false;
  if (bound) {
    repeat_.press(sym, Clock::now());
    pushKey(own->second);
    dropText_ = true;
    return;
  }
  if (sym == SDLK_PAUSE) {
    setPause(PauseState::PauseKey);
    return;
  }
  if (((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) || sym == SDLK_F11) {
    toggleFullscreen();
    return;
  }
  if (sym == SDLK_F12) {
    saveScreenshot();
    return;
  }
  repeat_.press(sym, Clock::now());
  for (const ExtendedKey& x : kExtendedKeys) {
    if (x.sym == sym) {
      pushKey(KeyDown::extended(x.scan));
      return;
    }
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const ExtendedKey& x : kKeypadKeys) {
      if (x.sym == sym) {
        pushKey(KeyDown::extended(x.scan));
        return;
      }
    }
  }
  switch (sym) {
    case SDLK_ESCAPE: pushKey(KeyDown::character(27)); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: pushKey(KeyDown::character(13)); return;
    case SDLK_BACKSPACE: pushKey(KeyDown::character(8)); return;
    case SDLK_TAB: pushKey(KeyDown::character(9)); return;
    default: break;
  }
  // Ctrl with a letter gives its control character (the text input sends
  // nothing for it); every other character key arrives as typed text.
  if ((mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0 && sym >= SDLK_a && sym <= SDLK_z) {
    pushKey(KeyDown::character(static_cast<std::uint8_t>(sym - SDLK_a + 1)));
    return;
  }
  heldAwaitsText_ = true;
}

// --- game controllers ---------------------------------------------------------

void SdlBackend::controllerPress(std::int64_t id, const KeyDown& key) {
  if (pause_ == PauseState::Background) return;
  if (pause_ == PauseState::PauseKey) {
    // As on the keyboard, the next key ends the Pause key's pause and is
    // taken by it.
    setPause(PauseState::Running);
    return;
  }
  keys_.push_back(key);
  heldKeys_.assign(1, key);
  heldAwaitsText_ = false;
  repeat_.press(id, Clock::now());
}

void SdlBackend::controllerRelease(std::int64_t id) { repeat_.release(id); }

void SdlBackend::handleControllerButton(const SDL_ControllerButtonEvent& b, bool down) {
  const std::int64_t id = kControllerId + b.button;
  if (!down) {
    controllerRelease(id);
    return;
  }
  // The buttons of the settings file (by default the d-pad, A and Start).
  const auto own = ownButtons_.find(b.button);
  if (own != ownButtons_.end()) {
    controllerPress(id, own->second);
    return;
  }
  // Any other button ends a wait, like a key that gives no text.
  if (pause_ == PauseState::Background) return;
  if (pause_ == PauseState::PauseKey)
    setPause(PauseState::Running);
  else
    keys_.push_back(KeyDown::modifier());
}

void SdlBackend::handleControllerAxis(const SDL_ControllerAxisEvent& a) {
  // The left stick: pushed past a third of its way it is an arrow key held
  // down; back towards the middle it is let go.
  constexpr int kOn = 11000, kOff = 8000;
  int* side = nullptr;
  std::uint8_t minus = 0, plus = 0;
  if (a.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    side = &stickX_;
    minus = KeyDown::kScanLeft;
    plus = KeyDown::kScanRight;
  } else if (a.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    side = &stickY_;
    minus = KeyDown::kScanUp;  // the stick pushed forward reads negative
    plus = KeyDown::kScanDown;
  } else {
    return;
  }
  const int v = a.value;
  const int now = v <= -kOn ? -1 : v >= kOn ? 1 : (v > -kOff && v < kOff) ? 0 : *side;
  if (now == *side) return;
  const std::int64_t id = kStickId + a.axis * 2;
  if (*side != 0) controllerRelease(id + (*side > 0 ? 1 : 0));
  *side = now;
  if (now != 0) controllerPress(id + (now > 0 ? 1 : 0), KeyDown::extended(now > 0 ? plus : minus));
}

}  // namespace marevol::sdl
