/*
 * Feeds note strings to interpretMelody and checks the list of parts it returns. A part has a
 * frequency in hz and a duration in ticks, and a silence is a part of 0 hz. Octave, length, tempo
 * and articulation live in a MelodySettings that the caller passes in and the commands change, so
 * a fresh one per string keeps test cases apart. Strings it cannot play raise FatalError.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/fatal.hpp"
#include "machine/melody.hpp"

namespace marevol {
namespace {

std::vector<int> frequencies(const std::vector<MelodyPart>& parts) {
  std::vector<int> hz;
  hz.reserve(parts.size());
  for (const auto& p : parts) hz.push_back(p.hz);
  return hz;
}

// The sounding frequency of a single note string.
int toneOf(const std::string& notes) {
  MelodySettings settings;
  auto parts = interpretMelody(notes, settings);
  EXPECT_FALSE(parts.empty()) << notes;
  // The EXPECT above does not stop the function, so an empty list needs this guard before front();
  // -1 matches no expected frequency.
  return parts.empty() ? -1 : parts.front().hz;
}

TEST(MelodyTest, GameMelodyPlaysSevenNotesWithTheirSilences) {
  MelodySettings settings;
  auto parts = interpretMelody("cdefcdc", settings);
  ASSERT_EQ(parts.size(), 14u);
  const int notes[7] = {1047, 1175, 1319, 1397, 1047, 1175, 1047};
  double total = 0;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parts[2 * i].hz, notes[i]);
    // 200 units split 7 to 1 into 175 and 25; at 1.5 ticks a unit, rounded down, that is 262 and
    // 37.
    EXPECT_EQ(parts[2 * i].ticks, 262);
    EXPECT_EQ(parts[2 * i + 1].hz, 0);
    EXPECT_EQ(parts[2 * i + 1].ticks, 37);
    total += parts[2 * i].seconds() + parts[2 * i + 1].seconds();
  }
  EXPECT_NEAR(parts[0].seconds(), 0.450, 0.001);
  EXPECT_NEAR(total, 3.6, 0.01);
  // The game's melody leaves every setting at its start value.
  MelodySettings defaults;
  EXPECT_EQ(settings.tempo, defaults.tempo);
  EXPECT_EQ(settings.length, defaults.length);
  EXPECT_EQ(settings.octave, defaults.octave);
  EXPECT_EQ(settings.articulation, defaults.articulation);
}

TEST(MelodyTest, UpperCaseAndBlanksAreAlike) {
  MelodySettings a, b;
  // Two settings objects, since the order in which the two calls run is unspecified.
  EXPECT_EQ(frequencies(interpretMelody("CdEf", a)), frequencies(interpretMelody("c D e F", b)));
}

TEST(MelodyTest, OctaveFourScaleWithAccidentals) {
  // Octave 6 is the table itself; octave 4 rounds its quarters, halves up.
  const std::pair<const char*, std::vector<int>> scales[] = {
      {"c c# d d+ e f f# g g# a a# b", {1047, 1109, 1175, 1245, 1319, 1397, 1480, 1568, 1661, 1760, 1865, 1976}},
      {"O6 c c# d d+ e f f# g g# a a# b", {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902}},
  };
  for (const auto& [notes, hz] : scales) {
    MelodySettings settings;
    auto parts = interpretMelody(notes, settings);
    std::vector<int> sounding;
    for (const auto& p : parts)
      if (p.hz != 0) sounding.push_back(p.hz);
    EXPECT_EQ(sounding, hz) << notes;
  }
}

TEST(MelodyTest, FrequenciesAcrossOctaves) {
  struct Case {
    const char* notes;
    int hz;
  };
  // Each octave below 6 halves the table value before rounding: O3c is 4186 / 8 = 523.25. N counts
  // semitones with c of octave 0 as 1, so N49 is 48 semitones up, the c of octave 4.
  const std::vector<Case> cases = {
      {"O6c", 4186},  {"O6b", 7902}, {"O5c", 2093},  {"O3c", 523},  // 523.25
      {"O0c", 65},    {"O0a", 110},  {"O1c#", 139},                 // 138.59 -> 139
      {"O2e", 330},                                                 // 329.625
      {"o4>c", 2093}, {"o4<c", 523}, {"O6>c", 4186}, {"O0<c", 65},  // octave stays in 0..6
      {"b#", 2093},   {"c-", 988},   {"e-", 1245},                  // across the octave edge
      {"N1", 65},     {"N49", 1047}, {"N84", 7902},
  };
  for (const auto& c : cases) EXPECT_EQ(toneOf(c.notes), c.hz) << c.notes;
}

struct DurationCase {
  const char* notes;
  std::vector<MelodyPart> parts;
};

TEST(MelodyTest, LengthsTemposDotsRestsAndArticulation) {
  // The values fit D = 96000 / (tempo * length), rounded down, with start values 120 and 4:
  // T255L64 gives 96000 / 16320 = 5.88, so 5. Each dot multiplies D by 1.5, so two give 200 * 2.25
  // = 450. Units become ticks at 1.5 each, rounded down: 87 units are 130.5, so 130.
  const std::vector<DurationCase> cases = {
      {"L8c", {{1047, 130}, {0, 18}}},  // D = 100: 87 and 12 units
      {"c8", {{1047, 130}, {0, 18}}},
      {"T240c", {{1047, 130}, {0, 18}}},
      {"c.", {{1047, 393}, {0, 55}}},   // D = 300: 262 and 37 units
      {"c..", {{1047, 589}, {0, 84}}},  // D = 450: 393 and 56 units
      {"T255L64c", {{1047, 6}}},        // D = 5: 4 units sound, no silence
      {"MLc", {{1047, 300}}},           // legato: all 200 units sound
      {"MSc", {{1047, 225}, {0, 75}}},  // staccato: 150 and 50 units
      {"MSMNc", {{1047, 262}, {0, 37}}},
      {"P4", {{0, 300}}},
      {"P8.", {{0, 225}}},
      {"N0", {{0, 300}}},
      {"L2N49", {{1047, 525}, {0, 75}}},  // D = 400: 350 and 50 units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notes);
    MelodySettings settings;
    auto parts = interpretMelody(c.notes, settings);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].hz, c.parts[i].hz) << i;
      EXPECT_EQ(parts[i].ticks, c.parts[i].ticks) << i;
    }
  }
}

TEST(MelodyTest, SettingsPersistIntoLaterStrings) {
  MelodySettings settings;
  interpretMelody("O5L8T60MLMB", settings);
  EXPECT_EQ(settings.octave, 5);
  EXPECT_EQ(settings.length, 8);
  EXPECT_EQ(settings.tempo, 60);
  // Articulation counts the sounding eighths of a note: 8 is legato, with no silence after it.
  EXPECT_EQ(settings.articulation, 8);
  EXPECT_FALSE(settings.foreground);
  auto parts = interpretMelody("c", settings);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].hz, 2093);
  EXPECT_EQ(parts[0].ticks, 300);  // D = 200, all of it sounding
  interpretMelody("MF", settings);
  EXPECT_TRUE(settings.foreground);
  // A length after a note is for that note only.
  interpretMelody("c16", settings);
  EXPECT_EQ(settings.length, 8);
}

TEST(MelodyTest, RefusedNoteStrings) {
  // Covers values just outside the ranges, missing numbers and unknown characters. O0c- and O6b#
  // leave the octave range through an accidental and are refused, whereas < and > stop at its
  // edge.
  const std::vector<const char*> bad = {"h",    "x",   "O7",   "O",    "L0",           "L65", "L",   "T31",
                                        "T256", "N85", "N",    "M",    "MX",           "c0",  "c65", "P0",
                                        "P65",  "P",   "O0c-", "O6b#", "L99999999999", ";",   "c,"};
  for (const char* notes : bad) {
    SCOPED_TRACE(notes);
    MelodySettings settings;
    try {
      interpretMelody(notes, settings);
      ADD_FAILURE() << "not refused";
    } catch (const FatalError& e) {
      // Another exception type would escape the loop and fail the test.
      EXPECT_STREQ(e.what(), kIllegalFunctionCall);
    }
  }
}

TEST(MelodyTest, AcceptedLimits) {
  // Both ends of each range are in, along with the empty string and lower-case mode commands.
  const std::vector<const char*> good = {"O0",  "O6", "L1",  "L64", "T32", "T255", "N0",
                                         "N84", "P1", "P64", "c1",  "c64", "",     "mnmlmsmfmb"};
  for (const char* notes : good) {
    MelodySettings settings;
    EXPECT_NO_THROW(interpretMelody(notes, settings)) << notes;
  }
}

}  // namespace
}  // namespace marevol
