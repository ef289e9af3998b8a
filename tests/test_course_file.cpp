/*
 * Checks how CourseFile turns bytes into numbers, end-of-file answers and fatal errors, and how
 * loadCourse builds courses from those numbers. The fixture gives a test its own directory for
 * byte-exact files, which a fresh CourseFile then opens. Table cases spell a reading out as steps
 * that runSteps replays on one open file, so a step starts at the position the step before it
 * left. Expected errors are compared as text through fatalMessage, where an empty string stands
 * for no error. Two tests depend on what the running system allows, so they probe it first and
 * skip themselves if the error cannot be provoked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/course_loading.hpp"
#include "machine/fatal.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "state/course_file.hpp"
#include "support/quiet_headless.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh directory per test for the fixture files.
class CourseFileTest : public ::testing::Test {
 protected:
  // The directory name joins the process id and the test name, so test processes running side by
  // side do not share files.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("marevol_course_" + std::to_string(::getpid()) + "_" + info->name());
    // Files left by an interrupted run whose process id has come round again must go, or a name a
    // test expects to be missing could exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The error_code overloads keep a failed clean-up from throwing out of the fixture.
  void TearDown() override {
    std::error_code ec;
    // Without the owner's rights on the directory, its entries could not be listed and removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Binary mode and an explicit length keep CR, LF, Ctrl-Z and zero bytes exactly as given; text
  // mode on Windows would turn each LF into CR LF. The stream is closed when the function returns,
  // so the caller can open the returned path at once. A folder inside `name` has to exist already.
  std::string write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  // Creates nothing, so it also serves for names that are meant to be missing or malformed.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// The message of the FatalError that `f` throws, or "" when it throws none.
template <class F>
std::string fatalMessage(F&& f) {
  // Other exception types pass through and fail the test. The return value of `f` is dropped, so a
  // caller that needs a result stores it from inside the lambda.
  try {
    f();
  } catch (const FatalError& e) {
    return e.what();
  }
  return "";
}

// One step of reading a course file: a number, the end-of-file state, or the
// fatal error of the next readCourseNumber.
struct Step {
  // `value` counts only for `number` and `message` only for `fails`; the two end-of-file kinds use
  // neither.
  enum Kind { number, atEnd, notAtEnd, fails } kind;
  float value = 0;
  std::string message;
};
Step num(float v) { return {Step::number, v, ""}; }
const Step kEnd{Step::atEnd, 0, ""};
const Step kMore{Step::notAtEnd, 0, ""};
Step fails(const std::string& m) { return {Step::fails, 0, m}; }
const Step kPastEnd = fails("Input past end of file");

// `bytes` is a std::string with its own length, so a case can hold zero bytes when its literal
// carries the `s` suffix.
struct ReadCase {
  std::string label;
  std::string bytes;
  std::vector<Step> steps;
};

// Expects `file` to be open. A failed expectation does not stop the steps, so one wrong read can
// make the later ones fail too; the first step reported is the one to look at.
void runSteps(CourseFile& file, const ReadCase& c) {
  for (std::size_t k = 0; k < c.steps.size(); ++k) {
    const Step& s = c.steps[k];
    SCOPED_TRACE(c.label + ", step " + std::to_string(k));
    switch (s.kind) {
      case Step::number: {
        float v = 0;
        // Reading inside fatalMessage reports an unexpected fatal error with its text and lets the
        // remaining steps run. `v` then keeps its 0.
        EXPECT_EQ(fatalMessage([&] { v = file.readCourseNumber(); }), "");
        EXPECT_EQ(v, s.value);
        break;
      }
      case Step::atEnd: EXPECT_TRUE(file.atEndOfFile()); break;
      case Step::notAtEnd: EXPECT_FALSE(file.atEndOfFile()); break;
      case Step::fails: EXPECT_EQ(fatalMessage([&] { file.readCourseNumber(); }), s.message); break;
    }
  }
}

// Comma, CR with an optional LF, and blanks end a number, and blanks before a comma or line end
// merge with it into one separator. A bare LF does not separate: "10\n20" reads as 1020. Two
// separators in a row enclose an empty text, which reads as 0, so "1,,2" gives 1, 0, 2. Reading
// past the end changes nothing: in the first Ctrl-Z case the end is still reported after the
// error.
TEST_F(CourseFileTest, SeparatorsTable) {
  // Some literals are split on purpose. A hexadecimal escape swallows the hex digits that follow,
  // so "\x1a" and "3,4" must stay apart, and "\0" followed by 4 would become a single octal
  // escape. "Not at end" does not promise a number: after "1," a lone zero byte still counts as
  // data, yet the next read skips it and runs past the end.
  const std::vector<ReadCase> cases = {
      {"CR LF lines",
       "10,20,30,40,4\r\n-1\r\n",
       {kMore, num(10), num(20), num(30), num(40), num(4), kMore, num(-1), kEnd, kPastEnd}},
      {"one number per line",
       "10\r\n20\r\n30\r\n40\r\n4\r\n-1\r\n",
       {num(10), num(20), num(30), num(40), num(4), num(-1), kEnd}},
      {"terminator spellings", "-1.0,-1E0 -1", {num(-1), num(-1), num(-1), kEnd}},
      {"last number at the physical end", "1,2", {num(1), num(2), kEnd, kPastEnd}},
      {"CR without LF", "1\r2\r", {num(1), num(2), kEnd}},
      {"LF-only lines run together", "10\n20", {num(1020), kEnd}},
      {"LF-only lines until a comma", "10\n20\n,5", {num(1020), num(5), kEnd}},
      {"LF before a number", "1,\n2", {num(1), num(2), kEnd}},
      {"LF alone before the end is an empty text", "5,\n", {num(5), kMore, num(0), kEnd}},
      {"CR directly after an LF is skipped", "10\n\r20,7", {num(1020), num(7), kEnd}},
      {"only the first CR after an LF is skipped", "10\n\r\r20", {num(10), num(20), kEnd}},
      {"blanks then comma are one separator", "1  ,2", {num(1), num(2), kEnd}},
      {"blanks then CR LF are one separator", "1   \r\n2", {num(1), num(2), kEnd}},
      {"blanks then CR LF before blanks and a number", "1 \r\n 2", {num(1), num(2), kEnd}},
      {"blanks then CR LF at the end", "-1 \r\n", {num(-1), kEnd, kPastEnd}},
      {"a tab after a blank is a text of its own", "1 \t,2", {num(1), num(0), num(2), kEnd}},
      {"a tab before the end is a character", "1,\t", {num(1), kMore, num(0), kEnd}},
      {"blanks alone separate", "1 2   3", {num(1), num(2), num(3), kEnd}},
      {"blanks before a number", "   7,  8", {num(7), num(8), kEnd}},
      {"a second comma after blanks is a new separator", "1 , ,2", {num(1), num(0), num(2), kEnd}},
      {"blanks, comma, then a line end", "1 ,\r\n2", {num(1), num(0), num(2), kEnd}},
      {"double comma gives 0", "1,,2", {num(1), num(0), num(2), kEnd}},
      {"empty line gives 0", "1\r\n\r\n2", {num(1), num(0), num(2), kEnd}},
      {"comma at the end of a line gives 0", "1,\r\n2", {num(1), num(0), num(2), kEnd}},
      {"empty line after the terminator", "-1\r\n\r\n", {num(-1), kMore, num(0), kEnd, kPastEnd}},
      {"Ctrl-Z ends the file",
       "1,2\x1a"
       "3,4",
       {num(1), num(2), kEnd, kPastEnd, kEnd}},
      {"Ctrl-Z inside a number",
       "12\x1a"
       "34",
       {num(12), kEnd}},
      {"Ctrl-Z first",
       "\x1a"
       "1,2",
       {kEnd, kPastEnd}},
      {"empty file", "", {kEnd, kPastEnd}},
      {"zero bytes are skipped",
       "1\0 2,\0\0 3\0"s
       "4"s,
       {num(1), num(2), num(34), kEnd}},
      {"zero bytes among the blanks of a separator", "1 \0 ,2"s, {num(1), num(2), kEnd}},
      {"zero byte before the end is a character", "1,\0"s, {num(1), kMore, kPastEnd}},
      {"tab inside a number is ignored", "1\t2,\t3", {num(12), num(3), kEnd}},
      {"rest of the text up to the separator is ignored", "25X7,3", {num(25), num(3), kEnd}},
      {"hexadecimal and octal", "&H1F,&O17,&17", {num(31), num(15), num(15), kEnd}},
      {"tab and bare LF inside hexadecimal and octal numbers",
       "10,20,&H1\t0,&H1\n0,&O1\t7",
       {num(10), num(20), num(16), num(16), num(15), kEnd}},
      {"record cut short", "10,20,", {num(10), num(20), kEnd, kPastEnd}},
      {"trailing blanks are part of the separator", "10,20   ", {num(10), num(20), kEnd}},
      {"blanks after the last line end", "10,20\r\n  ", {num(10), num(20), kMore, kPastEnd}},
      {"overflow", "1,1E39,2", {num(1), fails("Overflow")}},
      {"overflow of a hexadecimal number", "&H1000000000000000000000000000000000", {fails("Overflow")}},
      {"largest single value", "3.4028235E38", {num(3.4028235E38f), kEnd}},
  };
  // Each case needs a CourseFile of its own, because an open on one that is already open is
  // refused.
  for (std::size_t k = 0; k < cases.size(); ++k) {
    CourseFile file;
    file.open(write("case" + std::to_string(k) + ".dat", cases[k].bytes));
    runSteps(file, cases[k]);
  }
}

// The loader on the reader: one load a course, each up to its terminator
// (only the value -1 as a record's first number), with the count of its
// obstacles and its length (the largest right edge, from 0 at every load);
// the load after the last course finds the end: victory.
// A game state as start-up leaves it for the loads, reading `path`.
struct Loader {
  explicit Loader(const std::string& path)
      : backend(parseScript(""), support::quietHeadless()), svc(backend, ""), game(svc) {
    game.st.arraySize = kArraySize;
    // The file stays open between loads, so the next loadCourse goes on where the last one
    // stopped.
    game.courseFile.open(path);
  }
  // Members are initialised in this order whatever the constructor's list says: the service is
  // built from the backend and the game from the service, so the three must not be rearranged.
  HeadlessBackend backend;
  Service svc;
  Game game;
};

// A case loads as many courses as it lists and then expects victory from one more load. The third
// number of a record is the right edge: "0,0,50,1,9" followed by "0,0,20,1,9" gives 2 obstacles
// and length 50, the maximum and not the last. An edge of -5 leaves the length at its starting 0.
TEST_F(CourseFileTest, LoadsCoursesInARow) {
  struct Course {
    float obstacleCount, courseLength;
  };
  struct LoadCase {
    const char* what;
    std::string bytes;
    std::vector<Course> courses;
  };
  // Thirty records whose first numbers run from 1000 to 1029 and whose right edge is 1001. Without
  // a terminator the end of the file closes the course before another slot is needed.
  std::string full30;
  for (int n = 0; n < 30; ++n) full30 += std::to_string(1000 + n) + ",0,1001,1,9\r\n";
  const LoadCase cases[] = {
      {"one obstacle, CR LF lines", "10,20,30,40,4\r\n-1\r\n", {{1, 30}}},
      {"a first number below -1 is an obstacle", "-5,0,10,1,9\r\n-2,0,20,1,9\r\n-1\r\n", {{2, 20}}},
      {"-1 in another place is a value", "10,-1,30,-1,-1\r\n-1\r\n", {{1, 30}}},
      {"-1.0 and -1E0 end a course", "-1.0\r\n-1E0\r\n", {{0, 0}, {0, 0}}},
      {"the largest right edge, not the last", "0,0,50,1,9\r\n0,0,20,1,9\r\n-1\r\n", {{2, 50}}},
      {"each load starts from 0", "0,0,50,1,9\r\n-1\r\n0,0,20,1,9\r\n-1\r\n", {{1, 50}, {1, 20}}},
      {"right edges of 0 or less give 0", "0,0,-5,1,9\r\n-1\r\n", {{1, 0}}},
      {"a last course may end at the end of the file", "0,0,50,1,9\r\n0,0,60,1,9", {{2, 60}}},
      {"30 obstacles up to the end of the file", full30, {{30, 1001}}},
      {"no course", "", {}},
  };
  for (const LoadCase& c : cases) {
    // Rewrites the same k.dat for each case; the loader of the case before is already destroyed at
    // the end of its iteration.
    Loader loader(write("k.dat", c.bytes));
    Game& game = loader.game;
    for (std::size_t n = 0; n < c.courses.size(); ++n) {
      // Stops the test at the first load that goes wrong, since the loads after it would start
      // from an unknown place in the file.
      ASSERT_EQ(loadCourse(game), Transfer::Run) << c.what << ", course " << n + 1;
      EXPECT_EQ(game.st.obstacleCount, c.courses[n].obstacleCount) << c.what << ", course " << n + 1;
      EXPECT_EQ(game.st.courseLength, c.courses[n].courseLength) << c.what << ", course " << n + 1;
    }
    // For the empty file the loop above does not run, so this is the very first load.
    EXPECT_EQ(loadCourse(game), Transfer::Victory) << c.what;
  }
  // With its terminator, a course of 30 obstacles needs a 31st slot.
  Loader loader(write("k.dat", full30 + "-1\r\n"));
  EXPECT_EQ(fatalMessage([&] { loadCourse(loader.game); }), "Course 1 exceeds 30 obstacle slots");
}

// The offset counts the bytes the numbers and their separators have used up, not what has been
// fetched into the buffer: the file has 11 bytes, but the first read moves the offset only to 4.
TEST_F(CourseFileTest, OffsetCountsConsumedBytes) {
  CourseFile file;
  file.open(write("a.dat",
                  "1  ,2\r\n3\x1a"
                  "99"));
  EXPECT_EQ(file.offset(), 0u);
  file.readCourseNumber();
  EXPECT_EQ(file.offset(), 4u);  // "1  ," is one separator
  file.readCourseNumber();
  EXPECT_EQ(file.offset(), 7u);  // "2\r\n"
  file.readCourseNumber();
  EXPECT_EQ(file.offset(), 8u);  // stops at the Ctrl-Z
  EXPECT_TRUE(file.atEndOfFile());
  // Asking for the end consumes nothing. The Ctrl-Z at offset 8 is seen but not passed, and the
  // "99" behind it stays unread.
  EXPECT_EQ(file.offset(), 8u);
}

// The padding places the critical bytes on both sides of the first buffer's end. With n - 2 blanks
// in front, "7" sits at index n - 2, CR at n - 1 as the buffer's last byte, and LF at n as the
// first byte of the next. A reader that forgot the CR during the refill would not join the two
// into one line end.
TEST_F(CourseFileTest, SeparatorsAcrossTheBufferBoundary) {
  const std::size_t n = kCourseBufferSize;
  const std::vector<ReadCase> cases = {
      {"CR LF split", std::string(n - 2, ' ') + "7\r\n8", {num(7), num(8), kEnd}},
      {"digits split", std::string(n - 2, ' ') + "1234", {num(1234), kEnd}},
      {"blanks then comma split", "5" + std::string(n, ' ') + ",6", {num(5), num(6), kEnd}},
      {"LF CR split", std::string(n - 2, ' ') + "1\n\r2", {num(12), kEnd}},
      {"Ctrl-Z in the second buffer",
       std::string(n + 10, ' ') + "4\x1a"
                                  "5",
       {num(4), kEnd}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    CourseFile file;
    file.open(write("b" + std::to_string(k) + ".dat", cases[k].bytes));
    runSteps(file, cases[k]);
  }
}

// The text is 0.000...5 with 3n zeros after the point, times ten to the power 3n, which is exactly
// 0.5. Losing even one of those zeros at a refill would change the value by a factor of ten, and
// the 9 shows that the separator after the long text is still found.
TEST_F(CourseFileTest, NumberTextLongerThanTheBuffer) {
  CourseFile file;
  file.open(write("long.dat", "0." + std::string(3 * kCourseBufferSize, '0') + "5E" +
                                  std::to_string(3 * kCourseBufferSize) + ",9"));
  EXPECT_EQ(file.readCourseNumber(), 0.5f);
  EXPECT_EQ(file.readCourseNumber(), 9.0f);
  EXPECT_TRUE(file.atEndOfFile());
}

TEST_F(CourseFileTest, LargeFile) {
  // About 20 MB of records: every value is read, in order.
  const std::string record = "10,20,630,199,15\r\n";
  // A record is 18 bytes, so the division gives 1165084 whole records, or 5825420 values.
  const std::size_t records = 20u * 1024 * 1024 / record.size();
  {
    // Writing 4096 records at a time keeps the number of write calls small.
    std::string chunk;
    for (int k = 0; k < 4096; ++k) chunk += record;
    std::FILE* f = std::fopen(path("big.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (std::size_t done = 0; done < records; done += 4096) {
      // The last round writes only what is left, here 1820 records.
      std::size_t count = std::min<std::size_t>(4096, records - done);
      std::fwrite(chunk.data(), record.size(), count, f);
    }
    std::fputs("-1\r\n", f);
    // Closing flushes the buffered tail; the terminator might otherwise not be in the file when it
    // is opened below.
    std::fclose(f);
  }
  CourseFile file;
  file.open(path("big.dat"));
  const float expected[5] = {10, 20, 630, 199, 15};
  // Mismatches are counted and checked once after the loop, so a reader that slips out of step
  // gives one failure instead of millions.
  std::size_t values = 0, wrong = 0;
  while (!file.atEndOfFile()) {
    float v = file.readCourseNumber();
    // The terminator is not counted, so `values` stays a multiple of 5 when the records were read
    // whole.
    if (v == -1) break;
    if (v != expected[values % 5]) ++wrong;
    ++values;
  }
  EXPECT_EQ(values, records * 5);
  EXPECT_EQ(wrong, 0u);
  EXPECT_TRUE(file.atEndOfFile());
  // The CR LF after -1 belongs to its separator, so the last read has used up the file to its
  // final byte.
  EXPECT_EQ(file.offset(), fs::file_size(path("big.dat")));
}

// The characters of a name are judged before the file is looked for: "a*b.dat" does not exist
// either, yet it is a bad name, while "a b.dat" with a blank is merely not found. A missing parent
// folder, or a file in its place, gives "Path not found"; a name that leads to a directory gives
// "Bad file name". The name with a zero byte in it must be refused whole, as a C string call would
// cut it there and open the existing file.dat.
TEST_F(CourseFileTest, OpenErrors) {
  write("file.dat", "1");
  fs::create_directories(dir_ / "sub");
  struct OpenCase {
    std::string name;
    std::string message;
  };
  const std::vector<OpenCase> cases = {
      {"", "Bad file name or number"},
      {path("a*b.dat"), "Bad file name"},
      {path("a?b.dat"), "Bad file name"},
      {path("a<b.dat"), "Bad file name"},
      {path("a>b.dat"), "Bad file name"},
      {path("a|b.dat"), "Bad file name"},
      {path("a\"b.dat"), "Bad file name"},
      {path("a\tb.dat"), "Bad file name"},
      {path("a\x01"
            "b.dat"),
       "Bad file name"},
      {path("a\x7f"
            "b.dat"),
       "Bad file name"},
      // The last control character, and the first character after them.
      {path("a\x1f"
            "b.dat"),
       "Bad file name"},
      {path("a b.dat"), "File not found"},
      {path("file.dat") + "\0"s + "x", "Bad file name"},
      {path("nodir/x.dat"), "Path not found"},
      {path("nodir/deeper/x.dat"), "Path not found"},
      {path("nodir/"), "Path not found"},
      {path("file.dat/x.dat"), "Path not found"},
      {path("missing.dat"), "File not found"},
      {path("sub/missing.dat"), "File not found"},
      {path("sub"), "Bad file name"},
      {path("sub/"), "Bad file name"},
      {path("SUB"), "Bad file name"},  // matches the directory "sub"
      {path("."), "Bad file name"},
  };
  for (const OpenCase& c : cases) {
    CourseFile file;
    EXPECT_EQ(fatalMessage([&] { file.open(c.name); }), c.message) << c.name;
    // A refused name must not leave the object half open.
    EXPECT_FALSE(file.isOpen()) << c.name;
  }
}

#ifndef _WIN32
TEST_F(CourseFileTest, NameMatchedWithoutRegardToCase) {
  write("marevol.dat", "7");
  write("Data.txt", "1");
  write("data.TXT", "2");
  write("a.dat", "3");
  write("A.dat", "4");
  fs::create_directories(dir_ / "Sub");
  write("Sub/Inner.dat", "5");
  struct MatchCase {
    std::string name;
    float first;
  };
  const std::vector<MatchCase> cases = {
      {path("marevol.dat"), 7},   {path("MAREVOL.DAT"), 7},
      {path("MaReVoL.dAt"), 7},   {path("DATA.TXT"), 1},  // of two matches the first in byte order
      {path("a.dat"), 3},         {path("A.dat"), 4},     // an exact match wins
      {path("Sub/INNER.DAT"), 5},
  };
  for (const MatchCase& c : cases) {
    CourseFile file;
    EXPECT_EQ(fatalMessage([&] { file.open(c.name); }), "") << c.name;
    ASSERT_TRUE(file.isOpen()) << c.name;
    EXPECT_EQ(file.readCourseNumber(), c.first) << c.name;
  }
  // Only the last component is matched that way.
  CourseFile file;
  EXPECT_EQ(fatalMessage([&] { file.open(path("SUB/Inner.dat")); }), "Path not found");
}
#else
// Windows matches every component of a name without regard to case itself
// (two names that differ only in case cannot both exist), and takes both
// kinds of slash and a drive letter. A device name is no course file.
TEST_F(CourseFileTest, NameMatchedByWindowsPathRules) {
  write("marevol.dat", "7");
  fs::create_directories(dir_ / "Sub");
  write("Sub/Inner.dat", "5");
  std::string backslashed = dir_.string();
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  // The cases below are about names that begin with a drive letter, so a temporary folder of
  // another form ends the test here.
  ASSERT_EQ(backslashed.substr(1, 2), ":\\") << "a temporary folder with a drive letter";
  struct MatchCase {
    std::string name;
    float first;
  };
  const std::vector<MatchCase> cases = {
      {path("MAREVOL.DAT"), 7},
      {backslashed + "\\marevol.dat", 7},
      {backslashed + "\\SUB\\INNER.DAT", 5},
      {backslashed + "/sub\\inner.dat", 5},
  };
  for (const MatchCase& c : cases) {
    CourseFile file;
    EXPECT_EQ(fatalMessage([&] { file.open(c.name); }), "") << c.name;
    ASSERT_TRUE(file.isOpen()) << c.name;
    EXPECT_EQ(file.readCourseNumber(), c.first) << c.name;
  }
  // "NUL" and "con" are given bare and in different letter case, because Windows reserves device
  // names in every folder and without regard to case.
  const std::vector<std::pair<std::string, std::string> > failures = {
      {backslashed + "\\none\\marevol.dat", "Path not found"},
      {backslashed + "\\marevol.dat\\x.dat", "Path not found"},
      {backslashed + "\\sub", "Bad file name"},
      {backslashed + "\\none.dat", "File not found"},
      {"NUL", "Bad file name"},
      {"con", "Bad file name"},
  };
  for (const auto& [name, message] : failures) {
    CourseFile file;
    EXPECT_EQ(fatalMessage([&] { file.open(name); }), message) << name;
    EXPECT_FALSE(file.isOpen()) << name;
  }
}
#endif

TEST_F(CourseFileTest, SecondOpenAndFailedOpen) {
  const std::string a = write("a.dat", "1,2"), b = write("b.dat", "3");
  CourseFile file;
  // A failed open leaves the course file closed and usable.
  EXPECT_EQ(fatalMessage([&] { file.open(path("none.dat")); }), "File not found");
  EXPECT_FALSE(file.isOpen());
  file.open(a);
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(file.readCourseNumber(), 1.0f);
  EXPECT_EQ(fatalMessage([&] { file.open(b); }), "File already open");
  // Opening the same file again is refused as well and does not rewind it: the next read gives 2,
  // not 1.
  EXPECT_EQ(fatalMessage([&] { file.open(a); }), "File already open");
  // The open file is untouched by the refused open.
  EXPECT_EQ(file.readCourseNumber(), 2.0f);
  EXPECT_TRUE(file.atEndOfFile());
}

// Both calls need an open file and report the same error that opening an empty name gives.
TEST_F(CourseFileTest, ReadingWithoutAnOpenFile) {
  CourseFile file;
  EXPECT_EQ(fatalMessage([&] { file.readCourseNumber(); }), "Bad file name or number");
  EXPECT_EQ(fatalMessage([&] { file.atEndOfFile(); }), "Bad file name or number");
}

TEST_F(CourseFileTest, PermissionDenied) {
  const std::string p = write("locked.dat", "1");
  fs::permissions(p, fs::perms::none);
  // A user such as root can read the file whatever its mode says, and then the error cannot be
  // provoked.
  if (std::FILE* probe = std::fopen(p.c_str(), "rb")) {
    std::fclose(probe);
    fs::permissions(p, fs::perms::owner_all);  // Windows removes no read-only file
    GTEST_SKIP() << "permissions are not enforced for this user";
  }
  CourseFile file;
  EXPECT_EQ(fatalMessage([&] { file.open(p); }), "Permission denied");
  EXPECT_FALSE(file.isOpen());
}

TEST_F(CourseFileTest, ReadErrorIsDeviceIoError) {
  // The start of a process's own memory image is never mapped: reading it
  // fails with an I/O error.
  const std::string p = "/proc/self/mem";
  if (std::FILE* probe = std::fopen(p.c_str(), "rb")) {
    char c;
    // No byte read is not enough: ferror tells a failed read from a plain end of file, which would
    // not lead to the expected error.
    bool fails = std::fread(&c, 1, 1, probe) == 0 && std::ferror(probe);
    std::fclose(probe);
    if (!fails) GTEST_SKIP() << p << " is readable here";
  } else {
    GTEST_SKIP() << p << " cannot be opened here";
  }
  CourseFile file;
  // Opening succeeds; the error appears with the first call that needs bytes from the file.
  file.open(p);
  EXPECT_EQ(fatalMessage([&] { file.atEndOfFile(); }), "Device I/O error");
}

}  // namespace
}  // namespace marevol
