#include "platform/sdl/sdl_backend.hpp"

#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/fatal.hpp"
#include "os/file_replace.hpp"
#include "os/os_time.hpp"
#include "os/stop_signals.hpp"
#include "platform/sdl/key_repeat.hpp"
#include "platform/sdl/picture_scaler.hpp"
#include "platform/sdl/screenshot_file.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/settings_file.hpp"
#include "platform/sdl/window_icon.hpp"
#include "platform/sdl/window_layout.hpp"
#include "program/cp437.hpp"
#include "program/png_writer.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

using Clock = std::chrono::steady_clock;
using sdl::PauseState;

constexpr double kTickSeconds = 65536.0 / 1193180.0;
// The longest single sleep while blocked: events, signals and redraws are
// looked at least this often.
constexpr int kSliceMs = 20;
// Unpaced, the picture is drawn at most this often and events are taken at
// most this often; the newest frame is drawn before anything blocks.
constexpr auto kUnpacedRedraw = std::chrono::milliseconds(16);
constexpr auto kUnpacedPump = std::chrono::milliseconds(1);
// While paused nothing moves: the wait wakes for events and signals only,
// and at least this often.
constexpr int kPausedSliceMs = 250;
// At the end, the display server's time to take SDL's last messages to the
// window before the window goes (see ~SdlBackend).
constexpr Uint32 kCloseGraceMs = 30;
// Held-key numbers of controller buttons and stick directions (key codes of
// the keyboard stay below these).
constexpr std::int64_t kControllerId = std::int64_t{1} << 40;
constexpr std::int64_t kStickId = kControllerId + 1000;
// How long a note (a screenshot written) stays in the title.
constexpr auto kNoteShown = std::chrono::seconds(4);
// The screenshot key's picture: 5 x 12 pixels per screen pixel, exactly 4:3.
constexpr int kShotScaleX = 5, kShotScaleY = 12;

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

// --- the backend -------------------------------------------------------------

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const SdlOptions& options);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void present(const Screen& screen) override;
  void beginFrame(std::uint64_t frame) override;
  void busyWait(std::uint64_t passes) override;
  void deliverKeys(KeySink& sink) override;
  TimeOfDay timeOfDay() override;
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override;
  void playTone(int hz, double seconds) override;
  void bell() override;
  bool outputsFinished() override;

 private:
  void checkStop() const {
    if (quit_ || stopRequested()) throw ProgramEnd{0};
  }
  // Handles every event that is waiting, the held key's repeats, the title
  // and the idle sound device.
  void pumpEvents();
  void handleEvent(const SDL_Event& e);
  void handleKeyDown(const SDL_KeyboardEvent& k);
  // Game controllers: buttons and the left stick as the game's keys.
  void handleControllerButton(const SDL_ControllerButtonEvent& b, bool down);
  void handleControllerAxis(const SDL_ControllerAxisEvent& a);
  void controllerPress(std::int64_t id, const KeyDown& key);
  void controllerRelease(std::int64_t id);
  void pushKey(const KeyDown& key);
  // Sleeps until `deadline`, taking events; with a sink, returns true as soon
  // as a key-down has been handed to it. With `pausable`, time spent paused
  // does not count.
  bool sleepUntil(Clock::time_point deadline, KeySink* sink, bool pausable = false);
  // One blocking slice: waits for an event for at most `ms` and handles it.
  void waitForEvent(int ms);
  bool handKeys(KeySink& sink);
  // Blocks while the game is paused (Pause key, window in the background).
  void waitWhilePaused();
  // The pacing wait of a race frame, just before its key poll.
  void waitForFramePoll();

  // The settings file.
  void loadSettings();
  void saveSettings();

  // Pause and title.
  void setPause(PauseState state);
  void setNote(const std::string& note);
  void updateTitle();

  // Drawing.
  void convertPending();
  void drawIfDue(bool force);
  void draw();
  SDL_Rect pictureRect(int outW, int outH) const;
  void toggleFullscreen();
  void saveScreenshot();
  void saveWindowPicture(const std::string& path);

  SdlOptions options_;
  StopSignals signals_;
  SDL_Window* window_ = nullptr;

  // The last presented frame: colour numbers and palette as presented, and
  // their 0x00RRGGBB colours, converted only when a draw is due.
  std::vector<std::uint8_t> indexed_;
  std::array<std::uint32_t, 16> palette_{};
  std::vector<sdl::Span> rowPending_;  // per row, the columns presented but not converted
  std::vector<sdl::Span> rowDrawn_;    // per row, the columns converted but not drawn
  bool anyPending_ = false;
  std::vector<std::uint32_t> picture_;
  sdl::PictureScaler scaler_;
  std::vector<sdl::DrawnRect> drawn_;
  std::vector<SDL_Rect> updates_;
  std::vector<std::uint32_t> scratch_;  // the picture for a window of another pixel format
  SDL_Rect pictureRect_{0, 0, 0, 0};    // where the picture lies in the window
  bool wholeWindow_ = true;             // borders and all must be drawn again
  bool drawPending_ = true;             // the window does not show the picture yet
  Clock::time_point lastDraw_{};

  std::deque<KeyDown> keys_;
  bool quit_ = false;
  bool outputFailed_ = false;  // a screenshot could not be written
  bool exitShotWritten_ = false;
  // The held key and what it gives when it repeats.
  sdl::KeyRepeat repeat_;
  std::vector<KeyDown> heldKeys_;
  bool heldAwaitsText_ = false;  // its keys come with the text input that follows
  bool dropText_ = false;        // the desktop's own repeat of a text key

  int stickX_ = 0, stickY_ = 0;  // the left stick: -1, 0 or 1 on each axis

  // The player's settings file and the keys of their own it gives.
  sdl::Settings settings_;
  std::string settingsPath_;
  std::map<SDL_Keycode, KeyDown> ownKeys_;
  bool lineInput_ = false;  // a file name is being typed: keys of one's own are off

  PauseState pause_ = PauseState::Running;
  std::string note_;
  Clock::time_point noteEnd_{};
  std::string shownTitle_;

  bool paced_ = true;
  Clock::duration framePeriod_{};
  bool awaitingPoll_ = false;   // a race frame began and has not polled its keys yet
  bool pollScheduled_ = false;  // lastPoll_ holds the previous frame's poll
  Clock::time_point lastPoll_{};
  std::uint64_t passes_ = 0;  // busy-wait passes of the frame under way
  Clock::time_point lastPump_{};

  std::unique_ptr<sdl::ToneOutput> audio_;
  Clock::time_point toneEnd_{};
  Clock::time_point lastIdleCheck_{};
};

// --- X errors ------------------------------------------------------------------

#if defined(__linux__)
std::atomic<bool> gXErrorSaid{false};

extern "C" int onXError(void*, void*) {
  if (!gXErrorSaid.exchange(true))
    std::fprintf(stderr, "marevol: the display refused a request of the window (an X error); playing on\n");
  return 0;
}
#endif

// Xlib's own handler ends the program at the first X error. Going fullscreen
// under a window manager, SDL can ask about a frame window that the manager
// has just destroyed, which is such an error and no fault of the game: the
// game notes it once and plays on. (libX11 is the one SDL has loaded.)
void forgiveXErrors() {
#if defined(__linux__)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Handler = int (*)(void*, void*);
  using SetHandler = Handler (*)(Handler);
  void* symbol = dlsym(x11, "XSetErrorHandler");
  if (symbol != nullptr) {
    SetHandler set = nullptr;
    std::memcpy(&set, &symbol, sizeof set);
    set(onXError);
  }
  dlclose(x11);  // SDL keeps the library loaded
#endif
}

// Held below about 30 years, far inside the clock's range.
Clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

SdlBackend::SdlBackend(const SdlOptions& options)
    : options_(options),
      indexed_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0),
      rowPending_(kScreenHeight, sdl::Span{0, kScreenWidth}),
      rowDrawn_(kScreenHeight, sdl::Span{0, kScreenWidth}),
      picture_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0) {
  // The backend handles SIGINT, SIGTERM and SIGHUP itself (stop_signals.hpp).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The backend draws the picture into the window's own pixels (see draw);
  // no OpenGL is loaded, which keeps the program small and its CPU share low
  // where OpenGL is only emulated.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot open a display: ") + SDL_GetError());
  // With no display SDL falls back to drawing nowhere; that is no window for
  // a player, unless such a driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (asked == nullptr || *asked == '\0') &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_Quit();
    throw std::runtime_error("cannot open a display: no X11 or Wayland display found (is DISPLAY set?)");
  }
  forgiveXErrors();

  loadSettings();

  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
      usable = SDL_Rect{0, 0, mode.w, mode.h};
    else
      usable = SDL_Rect{0, 0, 1280, 1024};
  }
  const sdl::WindowSize size = sdl::openingWindowSize(usable.w, usable.h, options_.noAspect, options_.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  shownTitle_ = sdl::windowTitle(pause_, note_);
  window_ =
      SDL_CreateWindow(shownTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (window_ == nullptr) {
    std::string reason = SDL_GetError();
    SDL_Quit();
    throw std::runtime_error("cannot open a window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  if (!options_.icon.empty()) sdl::setWindowIcon(window_, options_.icon, options_.iconSize);
  if (SDL_GetWindowSurface(window_) == nullptr) {
    std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw std::runtime_error("cannot draw in the window: " + reason);
  }
  SDL_StartTextInput();
  // Game controllers play too; without the subsystem the keyboard alone does.
  // Their events are taken whether or not the window has the focus (a window
  // without a window manager never gets it); the backend itself drops them
  // while the game is paused in the background.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) SDL_GameControllerEventState(SDL_ENABLE);

  paced_ = options_.fps > 0.0 && std::isfinite(options_.fps);
  if (paced_) framePeriod_ = toDuration(1.0 / options_.fps);
  if (!options_.mute) {
    audio_ = std::make_unique<sdl::ToneOutput>();
    if (!audio_->active())
      std::fprintf(stderr, "marevol: no sound device (%s); playing silently\n",
                   audio_->reason().empty() ? "none found" : audio_->reason().c_str());
  }

  draw();
}

SdlBackend::~SdlBackend() {
  outputsFinished();
  audio_.reset();
  // An event that arrived while SDL waited for events (the window's close,
  // say) made SDL send a wake-up message to the window over a second display
  // connection. Should the display server take that message only after the
  // window is gone, the program would end with an X error (status 1); so the
  // window is hidden first and the server given a moment before it goes.
  SDL_HideWindow(window_);
  SDL_PumpEvents();
  SDL_Delay(kCloseGraceMs);
  SDL_PumpEvents();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::outputsFinished() {
  if (!exitShotWritten_ && !options_.exitScreenshot.empty()) saveWindowPicture(options_.exitScreenshot);
  exitShotWritten_ = true;
  return !outputFailed_;
}

// --- settings --------------------------------------------------------------

void SdlBackend::loadSettings() {
  settingsPath_ = sdl::settingsPath();
  if (settingsPath_.empty()) return;
  std::ifstream in(settingsPath_, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    settings_ = sdl::parseSettings(text.str(), problems);
    for (const std::string& p : problems) std::fprintf(stderr, "marevol: %s, %s\n", settingsPath_.c_str(), p.c_str());
  } else {
    // A first run: the file is written with every setting, for the player
    // to find and edit.
    saveSettings();
  }
  // The command line's options come first; the file fills in the rest.
  if (options_.scale <= 0) options_.scale = settings_.scale;
  options_.fullscreen = options_.fullscreen || settings_.fullscreen;
  options_.mute = options_.mute || settings_.mute;
  for (const sdl::KeyBinding& b : settings_.keys) {
    if (b.keyName.empty()) continue;
    const SDL_Keycode sym = SDL_GetKeyFromName(b.keyName.c_str());
    if (sym == SDLK_UNKNOWN) {
      std::fprintf(stderr, "marevol: %s: no key is called \"%s\" (%s)\n", settingsPath_.c_str(), b.keyName.c_str(),
                   sdl::gameKeyName(b.key));
      continue;
    }
    KeyDown key;
    switch (b.key) {
      case sdl::GameKey::SteerLeft: key = KeyDown::extended(KeyDown::kScanLeft); break;
      case sdl::GameKey::SteerRight: key = KeyDown::extended(KeyDown::kScanRight); break;
      case sdl::GameKey::SailUp: key = KeyDown::extended(KeyDown::kScanUp); break;
      case sdl::GameKey::SailDown: key = KeyDown::extended(KeyDown::kScanDown); break;
      case sdl::GameKey::Motor: key = KeyDown::character(' '); break;
      case sdl::GameKey::End: key = KeyDown::character(27); break;
    }
    ownKeys_[sym] = key;
  }
}

void SdlBackend::saveSettings() {
  if (settingsPath_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(settingsPath_).parent_path(), ec);
  const std::string text = sdl::formatSettings(settings_);
  const std::string reason =
      replaceFile(settingsPath_, [&text](std::FILE* f) { return writeBytes(f, text.data(), text.size()); });
  if (!reason.empty()) std::fprintf(stderr, "marevol: cannot write %s: %s\n", settingsPath_.c_str(), reason.c_str());
}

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
  if (k.repeat != 0) {
    if (repeat_.holding() && repeat_.held() == sym) {
      dropText_ = true;
      return;
    }
    const bool ownKey =
        sym == SDLK_F11 || sym == SDLK_F12 || sym == SDLK_PAUSE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    if (isModifierKey(sym) || ownKey) return;
  }
  dropText_ = false;
  if (isModifierKey(sym)) {
    // A modifier ends a wait once; it does not repeat.
    if (pause_ != PauseState::PauseKey) keys_.push_back(KeyDown::modifier());
    return;
  }
  if (pause_ == PauseState::PauseKey) {
    // The key that ends the pause is taken by it, as on the PC.
    setPause(PauseState::Running);
    if (sym != SDLK_PAUSE) {
      heldKeys_.clear();
      heldAwaitsText_ = false;
      dropText_ = true;
      repeat_.clear();
    }
    return;
  }
  repeat_.clear();
  heldKeys_.clear();
  heldAwaitsText_ = false;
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
  // A key of one's own gives its game key (and not its text), except while a
  // file name is typed.
  if (!lineInput_) {
    const auto own = ownKeys_.find(sym);
    if (own != ownKeys_.end()) {
      pushKey(own->second);
      dropText_ = true;
      return;
    }
  }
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
  switch (b.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: controllerPress(id, KeyDown::extended(KeyDown::kScanLeft)); return;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: controllerPress(id, KeyDown::extended(KeyDown::kScanRight)); return;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: controllerPress(id, KeyDown::extended(KeyDown::kScanUp)); return;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: controllerPress(id, KeyDown::extended(KeyDown::kScanDown)); return;
    case SDL_CONTROLLER_BUTTON_A: controllerPress(id, KeyDown::character(' ')); return;
    case SDL_CONTROLLER_BUTTON_START: controllerPress(id, KeyDown::character(27)); return;
    default:
      // Any other button ends a wait, like a key that gives no text.
      if (pause_ == PauseState::Background) return;
      if (pause_ == PauseState::PauseKey)
        setPause(PauseState::Running);
      else
        keys_.push_back(KeyDown::modifier());
      return;
  }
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

bool SdlBackend::handKeys(KeySink& sink) { return handQueuedKeys(keys_, sink); }

bool SdlBackend::sleepUntil(Clock::time_point deadline, KeySink* sink, bool pausable) {
  for (;;) {
    pumpEvents();
    checkStop();
    if (pausable && pause_ != PauseState::Running) {
      const auto since = Clock::now();
      waitWhilePaused();
      if (deadline != Clock::time_point::max()) deadline += Clock::now() - since;
    }
    if (sink != nullptr && handKeys(*sink)) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    // Rounded up: waking a little late is made good by the next deadline,
    // which is counted from this one and not from the moment of waking.
    const auto ms = static_cast<int>(std::min<long long>(kSliceMs, (left + 999) / 1000));
    waitForEvent(ms);
  }
}

void SdlBackend::waitWhilePaused() {
  if (pause_ == PauseState::Running) return;
  drawIfDue(true);
  while (pause_ != PauseState::Running) {
    checkStop();
    // Nothing moves while paused: events (and a signal) wake the wait.
    waitForEvent(kPausedSliceMs);
  }
  checkStop();
}

void SdlBackend::setPause(PauseState state) {
  if (pause_ == state) return;
  pause_ = state;
  updateTitle();
}

void SdlBackend::setNote(const std::string& note) {
  note_ = note;
  noteEnd_ = Clock::now() + kNoteShown;
  updateTitle();
}

void SdlBackend::updateTitle() {
  std::string title = sdl::windowTitle(pause_, note_);
  if (title == shownTitle_) return;
  shownTitle_ = std::move(title);
  SDL_SetWindowTitle(window_, shownTitle_.c_str());
}

// --- Backend ---------------------------------------------------------------

void SdlBackend::present(const Screen& screen) {
  checkStop();
  std::array<std::uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) {
    const Rgb& rgb = kDisplayColours[static_cast<std::size_t>(screen.displayColour(c))];
    colours[static_cast<std::size_t>(c)] = (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
  }
  const bool recolour = colours != palette_;
  if (recolour) palette_ = colours;
  // Only the columns that changed are kept for conversion, row by row; the
  // conversion itself waits until a draw is due.
  const std::uint8_t* px = screen.pixels();
  constexpr auto w = static_cast<std::size_t>(kScreenWidth);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* in = px + static_cast<std::size_t>(y) * w;
    std::uint8_t* kept = indexed_.data() + static_cast<std::size_t>(y) * w;
    sdl::Span changed{0, kScreenWidth};
    if (!recolour) {
      if (std::memcmp(in, kept, w) == 0) continue;
      while (in[changed.first] == kept[changed.first]) ++changed.first;
      while (in[changed.last - 1] == kept[changed.last - 1]) --changed.last;
    }
    std::memcpy(kept + changed.first, in + changed.first, static_cast<std::size_t>(changed.last - changed.first));
    sdl::Span& pending = rowPending_[static_cast<std::size_t>(y)];
    pending = pending.empty() ? changed
                              : sdl::Span{std::min(pending.first, changed.first), std::max(pending.last, changed.last)};
    anyPending_ = true;
  }
  if (anyPending_) drawPending_ = true;
  if (paced_) {
    // A paced frame is shown as soon as it is complete.
    pumpEvents();
    drawIfDue(true);
  } else if (Clock::now() - lastPump_ >= kUnpacedPump) {
    pumpEvents();
  }
  checkStop();
}

void SdlBackend::beginFrame(std::uint64_t) {
  checkStop();
  passes_ = 0;
  if (paced_) {
    awaitingPoll_ = true;
    return;
  }
  if (Clock::now() - lastPump_ >= kUnpacedPump) pumpEvents();
  if (pause_ != PauseState::Running) waitWhilePaused();
  checkStop();
}

void SdlBackend::busyWait(std::uint64_t passes) {
  checkStop();
  passes_ = passes_ > UINT64_MAX - passes ? UINT64_MAX : passes_ + passes;
}

void SdlBackend::waitForFramePoll() {
  awaitingPoll_ = false;
  // The picture as it stands when the frame waits (the service presented it
  // just now) is shown before the wait, so the wait itself is spent showing it.
  drawIfDue(true);
  if (pollScheduled_) {
    const double extra = static_cast<double>(passes_) * options_.secondsPerPass;
    const auto deadline = lastPoll_ + framePeriod_ + toDuration(std::min(extra, 3600.0));
    sleepUntil(deadline, nullptr);
    waitWhilePaused();
    // A frame that polls more than a period late (after a wait, a melody, a
    // pause or a slow machine) starts a new schedule instead of hurrying to
    // catch up.
    const auto polled = Clock::now();
    lastPoll_ = polled - deadline > framePeriod_ ? polled : deadline;
  } else {
    waitWhilePaused();
    lastPoll_ = Clock::now();
    pollScheduled_ = true;
  }
}

void SdlBackend::deliverKeys(KeySink& sink) {
  checkStop();
  // A race frame's key poll: the frame's wait comes right before it, so the
  // keys that went down during the wait are read at once.
  if (awaitingPoll_) waitForFramePoll();
  pumpEvents();
  checkStop();
  handKeys(sink);
}

TimeOfDay SdlBackend::timeOfDay() {
  checkStop();
  // The local time of day, advancing in ticks of 65536/1193180 s as the
  // PC's timer clock did, then truncated to hundredths.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm local = os::localTime(t);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(t);
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + std::min(local.tm_sec, 59) +
                   std::chrono::duration<double>(sinceSecond).count();
  seconds = std::floor(seconds / kTickSeconds) * kTickSeconds;
  auto hundredths = static_cast<long long>(std::floor(seconds * 100.0 + 1e-6));
  hundredths = std::clamp(hundredths, 0LL, 8639999LL);
  return TimeOfDay::fromHundredths(hundredths);
}

bool SdlBackend::waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) {
  checkStop();
  drawIfDue(true);
  // Keys that arrived since the last delivery count as arriving now.
  pumpEvents();
  checkStop();
  if (handKeys(sink)) return true;
  if (ticks == 0) return false;
  const Clock::time_point deadline =
      ticks < 0 ? Clock::time_point::max() : Clock::now() + toDuration(static_cast<double>(ticks) * kTickSeconds);
  // A timed wait (the title, a crash) stands still while the game is paused.
  lineInput_ = kind == WaitKind::LineInput;
  const bool ended = sleepUntil(deadline, &sink, kind == WaitKind::Timed);
  lineInput_ = false;
  return ended;
}

void SdlBackend::playTone(int hz, double seconds) {
  checkStop();
  drawIfDue(true);
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  seconds = std::min(seconds, 86400.0);
  const auto now = Clock::now();
  if (audio_ && audio_->active()) {
    // The device's own count of played samples keeps the time: the call
    // returns when only a little sound is left queued, so the next tone is
    // queued before the device runs dry and tones follow to the sample.
    audio_->queueTone(hz, seconds);
    // Should the device stall, the clock ends the wait.
    const auto limit = now + toDuration(seconds + 0.5);
    const double lead = sdl::ToneOutput::keepAheadSeconds();
    for (;;) {
      const double ahead = audio_->backlogSeconds() - lead;
      if (ahead <= 0.0 || Clock::now() >= limit) break;
      sleepUntil(std::min(limit, Clock::now() + toDuration(std::min(ahead, 0.02))), nullptr);
    }
    toneEnd_ = Clock::now();
    return;
  }
  // Without a device: tones that follow each other (a melody) are timed back
  // to back from the previous tone's end, so that the calls between them add
  // no time.
  const auto start = (now >= toneEnd_ && now - toneEnd_ < std::chrono::milliseconds(10)) ? toneEnd_ : now;
  toneEnd_ = start + toDuration(seconds);
  sleepUntil(toneEnd_, nullptr);
}

void SdlBackend::bell() {
  checkStop();
  if (audio_) audio_->startBell();
}

// --- drawing ---------------------------------------------------------------

SDL_Rect SdlBackend::pictureRect(int outW, int outH) const {
  // The picture's shape: 4:3, or 640:200 with square pixels.
  const double aspect = options_.noAspect ? static_cast<double>(kScreenWidth) / kScreenHeight : 4.0 / 3.0;
  int w = outW, h = static_cast<int>(std::lround(outW / aspect));
  if (h > outH) {
    h = outH;
    w = static_cast<int>(std::lround(outH * aspect));
  }
  w = std::max(1, std::min(w, outW));
  h = std::max(1, std::min(h, outH));
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void SdlBackend::convertPending() {
  if (!anyPending_) return;
  constexpr auto w = static_cast<std::size_t>(kScreenWidth);
  for (int y = 0; y < kScreenHeight; ++y) {
    sdl::Span& pending = rowPending_[static_cast<std::size_t>(y)];
    if (pending.empty()) continue;
    const std::uint8_t* in = indexed_.data() + static_cast<std::size_t>(y) * w;
    std::uint32_t* out = picture_.data() + static_cast<std::size_t>(y) * w;
    for (int x = pending.first; x < pending.last; ++x) out[x] = palette_[in[x] & 15];
    sdl::Span& drawn = rowDrawn_[static_cast<std::size_t>(y)];
    drawn =
        drawn.empty() ? pending : sdl::Span{std::min(drawn.first, pending.first), std::max(drawn.last, pending.last)};
    pending = sdl::Span{};
  }
  anyPending_ = false;
}

void SdlBackend::drawIfDue(bool force) {
  if (!drawPending_) return;
  if (!force && Clock::now() - lastDraw_ < kUnpacedRedraw) return;
  draw();
}

void SdlBackend::draw() {
  convertPending();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  const SDL_Rect dst = pictureRect(surface->w, surface->h);
  if (dst.x != pictureRect_.x || dst.y != pictureRect_.y || dst.w != pictureRect_.w || dst.h != pictureRect_.h) {
    pictureRect_ = dst;
    scaler_.resize(kScreenWidth, kScreenHeight, dst.w, dst.h);
    wholeWindow_ = true;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat* f = surface->format;
  if (wholeWindow_) SDL_FillRect(surface, nullptr, SDL_MapRGB(f, 0, 0, 0));
  const bool plain = f->BytesPerPixel == 4 && f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0 && f->Rloss == 0 &&
                     f->Gloss == 0 && f->Bloss == 0 && surface->pitch % 4 == 0;
  drawn_.clear();
  if (plain) {
    // Straight into the window's pixels.
    auto* origin = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                    static_cast<std::ptrdiff_t>(dst.y) * surface->pitch) +
                   dst.x;
    scaler_.draw(picture_.data(), rowDrawn_.data(), wholeWindow_, origin, surface->pitch / 4, f->Amask, drawn_);
  } else {
    // Another pixel format: the picture is scaled into a buffer and each
    // changed row mapped pixel by pixel.
    scratch_.resize(static_cast<std::size_t>(dst.w) * dst.h);
    scaler_.draw(picture_.data(), rowDrawn_.data(), wholeWindow_, scratch_.data(), dst.w, 0, drawn_);
    for (const sdl::DrawnRect& r : drawn_) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* in = scratch_.data() + static_cast<std::size_t>(y) * dst.w;
        auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(dst.y + y) * surface->pitch +
                    static_cast<std::ptrdiff_t>(dst.x) * f->BytesPerPixel;
        for (int x = r.x; x < r.x + r.w; ++x) {
          const std::uint32_t v = in[x];
          const Uint32 p =
              SDL_MapRGB(f, static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v));
          std::memcpy(out + static_cast<std::ptrdiff_t>(x) * f->BytesPerPixel, &p, f->BytesPerPixel);
        }
      }
    }
  }
  std::fill(rowDrawn_.begin(), rowDrawn_.end(), sdl::Span{});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (wholeWindow_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!drawn_.empty()) {
    // Only the pixels that changed go to the display.
    updates_.clear();
    for (const sdl::DrawnRect& r : drawn_) updates_.push_back(SDL_Rect{dst.x + r.x, dst.y + r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size()));
  }
  wholeWindow_ = false;
  drawPending_ = false;
  lastDraw_ = Clock::now();
}

void SdlBackend::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Remembered for the next start.
  settings_.fullscreen = !full;
  saveSettings();
  wholeWindow_ = true;
  drawPending_ = true;
}

void SdlBackend::saveScreenshot() {
  convertPending();
  std::string name;
  std::FILE* f = sdl::createScreenshotFile("marevol", name);
  if (f == nullptr) {
    std::fprintf(stderr, "marevol: cannot write %s\n", name.c_str());  // "PATH: reason"
    outputFailed_ = true;
    setNote("screenshot failed: " + name);
    return;
  }
  const std::vector<std::uint32_t>& pic = picture_;
  const std::string reason =
      writeRgbPng(f, kScreenWidth * kShotScaleX, kScreenHeight * kShotScaleY, [&pic](int y, std::uint8_t* row) {
        const std::uint32_t* src = pic.data() + static_cast<std::size_t>(y / kShotScaleY) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) {
          const std::uint32_t v = src[x];
          for (int k = 0; k < kShotScaleX; ++k) {
            *row++ = static_cast<std::uint8_t>(v >> 16);
            *row++ = static_cast<std::uint8_t>(v >> 8);
            *row++ = static_cast<std::uint8_t>(v);
          }
        }
      });
  const bool closed = std::fclose(f) == 0;
  if (!reason.empty() || !closed) {
    const std::string why = reason.empty() ? std::strerror(errno) : reason;
    std::fprintf(stderr, "marevol: cannot write %s: %s\n", name.c_str(), why.c_str());
    std::remove(name.c_str());
    outputFailed_ = true;
    setNote("screenshot failed: " + why);
    return;
  }
  std::printf("Screenshot written: %s\n", name.c_str());
  if (std::fflush(stdout) != 0) outputFailed_ = true;
  setNote("screenshot saved: " + name);
}

void SdlBackend::saveWindowPicture(const std::string& path) {
  // The window's own pixels, as last sent to the display.
  if (drawPending_) draw();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
    std::fprintf(stderr, "marevol: cannot read the window back: %s\n", SDL_GetError());
    outputFailed_ = true;
    return;
  }
  const int w = surface->w, h = surface->h;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    outputFailed_ = true;
    return;
  }
  const int converted = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                          SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (converted != 0) {
    std::fprintf(stderr, "marevol: cannot read the window back: %s\n", SDL_GetError());
    outputFailed_ = true;
    return;
  }
  const std::string reason = writeRgbPngFile(path, w, h, [&rgb, w](int y, std::uint8_t* row) {
    std::memcpy(row, rgb.data() + static_cast<std::size_t>(y) * w * 3, static_cast<std::size_t>(w) * 3);
  });
  if (!reason.empty()) {
    std::fprintf(stderr, "marevol: cannot write %s: %s\n", printableText(path).c_str(), reason.c_str());
    outputFailed_ = true;
  }
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const SdlOptions& options) { return std::make_unique<SdlBackend>(options); }

}  // namespace marevol
