#include "platform/sdl/sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/fatal.hpp"
#include "platform/png_writer.hpp"
#include "platform/printable.hpp"
#include "platform/stop_signals.hpp"
#include "platform/sdl/picture_scaler.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/screenshot_file.hpp"

namespace marevol {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "MAREVOL II";
constexpr double kTickSeconds = 65536.0 / 1193180.0;
// The longest single sleep while blocked: events, signals and redraws are
// looked at least this often.
constexpr int kSliceMs = 20;
// Unpaced, the picture is drawn at most this often; the newest frame is drawn
// before anything blocks.
constexpr auto kUnpacedRedraw = std::chrono::milliseconds(16);
// The screenshot key's picture: 5 x 12 pixels per screen pixel, exactly 4:3.
constexpr int kShotScaleX = 5, kShotScaleY = 12;

// --- keys ------------------------------------------------------------------

// Appends the code page 437 characters of UTF-8 text (also the symbols that
// code page 437 shows for the codes below 32 and 127, so "§" typed gives 21,
// as it does on the original keyboard); characters that code page 437 lacks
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
    {SDLK_UP, KeyDown::kScanUp},       {SDLK_DOWN, KeyDown::kScanDown}, {SDLK_LEFT, KeyDown::kScanLeft},
    {SDLK_RIGHT, KeyDown::kScanRight}, {SDLK_F1, 59},                   {SDLK_F2, 60},
    {SDLK_F3, 61},                     {SDLK_F4, 62},                   {SDLK_F5, 63},
    {SDLK_F6, 64},                     {SDLK_F7, 65},                   {SDLK_F8, 66},
    {SDLK_F9, 67},                     {SDLK_F10, KeyDown::kScanF10},   {SDLK_HOME, 71},
    {SDLK_PAGEUP, 73},                 {SDLK_END, 79},                  {SDLK_PAGEDOWN, 81},
    {SDLK_INSERT, 82},                 {SDLK_DELETE, 83},
};

// The keypad without Num Lock: the same keys as the arrows and the block
// above them, with their scan codes.
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_8, KeyDown::kScanUp}, {SDLK_KP_2, KeyDown::kScanDown}, {SDLK_KP_4, KeyDown::kScanLeft},
    {SDLK_KP_6, KeyDown::kScanRight}, {SDLK_KP_7, 71}, {SDLK_KP_9, 73}, {SDLK_KP_1, 79}, {SDLK_KP_3, 81},
    {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
};

bool isModifierKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
      return true;
    default:
      return false;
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
  // Handles every event that is waiting.
  void pumpEvents();
  void handleEvent(const SDL_Event& e);
  void handleKeyDown(const SDL_KeyboardEvent& k);
  // Sleeps until `deadline`, taking events; with a sink, returns true as soon
  // as a key-down has been handed to it.
  bool sleepUntil(Clock::time_point deadline, KeySink* sink);
  // One blocking slice: waits for an event for at most `ms` and handles it.
  void waitForEvent(int ms);
  bool handKeys(KeySink& sink);

  // Drawing.
  void drawIfDue(bool force);
  void draw();
  SDL_Rect pictureRect(int outW, int outH) const;
  void toggleFullscreen();
  void saveScreenshot();
  void saveWindowPicture(const std::string& path);

  SdlOptions options_;
  StopSignals signals_;
  SDL_Window* window_ = nullptr;

  std::vector<std::uint32_t> picture_;  // 0x00RRGGBB of the last presented frame
  sdl::PictureScaler scaler_;
  SDL_Rect pictureRect_{0, 0, 0, 0};    // where the picture lies in the window
  bool wholeWindow_ = true;             // borders and all must be drawn again
  bool drawPending_ = true;             // the window does not show picture_ yet
  Clock::time_point lastDraw_{};

  std::deque<KeyDown> keys_;
  bool quit_ = false;
  bool outputFailed_ = false;   // a screenshot could not be written
  bool exitShotWritten_ = false;

  bool paced_ = true;
  Clock::duration framePeriod_{};
  Clock::time_point frameStart_{};
  bool framesStarted_ = false;
  std::uint64_t passes_ = 0;  // busy-wait passes of the frame under way

  std::unique_ptr<sdl::ToneOutput> audio_;
  Clock::time_point toneEnd_{};
};

// Held below about 30 years, far inside the clock's range.
Clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

SdlBackend::SdlBackend(const SdlOptions& options)
    : options_(options), picture_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u) {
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

  int scale = options_.scale;
  const int baseW = kScreenWidth, baseH = options_.noAspect ? kScreenHeight : 480;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0) {
      SDL_DisplayMode mode;
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = SDL_Rect{0, 0, mode.w, mode.h};
      else usable = SDL_Rect{0, 0, 1280, 1024};
    }
    // Leave room for the window's frame.
    scale = std::max(1, std::min(usable.w * 95 / 100 / baseW, usable.h * 95 / 100 / baseH));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, baseW * scale, baseH * scale,
                             flags);
  if (window_ == nullptr) {
    std::string reason = SDL_GetError();
    SDL_Quit();
    throw std::runtime_error("cannot open a window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  if (SDL_GetWindowSurface(window_) == nullptr) {
    std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw std::runtime_error("cannot draw in the window: " + reason);
  }
  SDL_StartTextInput();

  paced_ = options_.fps > 0.0 && std::isfinite(options_.fps);
  if (paced_) framePeriod_ = toDuration(1.0 / options_.fps);
  if (!options_.mute) audio_ = std::make_unique<sdl::ToneOutput>();

  draw();
}

SdlBackend::~SdlBackend() {
  outputsFinished();
  audio_.reset();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlBackend::outputsFinished() {
  if (!exitShotWritten_ && !options_.exitScreenshot.empty()) saveWindowPicture(options_.exitScreenshot);
  exitShotWritten_ = true;
  return !outputFailed_;
}

// --- events ----------------------------------------------------------------

void SdlBackend::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) handleEvent(e);
  if (drawPending_) drawIfDue(false);
}

void SdlBackend::waitForEvent(int ms) {
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, std::max(1, ms)) != 0) handleEvent(e);
  pumpEvents();
}

void SdlBackend::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          wholeWindow_ = true;
          drawPending_ = true;
          drawIfDue(true);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      handleKeyDown(e.key);
      break;
    case SDL_TEXTINPUT:
      appendTypedText(e.text.text, keys_);
      break;
    default:
      break;
  }
}

void SdlBackend::handleKeyDown(const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  const Uint16 mod = k.keysym.mod;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
    if (k.repeat == 0) toggleFullscreen();
    return;
  }
  if (sym == SDLK_F11) {
    if (k.repeat == 0) toggleFullscreen();
    return;
  }
  if (sym == SDLK_F12) {
    if (k.repeat == 0) saveScreenshot();
    return;
  }
  if (isModifierKey(sym)) {
    // Held down, a modifier ends a wait once; its repeats carry nothing.
    if (k.repeat == 0) keys_.push_back(KeyDown::modifier());
    return;
  }
  for (const ExtendedKey& x : kExtendedKeys) {
    if (x.sym == sym) {
      keys_.push_back(KeyDown::extended(x.scan));
      return;
    }
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const ExtendedKey& x : kKeypadKeys) {
      if (x.sym == sym) {
        keys_.push_back(KeyDown::extended(x.scan));
        return;
      }
    }
  }
  switch (sym) {
    case SDLK_ESCAPE: keys_.push_back(KeyDown::character(27)); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keys_.push_back(KeyDown::character(13)); return;
    case SDLK_BACKSPACE: keys_.push_back(KeyDown::character(8)); return;
    case SDLK_TAB: keys_.push_back(KeyDown::character(9)); return;
    default: break;
  }
  // Ctrl with a letter gives its control character (the text input sends
  // nothing for it); every other character key arrives as typed text.
  if ((mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0 && sym >= SDLK_a && sym <= SDLK_z)
    keys_.push_back(KeyDown::character(static_cast<std::uint8_t>(sym - SDLK_a + 1)));
}

bool SdlBackend::handKeys(KeySink& sink) {
  if (keys_.empty()) return false;
  // The sink may throw (it never does for the service's keyboard); keys are
  // taken off the queue one at a time so that none is handed over twice.
  while (!keys_.empty()) {
    const KeyDown key = keys_.front();
    keys_.pop_front();
    sink.keyDown(key);
  }
  return true;
}

bool SdlBackend::sleepUntil(Clock::time_point deadline, KeySink* sink) {
  for (;;) {
    pumpEvents();
    checkStop();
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

// --- Backend ---------------------------------------------------------------

void SdlBackend::present(const Screen& screen) {
  checkStop();
  const std::uint8_t* px = screen.pixels();
  std::uint32_t colours[16];
  for (int c = 0; c < 16; ++c) {
    const Rgb& rgb = kDisplayColours[static_cast<std::size_t>(screen.displayColour(c))];
    colours[c] = (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
  }
  bool changed = false;
  for (std::size_t i = 0; i < picture_.size(); ++i) {
    const std::uint32_t v = colours[px[i] & 15];
    if (picture_[i] != v) {
      picture_[i] = v;
      changed = true;
    }
  }
  if (changed) drawPending_ = true;
  pumpEvents();
  drawIfDue(paced_);
  checkStop();
}

void SdlBackend::beginFrame(std::uint64_t) {
  checkStop();
  if (!paced_) {
    pumpEvents();
    checkStop();
    passes_ = 0;
    return;
  }
  const auto now = Clock::now();
  if (!framesStarted_) {
    framesStarted_ = true;
    frameStart_ = now;
  } else {
    const double extra = static_cast<double>(passes_) * options_.secondsPerPass;
    const auto deadline = frameStart_ + framePeriod_ + toDuration(std::min(extra, 3600.0));
    drawIfDue(true);
    sleepUntil(deadline, nullptr);
    // A frame that starts more than a period late (after a wait, a melody or a
    // slow machine) starts a new schedule instead of hurrying to catch up.
    const auto started = Clock::now();
    frameStart_ = started - deadline > framePeriod_ ? started : deadline;
  }
  passes_ = 0;
}

void SdlBackend::busyWait(std::uint64_t passes) {
  checkStop();
  passes_ = passes_ > UINT64_MAX - passes ? UINT64_MAX : passes_ + passes;
}

void SdlBackend::deliverKeys(KeySink& sink) {
  checkStop();
  pumpEvents();
  checkStop();
  handKeys(sink);
}

TimeOfDay SdlBackend::timeOfDay() {
  checkStop();
  // The local time of day, advancing in ticks of 65536/1193180 s as the
  // original platform's clock did, then truncated to hundredths.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(t);
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + std::min(local.tm_sec, 59) +
                   std::chrono::duration<double>(sinceSecond).count();
  seconds = std::floor(seconds / kTickSeconds) * kTickSeconds;
  auto hundredths = static_cast<long long>(std::floor(seconds * 100.0 + 1e-6));
  hundredths = std::clamp(hundredths, 0LL, 8639999LL);
  return TimeOfDay::fromHundredths(hundredths);
}

bool SdlBackend::waitTicks(std::int64_t ticks, WaitKind, KeySink& sink) {
  checkStop();
  drawIfDue(true);
  // Keys that arrived since the last delivery count as arriving now.
  pumpEvents();
  checkStop();
  if (handKeys(sink)) return true;
  if (ticks == 0) return false;
  const Clock::time_point deadline =
      ticks < 0 ? Clock::time_point::max() : Clock::now() + toDuration(static_cast<double>(ticks) * kTickSeconds);
  return sleepUntil(deadline, &sink);
}

void SdlBackend::playTone(int hz, double seconds) {
  checkStop();
  drawIfDue(true);
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  seconds = std::min(seconds, 86400.0);
  // Tones that follow each other (a melody) are timed back to back from the
  // previous tone's end, so that the calls between them add no time.
  const auto now = Clock::now();
  const auto start = (now >= toneEnd_ && now - toneEnd_ < std::chrono::milliseconds(10)) ? toneEnd_ : now;
  toneEnd_ = start + toDuration(seconds);
  if (audio_) audio_->queueTone(hz, seconds);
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

void SdlBackend::drawIfDue(bool force) {
  if (!drawPending_) return;
  if (!force && Clock::now() - lastDraw_ < kUnpacedRedraw) return;
  draw();
}

void SdlBackend::draw() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  const SDL_Rect dst = pictureRect(surface->w, surface->h);
  if (dst.x != pictureRect_.x || dst.y != pictureRect_.y || dst.w != pictureRect_.w || dst.h != pictureRect_.h) {
    pictureRect_ = dst;
    scaler_.resize(kScreenWidth, kScreenHeight, dst.w, dst.h);
    wholeWindow_ = true;
  }
  int first = 0, last = 0;
  scaler_.update(picture_.data(), first, last);
  if (wholeWindow_) {
    first = 0;
    last = dst.h;
  }
  if (first < last) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const SDL_PixelFormat* f = surface->format;
    if (wholeWindow_) SDL_FillRect(surface, nullptr, SDL_MapRGB(f, 0, 0, 0));
    const bool plain = f->BytesPerPixel == 4 && f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0 &&
                       f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    for (int y = first; y < last; ++y) {
      const std::uint32_t* in = scaler_.row(y);
      auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                  static_cast<std::ptrdiff_t>(dst.y + y) * surface->pitch +
                  static_cast<std::ptrdiff_t>(dst.x) * f->BytesPerPixel;
      if (plain) {
        auto* o = reinterpret_cast<std::uint32_t*>(out);
        for (int x = 0; x < dst.w; ++x) o[x] = in[x] | f->Amask;
        continue;
      }
      for (int x = 0; x < dst.w; ++x) {
        const std::uint32_t v = in[x];
        const Uint32 p =
            SDL_MapRGB(f, static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v));
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * f->BytesPerPixel, &p, f->BytesPerPixel);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  if (wholeWindow_) {
    SDL_UpdateWindowSurface(window_);
  } else if (first < last) {
    const SDL_Rect rows{dst.x, dst.y + first, dst.w, last - first};
    SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
  }
  wholeWindow_ = false;
  drawPending_ = false;
  lastDraw_ = Clock::now();
}

void SdlBackend::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  wholeWindow_ = true;
  drawPending_ = true;
}

void SdlBackend::saveScreenshot() {
  std::string name;
  std::FILE* f = sdl::createScreenshotFile("marevol", name);
  if (f == nullptr) {
    std::fprintf(stderr, "marevol: cannot write a screenshot: %s\n", name.c_str());
    outputFailed_ = true;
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
    std::fprintf(stderr, "marevol: cannot write %s: %s\n", name.c_str(),
                 reason.empty() ? std::strerror(errno) : reason.c_str());
    std::remove(name.c_str());
    outputFailed_ = true;
    return;
  }
  std::printf("Screenshot written: %s\n", name.c_str());
  if (std::fflush(stdout) != 0) outputFailed_ = true;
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
