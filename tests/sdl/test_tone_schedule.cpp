// The sound's timeline as the device renders it a buffer at a time: tones and
// silences to the sample, the bell with the tone rung with it whatever the
// device took in between, and the judgement of a freshly opened device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/melody.hpp"
#include "platform/sdl/tone_schedule.hpp"

namespace marevol::sdl {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kLeadIn = 2400;  // 50 ms
constexpr std::int64_t kBell = 5760;    // 120 ms

// A stretch of sound or of silence, in samples; a silence is at least 1 ms of
// zeros, as the recording's measure has it.
struct Stretch {
  bool sound;
  std::int64_t samples;
  bool operator==(const Stretch& o) const { return sound == o.sound && samples == o.samples; }
};

std::ostream& operator<<(std::ostream& os, const Stretch& r) {
  return os << (r.sound ? "sound " : "silence ") << r.samples;
}

// Stretches of the samples, the silence before the first sound included.
std::vector<Stretch> runs(const std::vector<float>& s) {
  std::vector<Stretch> out;
  const std::size_t gap = kRate / 1000;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    while (j < s.size() && s[j] == 0.0f) ++j;
    if (j > i && (j - i >= gap || i == 0 || j == s.size())) {
      out.push_back(Stretch{false, static_cast<std::int64_t>(j - i)});
    } else if (j > i && !out.empty()) {
      out.back().samples += static_cast<std::int64_t>(j - i);  // a short dip inside a sound
    }
    i = j;
    while (j < s.size() && s[j] != 0.0f) ++j;
    if (j > i) {
      if (!out.empty() && out.back().sound) {
        out.back().samples += static_cast<std::int64_t>(j - i);
      } else {
        out.push_back(Stretch{true, static_cast<std::int64_t>(j - i)});
      }
    }
    i = j;
  }
  if (!out.empty() && !out.back().sound) out.pop_back();  // the silence after the last sound
  return out;
}

// What is heard of the stretches scheduled: a square wave starts on its edge, at
// zero, so each sound that follows a silence gives its first sample to it.
std::vector<Stretch> heard(std::vector<Stretch> scheduled) {
  for (std::size_t i = 1; i < scheduled.size(); ++i) {
    if (scheduled[i].sound && !scheduled[i - 1].sound) {
      --scheduled[i].samples;
      ++scheduled[i - 1].samples;
    }
  }
  return scheduled;
}

void renderInto(ToneSchedule& schedule, std::vector<float>& out, std::int64_t samples) {
  const auto at = out.size();
  out.resize(at + static_cast<std::size_t>(samples));
  schedule.render(out.data() + at, static_cast<int>(samples));
}

std::int64_t samplesOf(double seconds) { return std::llround(seconds * kRate); }

// The bell rung from silence and a tone queued after it start together, so
// that the tone keeps its length: the device may have taken any part of the
// lead-in between the two calls (a buffer of a sound server's size, or the
// whole lead-in but one sample).
TEST(ToneSchedule, ToneRungWithTheBellStartsWithIt) {
  for (const std::int64_t between : {0, 1, 480, 2047, 2048, 2399}) {
    SCOPED_TRACE("device took " + std::to_string(between) + " samples between the bell and the tone");
    ToneSchedule schedule(kRate);
    std::vector<float> out;
    schedule.startBell();
    renderInto(schedule, out, between);
    schedule.queueTone(1047.0, 21586);
    schedule.queueTone(0.0, 3048);
    renderInto(schedule, out, 40000);
    EXPECT_EQ(runs(out), heard({{false, kLeadIn}, {true, 21586}}));
    EXPECT_TRUE(schedule.idle());
  }
}

// A bell alone from silence: after the lead-in, 120 ms. A bell rung while
// tones are queued: when they have played, however the device takes them.
TEST(ToneSchedule, BellAfterWhatIsQueued) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> tones;  // alternately sound and silence
    std::vector<Stretch> want;
  };
  const std::vector<Case> cases = {
      {"from silence", {}, {{false, kLeadIn}, {true, kBell}}},
      {"after a tone and a silence", {4800, 2400}, {{false, kLeadIn}, {true, 4800}, {false, 2400}, {true, kBell}}},
      {"over a tone's end", {4800}, {{false, kLeadIn}, {true, 4800 + kBell}}},
  };
  for (const Case& c : cases) {
    for (const int chunk : {1, 480, 2048}) {
      SCOPED_TRACE(std::string(c.name) + ", buffers of " + std::to_string(chunk));
      ToneSchedule schedule(kRate);
      for (std::size_t i = 0; i < c.tones.size(); ++i) schedule.queueTone(i % 2 == 0 ? 880.0 : 0.0, c.tones[i]);
      std::vector<float> out;
      renderInto(schedule, out, chunk);
      schedule.startBell();
      while (!schedule.idle()) renderInto(schedule, out, chunk);
      renderInto(schedule, out, 100);
      // The first buffer was rendered before the bell was rung.
      std::vector<Stretch> want = c.want;
      if (c.tones.empty()) want.front().samples += chunk;
      EXPECT_EQ(runs(out), heard(want));
    }
  }
}

// A melody sent the way the game sends it (each tone queued once only the
// keep-ahead is left), with the bell rung just before it: every note and
// silence to the sample, the first note too, in buffers of any size.
TEST(ToneSchedule, MelodyWithTheBellKeepsItsRhythm) {
  MelodySettings settings;
  const std::vector<MelodyPart> parts = interpretMelody("cdefcdc", settings);
  ASSERT_EQ(parts.size(), 14U);
  for (const int chunk : {441, 480, 2048, 4096}) {
    SCOPED_TRACE("buffers of " + std::to_string(chunk));
    ToneSchedule schedule(kRate);
    std::vector<float> out;
    schedule.startBell();
    for (const MelodyPart& part : parts) {
      schedule.queueTone(part.hz, samplesOf(part.seconds()));
      while (schedule.backlog() > samplesOf(ToneSchedule::kKeepAheadSeconds)) renderInto(schedule, out, chunk);
    }
    while (!schedule.idle()) renderInto(schedule, out, chunk);
    std::vector<Stretch> want = {{false, kLeadIn}};
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
      want.push_back(Stretch{parts[i].hz != 0, samplesOf(parts[i].seconds())});
    ASSERT_EQ(want[1], (Stretch{true, 21586}));
    ASSERT_EQ(want[2], (Stretch{false, 3048}));
    EXPECT_EQ(runs(out), heard(want));
  }
}

// A backlog far beyond the keep-ahead means the device stalled: the queue
// starts afresh with the new tone.
TEST(ToneSchedule, StalledQueueStartsAfresh) {
  ToneSchedule schedule(kRate);
  schedule.queueTone(440.0, samplesOf(0.6));
  EXPECT_EQ(schedule.backlog(), kLeadIn + samplesOf(0.6));
  schedule.queueTone(440.0, samplesOf(0.1));
  EXPECT_EQ(schedule.backlog(), kLeadIn + samplesOf(0.7));
  schedule.queueTone(440.0, samplesOf(0.2));
  EXPECT_EQ(schedule.backlog(), kLeadIn + samplesOf(0.2));
}

// The device's asks, buffer by buffer at a steady pace after a stall; the
// time it is judged warm.
TEST(DeviceWarmup, WarmOnceItAsksInRealTime) {
  struct Case {
    const char* name;
    int buffer;
    int quick;     // buffers asked for 10 ms apart after the first
    double stall;  // seconds without an ask after those
    double pace;   // share of real time, from then on
    double warmFrom, warmTo;
  };
  const double w = DeviceWarmup::kWindowSeconds, longest = DeviceWarmup::kLongestSeconds;
  const std::vector<Case> cases = {
      {"real time in big buffers", 2048, 0, 0.0, 1.0, w, w + 0.05},
      {"real time in small buffers", 480, 0, 0.0, 1.0, w, w + 0.02},
      {"a little slow", 2048, 0, 0.0, 0.95, w, w + 0.05},
      {"a buffer filled at once, then real time", 2048, 2, 0.0, 1.0, w, w + 0.07},
      {"a stall, then real time", 2048, 0, 1.2, 1.0, 1.2 + w, 1.2 + w + 0.1},
      // Under wine, while the sound server has not started the stream: a
      // period of the device every period and a half, after the device's
      // buffer was filled.
      {"two thirds of real time", 2048, 0, 0.0, 2.0 / 3.0, longest, longest + 0.07},
      {"two thirds in small buffers", 480, 0, 0.0, 2.0 / 3.0, longest, longest + 0.02},
      {"two thirds after a buffer filled at once", 2048, 2, 0.0, 2.0 / 3.0, longest, longest + 0.07},
      {"half of real time after a stall", 2048, 0, 0.8, 0.5, longest, longest + 0.09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceWarmup warmup(kRate);
    double t = 0.0;
    double warmAt = -1.0;
    for (int i = 0; i < 100000 && warmAt < 0.0 && t < 10.0; ++i) {
      warmup.asked(c.buffer, t);
      if (warmup.warm()) warmAt = t;
      if (i < c.quick) {
        t += 0.01;
      } else {
        t += static_cast<double>(c.buffer) / kRate / c.pace + (i == c.quick ? c.stall : 0.0);
      }
    }
    EXPECT_GE(warmAt, c.warmFrom);
    EXPECT_LE(warmAt, c.warmTo);
  }
}

}  // namespace
}  // namespace marevol::sdl
