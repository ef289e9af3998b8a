// The fuzz targets' bodies over their kept inputs: every seed of
// fuzz/corpus/<target>/ and every input of a past finding in
// fuzz/regressions/<target>/. An input passes when the target body returns:
// the program handled it (a fatal report shown by the game counts as handled)
// and no property of the target broke.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_targets.hpp"
#include "fuzz/targets/race_watch.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;

// The name does double duty: it is the directory under fuzz/corpus and fuzz/regressions, and the
// suffix of the generated test name. It must therefore be unique and hold only letters, digits and
// underscores. The int that a body returns is ignored by runAll; only an exception marks a
// failure.
struct Target {
  const char* name;
  int (*body)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"course_file", fuzz::fuzzCourseFile},
    {"turtle", fuzz::fuzzTurtle},
    {"number_text", fuzz::fuzzNumberText},
    {"melody", fuzz::fuzzMelody},
    {"script", fuzz::fuzzScript},
    {"options", fuzz::fuzzOptions},
    {"course_check", fuzz::fuzzCourseCheck},
};

// A missing directory gives an empty list, because directory_iterator would throw on it. The paths
// are sorted since the iteration order is unspecified and failures should come in the same order
// on every machine.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  // Only the top level is read, and names starting with a dot are left out, so a placeholder such
  // as .gitkeep is not taken for an input.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the body on every file; returns how many there were.
std::size_t runAll(const Target& target, const fs::path& dir) {
  const std::vector<fs::path> files = filesIn(dir);
  for (const fs::path& file : files) {
    const std::vector<std::uint8_t> bytes = readBytes(file);
    try {
      // For an empty file the size is 0 and data() may be null, so a body has to look at the size
      // before it reads. The handlers sit inside the loop: a failing input is reported with its
      // path and the remaining files still run.
      target.body(bytes.data(), bytes.size());
    } catch (const fuzz::PropertyViolation& e) {
      ADD_FAILURE() << file << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << file << ": unexpected exception: " << e.what();
    }
  }
  return files.size();
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, SeedCorpusRunsClean) {
  const fs::path dir = fs::path(MAREVOL_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  // Without this check a wrong source path or an empty directory would pass, since runAll over no
  // files reports nothing.
  EXPECT_GT(runAll(GetParam(), dir), 0u) << "no seed inputs in " << dir;
}

TEST_P(FuzzInputs, PastFindingsRunClean) {
  // The count is dropped on purpose: a target with no past findings may have no directory at all.
  runAll(GetParam(), fs::path(MAREVOL_SOURCE_DIR) / "fuzz" / "regressions" / GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// The frame check that the course-file target and the soak run apply.
TEST(FuzzFrameInvariants, BreachesAreNamed) {
  // The accepted state sits at the edges of several ranges: no lives left, heading 7, and a scroll
  // that is negative but whole. The cases below then step over such an edge, for example heading 8
  // or lives -1.
  RaceState good;
  good.windDir = 2;
  good.windStrength = 6;
  good.lives = 0;
  good.scroll = -17;
  good.heading = 7;
  good.sail = 3;
  EXPECT_EQ(fuzz::frameInvariantBreach(good), "");

  struct Case {
    const char* name;
    void (*change)(RaceState&);
    const char* breach;  // start of the message, "" for none
  };
  const Case cases[] = {
      {"wind direction 8", [](RaceState& s) { s.windDir = 8; }, "windDir"},
      {"wind direction -1", [](RaceState& s) { s.windDir = -1; }, "windDir"},
      {"wind direction 2.5", [](RaceState& s) { s.windDir = 2.5f; }, "windDir"},
      {"wind strength 0", [](RaceState& s) { s.windStrength = 0; }, "windStrength"},
      {"wind strength 11", [](RaceState& s) { s.windStrength = 11; }, "windStrength"},
      {"lives -1", [](RaceState& s) { s.lives = -1; }, "lives"},
      {"scroll 0.5", [](RaceState& s) { s.scroll = 0.5f; }, "scroll"},
      {"heading 8", [](RaceState& s) { s.heading = 8; }, "heading"},
      {"sail -1", [](RaceState& s) { s.sail = -1; }, "sail"},
      {"sail 4 after Esc",
       [](RaceState& s) {
         // A sail or heading out of range is accepted while keyText holds Esc. The last case shows
         // that another key, a space, gives no such exemption.
         s.sail = 4;
         s.keyText = "\x1b";
       },
       ""},
      {"heading 9 after Esc",
       [](RaceState& s) {
         s.heading = 9;
         s.keyText = "\x1b";
       },
       ""},
      {"heading 9 after a space",
       [](RaceState& s) {
         s.heading = 9;
         s.keyText = " ";
       },
       "heading"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so a breach can come only from its own change.
    RaceState st = good;
    c.change(st);
    const std::string breach = fuzz::frameInvariantBreach(st);
    // The empty breach needs its own branch: every string starts with "", so the prefix test below
    // would accept any message.
    if (*c.breach == '\0') {
      EXPECT_EQ(breach, "") << c.name;
    } else {
      EXPECT_EQ(breach.rfind(c.breach, 0), 0u) << c.name << ": " << breach;
    }
  }
}

TEST(FuzzFrameWatch, CallsBackAtFrameRecordsOnly) {
  int calls = 0;
  // The watch is a stream buffer: whatever is written through `out` reaches it as characters, and
  // it finds the line ends itself.
  fuzz::FrameWatch watch([&] { ++calls; });
  std::ostream out(&watch);
  out << "{\"event\":\"load\"}\n{\"frame\":1,\"end\":\"next\"}\n";
  EXPECT_EQ(calls, 1);
  out << "{\"frame\":2";  // a record counts when its line ends
  EXPECT_EQ(calls, 1);
  out << ",\"end\":\"crash\"}\n"
      << "x{\"frame\":3}\n"
      << "{\"fram\n"
      << '\n';
  // Of these four line ends only the first completes a frame record. The next line has an x before
  // the brace, the third breaks off inside the key, and the last is empty.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(watch.frames(), 2u);

  std::vector<std::string> events;
  watch.setEventCallback([&](std::string_view name) { events.emplace_back(name); });
  out << "{\"event\":\"crash\"}\n{\"frame\":4}\n{\"event\":\"fatal\",\"message\":\"Overflow\"}\n";
  // The frame record between the two events raises the frame count to 3 but is not reported as an
  // event, and only the event's name is passed on, without its message.
  EXPECT_EQ(events, (std::vector<std::string>{"crash", "fatal"}));
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace marevol
