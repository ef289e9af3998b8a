// A game brought to its first race frame on a course file, driven frame by
// frame, with snapshots that put it back to an earlier frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.hpp"
#include "state/game.hpp"
#include "support/temp_dir.hpp"

namespace marevol::bench {

// The headless backend with keys handed over by a function at each frame's key
// poll (instead of from a script), so that a driver can decide them from the
// game state or replay them by frame index.
class BenchBackend : public HeadlessBackend {
 public:
  using KeySource = std::function<void(std::vector<KeyDown>& keys)>;
  BenchBackend();
  void beginFrame(std::uint64_t frame) override;
  void deliverKeys(KeySink& sink) override;
  void setKeySource(KeySource source) { source_ = std::move(source); }
  // The keys handed over in the current frame.
  const std::vector<KeyDown>& frameKeys() const { return keys_; }

 private:
  KeySource source_;
  std::vector<KeyDown> keys_;
  bool delivered_ = true;
};

// Everything a race frame reads or writes, so that a game can be put back.
struct Snapshot {
  RaceState st;
  Screen screen;
  Keyboard keyboard;
  RandomGenerator random;
  HeadlessBackend backend;
  FrameRecord frame;
};

// A game started headless on one course file (title wait ended by a key) and
// brought to its first race frame.
class Session {
 public:
  explicit Session(const std::string& courseFileText);
  Game& game() { return *game_; }
  Service& svc() { return *svc_; }
  BenchBackend& backend() { return *backend_; }
  Snapshot snapshot() const;
  void restore(const Snapshot& s);
  // One frame as the frame loop runs it (begin, steps, present, trace).
  FrameEnd frame();
  bool racing() const { return racing_; }

 private:
  support::TempDir dir_{"marevol-bench"};
  std::unique_ptr<BenchBackend> backend_;
  std::unique_ptr<Service> svc_;
  std::unique_ptr<Game> game_;
  bool racing_ = false;
};

}  // namespace marevol::bench
