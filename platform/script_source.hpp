// What a script-driven backend asks of its input script, in the order a run
// asks it: at each race frame (frames only count up) the keys and the clock
// readings of that frame, and at each blocking point the next wait line.
// A script held in memory answers from its maps; a script file is read as a
// stream (platform/script_file.hpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/script.hpp"

namespace marevol {

class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // Race frame `frame` begins: its keys and its clock readings, in order
  // (both vectors are emptied first).
  virtual void frameEvents(std::uint64_t frame, std::vector<KeyDown>& keys, std::vector<TimeOfDay>& clocks) = 0;
  // The keys of the next wait line; false when no wait line is left.
  virtual bool nextWait(std::vector<KeyDown>& keys) = 0;
  // A copy that goes on from the same place (a backend's snapshot).
  virtual std::unique_ptr<ScriptSource> clone() const = 0;
};

// A script held in memory (tests, tools; a script file whose frame lines are
// not in order). Frames may be asked in any order.
class ScriptInMemory final : public ScriptSource {
 public:
  explicit ScriptInMemory(Script script) : script_(std::move(script)) {}
  void frameEvents(std::uint64_t frame, std::vector<KeyDown>& keys, std::vector<TimeOfDay>& clocks) override {
    keys.clear();
    clocks.clear();
    if (auto it = script_.frameKeys.find(frame); it != script_.frameKeys.end()) keys = it->second;
    if (auto it = script_.clocks.find(frame); it != script_.clocks.end()) clocks = it->second;
  }
  bool nextWait(std::vector<KeyDown>& keys) override {
    if (nextWait_ >= script_.waits.size()) return false;
    keys = script_.waits[nextWait_++];
    return true;
  }
  std::unique_ptr<ScriptSource> clone() const override { return std::make_unique<ScriptInMemory>(*this); }

 private:
  Script script_;
  std::size_t nextWait_ = 0;
};

// Owns a script source; a copy clones it, so the owner can be copied.
class ScriptHandle {
 public:
  explicit ScriptHandle(std::unique_ptr<ScriptSource> source) : source_(std::move(source)) {}
  ScriptHandle(const ScriptHandle& other) : source_(other.source_->clone()) {}
  ScriptHandle& operator=(const ScriptHandle& other) {
    if (this != &other) source_ = other.source_->clone();
    return *this;
  }
  ScriptHandle(ScriptHandle&&) noexcept = default;
  ScriptHandle& operator=(ScriptHandle&&) noexcept = default;
  ScriptSource* operator->() const { return source_.get(); }

 private:
  std::unique_ptr<ScriptSource> source_;
};

}  // namespace marevol
