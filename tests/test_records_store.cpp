// The best times: what a run proves (RunLog), the line that names a best run,
// and the store that keeps one file a course and sets damaged ones aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/records_store.hpp"
#include "program/run_log.hpp"
#include "support/temp_dir.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;

// Has the length of a SHA-256 written in hex. The store uses this string as the name of the folder
// that holds one course file's records.
const std::string kHash(64, 'a');

// Both frames count as part of the run, so first 566 and finish 1127 make 1127 - 566 + 1 = 562
// frames.
CourseRun run(int course, std::uint64_t first, std::uint64_t finish, int lives) {
  CourseRun r;
  r.course = course;
  r.firstFrame = first;
  r.finishFrame = finish;
  r.livesLost = lives;
  return r;
}

// Binary mode keeps line endings as they are on disk, so comparisons are byte for byte. A file
// that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// In frameEnded the second argument marks a lost life and the third a finished course. Course 3 is
// loaded but never finished, so it appears neither in courses() nor in the callback, though its
// frame 21 still counts as the last one.
TEST(RunLog, CountsACourseFromItsFirstFrameAcrossCrashesToItsFinish) {
  RunLog log;
  std::vector<int> told;
  log.onFinished = [&](const CourseRun& r) { told.push_back(r.course); };
  log.courseLoaded(1);
  log.frameEnded(1, false, false);
  log.frameEnded(2, false, true);
  log.courseLoaded(2);
  log.frameEnded(3, false, false);
  log.frameEnded(9, true, false);  // a crash restarts the course, not its clock
  log.frameEnded(10, true, false);
  log.frameEnded(20, false, true);
  log.courseLoaded(3);
  log.frameEnded(21, false, false);
  log.ended(RunEnd::Esc);
  log.ended(RunEnd::Stopped);  // the first end told counts
  ASSERT_EQ(log.courses().size(), 2u);
  EXPECT_EQ(log.courses()[0].frames(), 2u);
  // Frames 3 to 20 inclusive make 18. The numbers skipped between calls count too, since the
  // length comes from the first and last frame and not from the number of calls.
  EXPECT_EQ(log.courses()[1].frames(), 18u);
  EXPECT_EQ(log.courses()[1].livesLost, 2);
  EXPECT_EQ(told, (std::vector<int>{1, 2}));
  EXPECT_EQ(log.end(), RunEnd::Esc);
  EXPECT_EQ(log.lastFrame(), 21u);
}

TEST(RunLog, ABestRunHasFewerFramesAndOnATieFewerLivesLost) {
  struct Case {
    CourseRun a, b;
    bool beats;
  };
  // Frames are compared first: 100 frames with three lives lost beat 101 with none. Lives matter
  // only when the frame counts are equal.
  const Case cases[] = {
      {run(1, 1, 100, 3), run(1, 1, 101, 0), true},
      {run(1, 1, 101, 0), run(1, 1, 100, 3), false},
      {run(1, 5, 104, 0), run(1, 1, 100, 1), true},   // the same 100 frames, a life fewer
      {run(1, 1, 100, 1), run(1, 1, 100, 1), false},  // a tie is no new best
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.beats(c.b), c.beats);
}

TEST(BestRunLine, ReadsBackWhatItWritesAndRefusesAnythingElse) {
  const CourseRun r = run(3, 566, 1127, 2);
  const std::string line = bestRunLine(r, "2026-12-21T12:00:00Z");
  EXPECT_EQ(line, "# best run: course 3, 562 frames (566..1127), 2 lives lost, 2026-12-21T12:00:00Z");
  // A line read from a file with CRLF endings keeps its carriage return. The parser must accept it
  // and leave it out of the date, which is compared below.
  const std::optional<BestRun> back = parseBestRunLine(line + "\r");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->run.course, 3);
  EXPECT_EQ(back->run.frames(), 562u);
  EXPECT_EQ(back->run.livesLost, 2);
  EXPECT_EQ(back->date, "2026-12-21T12:00:00Z");
  // Besides the frame count, which must equal last - first + 1, the parser checks that courses
  // start at 1, the range does not run backwards, the date has its T and Z, lives are not
  // negative, numbers have no leading zero and the count fits its type.
  for (const char* bad : {
           "# best run: course 3, 561 frames (566..1127), 2 lives lost, 2026-12-21T12:00:00Z",  // frames disagree
           "# best run: course 0, 1 frames (1..1), 0 lives lost, 2026-12-21T12:00:00Z",
           "# best run: course 3, 1 frames (9..8), 0 lives lost, 2026-12-21T12:00:00Z",
           "# best run: course 3, 1 frames (1..1), 0 lives lost, 2026-12-21 12:00:00",
           "# best run: course 3, 1 frames (1..1), -1 lives lost, 2026-12-21T12:00:00Z",
           "# best run: course 03, 1 frames (1..1), 0 lives lost, 2026-12-21T12:00:00Z",
           "# best run: course 3, 99999999999999999999 frames (1..1), 0 lives lost, 2026-12-21T12:00:00Z",
           "",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseBestRunLine(bad));
  }
}

TEST(RecordFileText, PutsTheLineAfterTheRecordingsHeadAndDropsAnOldOne) {
  const CourseRun r = run(1, 1, 50, 0);
  // bestRunLine returns no newline, so the test adds the one recordFileText is expected to write.
  const std::string line = bestRunLine(r, "2026-12-21T12:00:00Z") + "\n";
  struct Case {
    std::string recording, expected;
  };
  const std::string header = "# recorded session: replay with --replay FILE\n";
  const std::string identity = "# course file: 19 bytes, sha256 " + kHash + ", start course 1\n";
  // The new line goes after whichever head lines are present, or first when there are none. The
  // old line in the last case has another date and frame count, so leaving it in place would fail
  // the comparison.
  const Case cases[] = {
      {header + identity + "wait Shift\n", header + identity + line + "wait Shift\n"},
      {header + "wait Shift\n", header + line + "wait Shift\n"},
      {"wait Shift\n", line + "wait Shift\n"},  // a script that is no recording
      {header + identity + "# best run: course 1, 9 frames (1..9), 0 lives lost, 2020-01-01T00:00:00Z\nwait\n",
       header + identity + line + "wait\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(recordFileText(c.recording, r, "2026-12-21T12:00:00Z"), c.expected);
}

TEST(RecordsStore, KeepsOnlyABetterRunAndListsWhatItHolds) {
  support::TempDir dir;
  // The folder does not exist yet. Listing it must give an empty result without a note, and the
  // first keep creates it.
  const RecordsStore store((dir.path() / "records").string());
  std::vector<std::string> notes;
  const std::string date = "2026-12-21T12:00:00Z";
  EXPECT_TRUE(store.list(kHash, notes).empty());

  RecordsStore::Kept k = store.keep(kHash, run(1, 1, 100, 0), date, "first\n", notes);
  EXPECT_TRUE(k.kept);
  EXPECT_FALSE(k.previous);
  // 120 frames lose to the stored 100, so the file stays untouched and previous reports the run
  // that holds the place.
  k = store.keep(kHash, run(1, 1, 120, 0), date, "slower\n", notes);
  EXPECT_FALSE(k.kept);
  ASSERT_TRUE(k.previous);
  EXPECT_EQ(k.previous->run.frames(), 100u);
  EXPECT_NE(readAll(store.pathOf(kHash, 1)).find("first"), std::string::npos);
  // 90 frames win although a life was lost, which the stored run did not have.
  k = store.keep(kHash, run(1, 1, 90, 1), date, "faster\n", notes);
  EXPECT_TRUE(k.kept);
  // Each course has its own file, so the 110 frames of course 2 are not measured against the 90 of
  // course 1.
  k = store.keep(kHash, run(2, 91, 200, 0), date, "two\n", notes);
  EXPECT_TRUE(k.kept);

  const std::vector<BestRun> runs = store.list(kHash, notes);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].run.frames(), 90u);
  EXPECT_EQ(runs[0].run.livesLost, 1);
  // The recording passed in had no head, so the best-run line comes first and the text follows
  // unchanged.
  EXPECT_EQ(readAll(runs[0].path), bestRunLine(run(1, 1, 90, 1), date) + "\nfaster\n");
  EXPECT_EQ(runs[1].run.course, 2);
  EXPECT_TRUE(store.list(std::string(64, 'b'), notes).empty());  // another course file
  // One notes vector went through every call above, so this shows that none of them reported a
  // damaged file.
  EXPECT_TRUE(notes.empty());
}

TEST(RecordsStore, SetsADamagedFileAsideAndNamesIt) {
  support::TempDir dir;
  const RecordsStore store((dir.path() / "records").string());
  fs::create_directories(dir.path() / "records" / kHash);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The second file holds a well-formed line, but it names course 5 while the file name says 2.
  // The third is a long run of bytes without a line break.
  const Case cases[] = {
      {"course-1.script", "garbage\n"},
      {"course-2.script", bestRunLine(run(5, 1, 9, 0), "2026-12-21T12:00:00Z") + "\n"},  // another course's
      {"course-3.script", std::string(10000, 'x')},
  };
  // Each temporary stream closes at the end of its statement, so the bytes are on disk before the
  // store reads them.
  for (const Case& c : cases) {
    std::ofstream(dir.path() / "records" / kHash / c.name, std::ios::binary) << c.bytes;
  }
  std::vector<std::string> notes;
  EXPECT_TRUE(store.list(kHash, notes).empty());
  ASSERT_EQ(notes.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path() / "records" / kHash / c.name;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readAll(file.string() + ".damaged"), c.bytes);  // nothing of it lost
  }
  EXPECT_NE(notes[0].find("course-1.script is damaged"), std::string::npos) << notes[0];
  // A new best takes the free place; a second damaged file gets a name of its own.
  EXPECT_TRUE(store.keep(kHash, run(1, 1, 10, 0), "2026-12-21T12:00:00Z", "ok\n", notes).kept);
  std::ofstream(dir.path() / "records" / kHash / "course-1.script") << "garbage again\n";
  // Cleared so that the count below covers only the second damaged file.
  notes.clear();
  // best sets a damaged file aside just as list does. The name ending in .damaged is already taken
  // by the first one, so this one gets -2 and neither is overwritten.
  EXPECT_FALSE(store.best(kHash, 1, notes));
  EXPECT_TRUE(fs::exists(dir.path() / "records" / kHash / "course-1.script.damaged-2"));
  ASSERT_EQ(notes.size(), 1u);
}

TEST(RecordsStore, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
  support::TempDir dir;
  // An ordinary file stands where a parent folder is needed, so creating the records folder below
  // it must fail.
  std::ofstream(dir.path() / "file") << "x";
  const RecordsStore store((dir.path() / "file" / "records").string());
  std::vector<std::string> notes;
  // The failure comes back in the error field and not as an exception, so a caller has to look at
  // error as well as kept.
  const RecordsStore::Kept k = store.keep(kHash, run(1, 1, 10, 0), "2026-12-21T12:00:00Z", "x\n", notes);
  EXPECT_FALSE(k.kept);
  EXPECT_NE(k.error.find("cannot make the folder"), std::string::npos) << k.error;
}

}  // namespace
}  // namespace marevol
