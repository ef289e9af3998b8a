#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "os/file_replace.hpp"
#include "os/os_time.hpp"
#include "platform/sdl/sdl_backend_class.hpp"
#include "platform/sdl/settings_store.hpp"
#include "platform/sdl/window_icon.hpp"
#include "platform/sdl/x11_errors.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace sdl {

SdlBackend::SdlBackend(const SdlOptions& options)
    : options_(options),
      indexed_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0),
      rowPending_(kScreenHeight, Span{0, kScreenWidth}),
      rowDrawn_(kScreenHeight, Span{0, kScreenWidth}),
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
  const WindowSize size = openingWindowSize(usable.w, usable.h, options_.noAspect, options_.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  shownTitle_ = windowTitle(pause_, note_);
  window_ =
      SDL_CreateWindow(shownTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (window_ == nullptr) {
    std::string reason = SDL_GetError();
    SDL_Quit();
    throw std::runtime_error("cannot open a window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  if (!options_.icon.empty()) setWindowIcon(window_, options_.icon, options_.iconSize);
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
  loadControllerMappings();
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) SDL_GameControllerEventState(SDL_ENABLE);

  paced_ = options_.fps > 0.0 && std::isfinite(options_.fps);
  if (paced_) framePeriod_ = toDuration(1.0 / options_.fps);
  if (!options_.mute) {
    audio_ = std::make_unique<ToneOutput>();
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

namespace {

// What a game key gives the game: the key the game reads for it.
KeyDown gameKeyDown(GameKey key) {
  switch (key) {
    case GameKey::SteerLeft: return KeyDown::extended(KeyDown::kScanLeft);
    case GameKey::SteerRight: return KeyDown::extended(KeyDown::kScanRight);
    case GameKey::SailUp: return KeyDown::extended(KeyDown::kScanUp);
    case GameKey::SailDown: return KeyDown::extended(KeyDown::kScanDown);
    case GameKey::Motor: return KeyDown::character(' ');
    case GameKey::End: return KeyDown::character(27);
  }
  return KeyDown::modifier();
}

}  // namespace

void SdlBackend::loadSettings() {
  settingsPath_ = settingsPath();
  if (settingsPath_.empty()) return;
  const std::string shown = printableText(settingsPath_);
  const SettingsRead read = readSettingsFile(settingsPath_);
  if (read.status == SettingsReadStatus::Read) {
    settingsText_ = read.text;
    std::vector<std::string> problems;
    settings_ = parseSettings(settingsText_, problems);
    for (const std::string& p : problems)
      std::fprintf(stderr, "marevol: %s, %s\n", shown.c_str(), printableText(p).c_str());
  } else if (read.status == SettingsReadStatus::Refused) {
    // Not the player's first start: the file stays as it is.
    settingsWritable_ = false;
    std::fprintf(stderr,
                 "marevol: cannot read the settings file %s: %s; the defaults are used and the file is left as it is\n",
                 shown.c_str(), read.reason.c_str());
  } else {
    // A first run: the file is written with every setting, for the player
    // to find and edit.
    settingsText_ = formatSettings(settings_);
    saveSettings();
  }
  // The command line's options come first; the file fills in the rest.
  if (options_.scale < 0) options_.scale = settings_.scale;
  options_.fullscreen = options_.fullscreen || settings_.fullscreen;
  options_.mute = options_.mute || settings_.mute;
  for (const KeyBinding& b : settings_.keys) {
    if (b.keyName.empty()) continue;
    const SDL_Keycode sym = SDL_GetKeyFromName(b.keyName.c_str());
    if (sym == SDLK_UNKNOWN) {
      std::fprintf(stderr, "marevol: %s: no key is called \"%s\" (%s)\n", shown.c_str(),
                   printableText(b.keyName).c_str(), gameKeyName(b.key));
      continue;
    }
    ownKeys_[sym] = gameKeyDown(b.key);
  }
  for (const ButtonBinding& b : settings_.buttons) {
    if (b.buttonName.empty()) continue;
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(b.buttonName.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) {
      std::fprintf(stderr, "marevol: %s: no controller button is called \"%s\" (pad-%s)\n", shown.c_str(),
                   printableText(b.buttonName).c_str(), gameKeyName(b.key));
      continue;
    }
    ownButtons_[button] = gameKeyDown(b.key);
  }
}

void SdlBackend::loadControllerMappings() {
  if (settingsPath_.empty()) return;
  const std::string path = (std::filesystem::path(settingsPath_).parent_path() / "gamecontrollerdb.txt").string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  // SDL reads the file when its controller support starts, before it looks
  // at the pads, so that the file's mapping of a pad comes before the one SDL
  // would make up for it. (SDL_GAMECONTROLLERCONFIG_FILE, when set, is kept.)
  SDL_SetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE, path.c_str());
}

void SdlBackend::saveSettings() {
  if (settingsPath_.empty() || !settingsWritable_) return;
  // The game changes only fullscreen (F11): that line, every other byte kept.
  settingsText_ = withSetting(settingsText_, "fullscreen", settings_.fullscreen ? "yes" : "no");
  const std::string reason = writeSettingsFile(settingsPath_, settingsText_);
  if (!reason.empty())
    std::fprintf(stderr, "marevol: cannot write %s: %s\n", printableText(settingsPath_).c_str(), reason.c_str());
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

// --- Backend: frames, keys, time -------------------------------------------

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

}  // namespace sdl

std::unique_ptr<Backend> makeSdlBackend(const SdlOptions& options) {
  return std::make_unique<sdl::SdlBackend>(options);
}

}  // namespace marevol
