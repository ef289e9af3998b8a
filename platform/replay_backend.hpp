// Plays a recorded session (or any input script) back in a real window: the
// keys and the clock come from the script by exactly the rules of the headless
// backend (a headless backend does that part inside), while the picture, the
// tones and the pacing go to the wrapped window backend. So a replay in the
// window gives the same trace and final screen as the recorded run and as a
// headless replay of the same file.
//
// Keys typed into the window during a replay are taken from it and ignored;
// the window stays responsive (closing it ends the program). A wait lasts in
// the window as long as it lasts on the virtual clock: a wait ended by a
// scripted key one tick, an empty wait line its full length.
#pragma once

#include <cstdint>
#include <memory>

#include "machine/backend.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"

namespace marevol {

class ReplayBackend : public Backend {
 public:
  ReplayBackend(Backend& window, Script script, TimeOfDay clockStart = TimeOfDay{12, 0, 0, 0});
  // Owns the window backend.
  ReplayBackend(std::unique_ptr<Backend> window, Script script, TimeOfDay clockStart = TimeOfDay{12, 0, 0, 0});
  ReplayBackend(std::unique_ptr<Backend> window, std::unique_ptr<ScriptSource> script,
                TimeOfDay clockStart = TimeOfDay{12, 0, 0, 0});
  ReplayBackend(const ReplayBackend&) = delete;
  ReplayBackend& operator=(const ReplayBackend&) = delete;

  void present(const Screen& screen) override;
  void beginFrame(std::uint64_t frame) override;
  void busyWait(std::uint64_t passes) override;
  void deliverKeys(KeySink& sink) override;
  TimeOfDay timeOfDay() override;
  bool waitTicks(std::int64_t ticks, WaitKind kind, KeySink& sink) override;
  void playTone(int hz, double seconds) override;
  void bell() override;
  bool echoText() const override;
  bool outputsFinished() override;

  // The script side, for tests and for reports.
  const HeadlessBackend& script() const { return script_; }

 private:
  // Lets the window wait for `ns` nanoseconds of the virtual clock, taking
  // (and dropping) whatever is typed meanwhile.
  void waitInWindow(std::uint64_t ns);

  std::unique_ptr<Backend> owned_;
  Backend& window_;
  HeadlessBackend script_;
};

}  // namespace marevol
