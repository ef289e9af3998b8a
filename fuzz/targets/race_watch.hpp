// Checks the game state at the end of every race frame of a run. The game's
// run trace writes one frame record after each frame that ran to its end; a
// FrameWatch is the trace's output and calls back at each of those records,
// when the state is exactly the state the frame left behind. Nothing of the
// trace text is kept, so a watch costs no memory however long the run is.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "state/race_state.hpp"

namespace marevol::fuzz {

// "" when the state at the end of a race frame holds the invariants of the
// game state, else what is wrong:
// - windDir a whole number 0..7 and windStrength a whole number 1..10;
// - lives a whole number >= 0 (a frame runs only while lives are left);
// - scroll a whole number;
// - heading a whole number 0..7 and sail a whole number 0..3 when the boat was
//   drawn in the frame: always, unless Esc ended the key poll, which leaves
//   the two unclamped (and then the last key read is the Esc).
inline std::string frameInvariantBreach(const RaceState& st) {
  auto whole = [](float v) { return std::isfinite(v) && std::floor(v) == v; };
  auto wholeIn = [&](float v, float lo, float hi) { return whole(v) && v >= lo && v <= hi; };
  auto breach = [](const char* name, float v) {
    std::ostringstream out;
    out.precision(9);
    out << name << " = " << v;
    return out.str();
  };
  if (!wholeIn(st.windDir, 0, 7)) return breach("windDir", st.windDir);
  if (!wholeIn(st.windStrength, 1, 10)) return breach("windStrength", st.windStrength);
  if (!whole(st.lives) || st.lives < 0) return breach("lives", st.lives);
  if (!whole(st.scroll)) return breach("scroll", st.scroll);
  const bool escEnded = st.keyText == "\x1b";
  if (!escEnded) {
    if (!wholeIn(st.heading, 0, 7)) return breach("heading", st.heading);
    if (!wholeIn(st.sail, 0, 3)) return breach("sail", st.sail);
  }
  return "";
}

// A trace output that calls `onFrame` after each frame record and, when set,
// `onEvent` with the name of each event record ("crash", "victory", ...).
class FrameWatch : public std::streambuf {
 public:
  explicit FrameWatch(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {}

  void setEventCallback(std::function<void(std::string_view)> onEvent) { onEvent_ = std::move(onEvent); }
  std::size_t frames() const { return frames_; }

 protected:
  int_type overflow(int_type ch) override {
    if (ch != traits_type::eof()) take(traits_type::to_char_type(ch));
    return traits_type::not_eof(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize k = 0; k < n; ++k) take(s[k]);
    return n;
  }

 private:
  static constexpr std::string_view kFramePrefix = "{\"frame\":";
  static constexpr std::string_view kEventPrefix = "{\"event\":\"";

  void take(char c) {
    if (c != '\n') {
      if (length_ < head_.size()) head_[length_++] = c;
      return;
    }
    const std::string_view head(head_.data(), length_);
    if (head.substr(0, kFramePrefix.size()) == kFramePrefix) {
      ++frames_;
      onFrame_();
    } else if (onEvent_ && head.substr(0, kEventPrefix.size()) == kEventPrefix) {
      std::string_view name = head.substr(kEventPrefix.size());
      name = name.substr(0, name.find('"'));
      onEvent_(name);
    }
    length_ = 0;
  }

  std::function<void()> onFrame_;
  std::function<void(std::string_view)> onEvent_;
  // The start of the current line: enough for the record's kind and an event name.
  std::array<char, 40> head_{};
  std::size_t length_ = 0;
  std::size_t frames_ = 0;
};

}  // namespace marevol::fuzz
