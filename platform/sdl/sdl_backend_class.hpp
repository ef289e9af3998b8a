// The desktop backend's class, shared by the files that implement it, each
// with one job: sdl_backend.cpp (start, end, the settings, the pacing and the
// waits), sdl_window.cpp (the picture, the title, fullscreen and screenshots),
// sdl_input.cpp (keys and game controllers) and sdl_sound.cpp (tones and the
// bell). Nothing outside platform/sdl/ includes it.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/backend.hpp"
#include "machine/fatal.hpp"
#include "machine/screen.hpp"
#include "os/stop_signals.hpp"
#include "platform/sdl/key_repeat.hpp"
#include "platform/sdl/picture_scaler.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/settings_file.hpp"
#include "platform/sdl/window_layout.hpp"

namespace marevol::sdl {

using Clock = std::chrono::steady_clock;

inline constexpr double kTickSeconds = 65536.0 / 1193180.0;
// The longest single sleep while blocked: events, signals and redraws are
// looked at least this often.
inline constexpr int kSliceMs = 20;
// Unpaced, the picture is drawn at most this often and events are taken at
// most this often; the newest frame is drawn before anything blocks.
inline constexpr auto kUnpacedRedraw = std::chrono::milliseconds(16);
inline constexpr auto kUnpacedPump = std::chrono::milliseconds(1);
// While paused nothing moves: the wait wakes for events and signals only,
// and at least this often.
inline constexpr int kPausedSliceMs = 250;
// At the end, the display server's time to take SDL's last messages to the
// window before the window goes (see ~SdlBackend).
inline constexpr Uint32 kCloseGraceMs = 30;
// Held-key numbers of controller buttons and stick directions (key codes of
// the keyboard stay below these).
inline constexpr std::int64_t kControllerId = std::int64_t{1} << 40;
inline constexpr std::int64_t kStickId = kControllerId + 1000;
// How long a note (a screenshot written) stays in the title.
inline constexpr auto kNoteShown = std::chrono::seconds(4);
// A course's time stays through the melody, the wait and the next course's start.
inline constexpr auto kCourseNoteShown = std::chrono::seconds(12);
// The screenshot key's picture: 5 x 12 pixels per screen pixel, exactly 4:3.
inline constexpr int kShotScaleX = 5, kShotScaleY = 12;

// Held below about 30 years, far inside the clock's range.
inline Clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, 1e9)));
}

// The desktop backend (see sdl_backend.hpp for what it does).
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
  void showNote(const std::string& note) override { setNote(note, kCourseNoteShown); }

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
  // Controller mappings from gamecontrollerdb.txt beside the settings file,
  // for pads that SDL does not know yet.
  void loadControllerMappings();
  void saveSettings();

  // Pause and title.
  void setPause(PauseState state);
  void setNote(const std::string& note, Clock::duration shown = kNoteShown);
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
  std::vector<Span> rowPending_;  // per row, the columns presented but not converted
  std::vector<Span> rowDrawn_;    // per row, the columns converted but not drawn
  bool anyPending_ = false;
  std::vector<std::uint32_t> picture_;
  PictureScaler scaler_;
  std::vector<DrawnRect> drawn_;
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
  KeyRepeat repeat_;
  std::vector<KeyDown> heldKeys_;
  bool heldAwaitsText_ = false;  // its keys come with the text input that follows
  bool dropText_ = false;        // the desktop's own repeat of a text key

  int stickX_ = 0, stickY_ = 0;  // the left stick: -1, 0 or 1 on each axis

  // The player's settings file and the keys of their own it gives.
  Settings settings_;
  std::string settingsPath_;
  // The file's text as read (or first written): a change rewrites one line
  // of it. Never written when the file was there but could not be read.
  std::string settingsText_;
  bool settingsWritable_ = true;
  std::map<SDL_Keycode, KeyDown> ownKeys_;
  std::map<int, KeyDown> ownButtons_;  // controller buttons (SDL_GameControllerButton)
  bool lineInput_ = false;             // a file name is being typed: keys of one's own are off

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

  std::unique_ptr<ToneOutput> audio_;
  Clock::time_point toneEnd_{};
  Clock::time_point lastIdleCheck_{};
};

}  // namespace marevol::sdl
