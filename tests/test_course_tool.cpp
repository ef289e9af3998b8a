// The course checker behind marevol-course: one small broken file per trap
// and per error message of the game, with the problems and exit status it
// must report; the line-end fix; and the course picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game_harness.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/course_picture.hpp"
#include "tools/course/line_ends.hpp"
#include "tools/course/report_format.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += line;
  return s;
}

CourseFileReport checkBytes(const std::string& bytes) {
  testing::TempDir dir;
  dir.write("course.dat", bytes);
  return checkCourseFile("course.dat");
}

std::vector<std::string> kindsOf(const CourseFileReport& r) {
  std::vector<std::string> kinds;
  for (const CourseProblem& p : r.problems) kinds.push_back(p.kind);
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> kinds;  // every problem reported, sorted
  int status;
  // The problem looked at closely: its kind, place and a part of its message.
  const char* focus = nullptr;
  int course = 0, record = 0;
  std::uint64_t offset = 0;
  const char* message = "";
};

const std::string kTail = "900,0,901,1,2\r\n-1\r\n";  // gives a course a harmless length

// A table of cases, one or two lines each: kept as written.
// clang-format off
std::vector<Case> cases() {
  const std::string ok = "1000,0,1005,5,2\r\n";  // 17 bytes
  return {
      {"clean", "500,10,600,40,2\r\n-1\r\n", {}, 0},
      {"clean with Ctrl-Z marker", "500,10,600,40,2\r\n-1\r\n\x1a", {}, 0},
      // LF-only line ends run numbers together: here "2" LF "-1" reads as 2,
      // so the terminator is lost and the course ends at the end of the file.
      {"lf line ends", "500,10,600,40,2\n-1\n", {"ignored-text", "lf-line-end", "no-terminator"}, 1,
       "lf-line-end", 1, 1, 15, "LF only"},
      {"lf line ends join digits", "500,10,600,40,2\n700,150,800,190,6\n-1\n",
       {"ignored-text", "input-past-end", "lf-line-end"}, 2, "lf-line-end", 1, 1, 15, "2<LF>700"},
      {"blank line at the end", "500,10,600,40,2\r\n-1\r\n\r\n", {"blank-at-end"}, 2, "blank-at-end", 2, 1, 21,
       "Input past end of file"},
      {"blank at the end", "500,10,600,40,2\r\n-1\r\n ", {"blank-at-end"}, 2, "blank-at-end", 2, 1, 21,
       "instead of \"SIEG\""},
      // A leading comma: x1 is empty (0) and every number moves one place on.
      {"empty number", ",500,10,600,40\r\n-1\r\n", {"colour-range", "empty-number", "finished-at-once", "passable", "rows-outside", "under-panel"},
       1, "empty-number", 1, 1, 0, "reads as 0"},
      {"empty line inside a course", "500,10,600,40,2\r\n\r\n-1\r\n", {"empty-number", "input-past-end"}, 2,
       "empty-number", 1, 2, 17, "empty"},
      {"tab between numbers", "500,10\t20,600,40,2\r\n-1\r\n", {"rows-outside", "tab-joins"}, 1, "tab-joins", 1, 1, 4,
       "a tab does not separate numbers"},
      {"text after a number", "500,10,600,40,2x\r\n-1\r\n", {"ignored-text"}, 1, "ignored-text", 1, 1, 14,
       "\"x\" after the number is ignored"},
      {"x1 above x2", "600,10,500,40,2\r\n" + kTail, {"trail"}, 1, "trail", 1, 1, 0, "trail"},
      {"start probe covered", "290,125,292,135,2\r\n" + kTail, {"start-covered"}, 1, "start-covered", 1, 1, 0,
       "(290,130) of the boat's start: the boat crashes in its first frame"},
      {"start hull covered", "305,120,308,125,2\r\n" + kTail, {"start-covered"}, 1, "start-covered", 1, 1, 0,
       "hull"},
      {"start probe of a turn covered", "344,127,346,129,2\r\n" + kTail, {"start-covered"}, 1, "start-covered", 1, 1,
       0, "of heading 2"},
      {"start under a passable obstacle", "290,125,292,135,15\r\n" + kTail, {"passable"}, 1, "passable", 1, 1, 0,
       "white"},
      // Obstacle 2 of course 1 still stands before the boat at the finish;
      // course 2 has no obstacle in slot 2 to erase it.
      {"leftover at the next start", "600,0,610,5,2\r\n940,120,1000,125,6\r\n-1\r\n5000,0,5010,5,2\r\n-1\r\n",
       {"leftover"}, 1, "leftover", 1, 2, 15, "into course 2"},
      // An empty course: the next course's finish line, drawn at once at 310,
      // stands at the boat's start (the leftover check must not skip it).
      {"next finish line at the start after an empty course", "-1\r\n310,0,310,1,9\r\n-1\r\n",
       {"finished-at-once", "finished-at-once", "leftover", "passable"}, 1, "leftover", 1, 0, 0, "into course 2"},
      {"colour 16", "500,10,600,40,16\r\n-1\r\n", {"colour-range", "passable"}, 1, "colour-range", 1, 1, 0,
       "draws as 15"},
      {"colour -1", "500,10,600,40,-1\r\n-1\r\n", {"colour-range"}, 1, "colour-range", 1, 1, 0, "draws as 4"},
      {"colour 256", "500,10,600,40,256\r\n-1\r\n", {"colour-range"}, 1, "colour-range", 1, 1, 0, "draws as 0"},
      {"colour 4.5", "500,10,600,40,4.5\r\n-1\r\n", {"colour-range"}, 1, "colour-range", 1, 1, 0, "draws as 4"},
      {"colour 9", "500,10,600,40,9\r\n-1\r\n", {"passable"}, 1, "passable", 1, 1, 0, "does not show"},
      {"colour 15", "500,10,600,40,15\r\n-1\r\n", {"passable"}, 1, "passable", 1, 1, 0, "sails through"},
      {"x beyond 16 bits", "500,10,40000,40,2\r\n-1\r\n", {"coordinate-range"}, 1, "coordinate-range", 1, 1, 0,
       "x 40000"},
      {"y beyond 16 bits", "500,-40000,600,40,2\r\n-1\r\n", {"coordinate-range"}, 1, "coordinate-range", 1, 1, 0,
       "y -40000"},
      {"last course without terminator", "500,10,600,40,2\r\n", {"no-terminator"}, 1, "no-terminator", 1, 1, 0,
       "not ended by -1"},
      {"data after Ctrl-Z", "500,10,600,40,2\r\n-1\r\n\x1a\r\nmore", {"after-ctrl-z"}, 1, "after-ctrl-z", 1, 0, 21,
       "the 6 bytes after it"},
      {"empty file", "", {"no-course"}, 1, "no-course", 0, 0, 0, "victory"},
      {"only Ctrl-Z", "\x1a", {"no-course"}, 1, "no-course", 0, 0, 0, "victory"},
      {"terminator only", "-1\r\n", {"finished-at-once"}, 1, "finished-at-once", 1, 0, 0, "first frame"},
      {"file ends inside a record", "500,10,600\r\n", {"input-past-end"}, 2, "input-past-end", 1, 1, 0,
       "Input past end of file: the file ends inside record 1 of course 1 after x1, y1, x2"},
      {"number too large", "500,10,600,1E39,2\r\n-1\r\n", {"overflow"}, 2, "overflow", 1, 1, 11,
       "Overflow: number 4 (y2)"},
      {"30 obstacles and a terminator", repeat(ok, 30) + "-1\r\n", {"table-full"}, 2, "table-full", 1, 31, 510,
       "Course 1 exceeds 30 obstacle slots"},
      {"30 obstacles at the end of the file", repeat(ok, 30), {"no-terminator"}, 1, "no-terminator", 1, 30, 493,
       ""},
      {"29 obstacles and a terminator", repeat(ok, 29) + "-1\r\n", {}, 0},
      // A line of four or six values: named at its own line, before what
      // follows from it.
      {"a line of four values", "500,10,600,40,2\r\n700,150,800,190\r\n900,10,950,40,2\r\n-1\r\n",
       {"colour-range", "colour-range", "line-values", "no-terminator", "passable", "rows-outside", "under-panel"}, 1,
       "line-values", 1, 2, 17, "line 2 holds 4 values"},
      {"a line of six values", "500,10,600,40,2,7\r\n700,150,800,190,6\r\n-1\r\n",
       {"input-past-end", "line-values"}, 2, "line-values", 1, 1, 0, "line 1 holds 6 values"},
      {"a record over two lines", "500,10,600\r\n40,2\r\n-1\r\n", {"line-values", "line-values"}, 1,
       "line-values", 1, 1, 0, "line 1 holds 3 values"},
      {"-1 with values after it", "500,10,600,40,2\r\n-1,5,5,5,5\r\n900,0,901,1,2\r\n-1\r\n",
       {"behind-finish", "colour-range", "colour-range", "finished-at-once", "line-values", "no-terminator", "passable",
        "rows-outside", "under-panel", "under-panel"},
       1, "line-values", 1, 2, 17, "line 2 holds the -1 that ends a course and 4 values more"},
      // Obstacles the boat can never meet.
      {"rows wholly below the screen", "500,200,600,240,2\r\n" + kTail, {"rows-outside"}, 1, "rows-outside", 1, 1,
       0, "wholly outside the screen's rows 0..199"},
      {"rows wholly above the screen", "500,-30,600,-1,2\r\n" + kTail, {"rows-outside"}, 1, "rows-outside", 1, 1, 0,
       "never seen and never touched"},
      {"rows partly off the screen", "500,-13,600,40,2\r\n" + kTail, {"rows-outside"}, 1, "rows-outside", 1, 1, 0,
       "only rows 0..40 are seen"},
      {"rows 0 and 199", "500,0,600,199,2\r\n" + kTail, {}, 0},
      {"under the panel", "20,10,110,40,2\r\n" + kTail, {"under-panel"}, 1, "under-panel", 1, 1, 0,
       "under the panel"},
      {"partly under the panel", "20,10,111,40,2\r\n" + kTail, {}, 0},
      {"behind the finish", "110,0,1500,30,2\r\n1492,100,1499,120,6\r\n-1\r\n", {"behind-finish"}, 1,
       "behind-finish", 1, 2, 17, "can never be touched"},
      {"just within reach of the finish", "110,0,1500,30,2\r\n1491,100,1499,120,6\r\n-1\r\n", {}, 0},
      {"a buoy on the finish line", "110,0,1500,30,2\r\n1494,194,1500,199,6\r\n-1\r\n", {}, 0},
      {"table full in course 2", ok + "-1\r\n" + repeat(ok, 31), {"table-full"}, 2, "table-full", 2, 31, 531,
       "Course 2 exceeds 30 obstacle slots"},
  };
}
// clang-format on

// Every problem names its line and column (1-based; a line ends at each LF).
TEST(CourseTool, ProblemsNameTheirLineAndColumn) {
  struct LineCase {
    const char* name;
    std::string bytes;
    const char* kind;
    std::uint64_t line, column;
  };
  const std::vector<LineCase> table = {
      {"first byte", "600,10,500,40,2\r\n" + kTail, "trail", 1, 1},
      {"third line", "500,10,600,40,2\r\n900,0,901,1,2\r\n600,10,500,40,2\r\n-1\r\n", "trail", 3, 1},
      {"inside a line", "500,10,600,1E39,2\r\n-1\r\n", "overflow", 1, 12},
      {"after leading blanks", "500,10,600,40,2\r\n   600,10,500,40,2\r\n-1\r\n", "trail", 2, 4},
      {"LF only", "500,10,600,40,2\n-1\n", "lf-line-end", 1, 16},
      {"a short line", "500,10,600,40,2\r\n700,150,800,190\r\n900,10,950,40,2\r\n-1\r\n", "line-values", 2, 1},
      {"after Ctrl-Z", "500,10,600,40,2\r\n-1\r\n\x1a\r\nmore", "after-ctrl-z", 3, 1},
      {"no file content", "", "no-course", 1, 1},
  };
  for (const LineCase& c : table) {
    SCOPED_TRACE(c.name);
    const CourseFileReport r = checkBytes(c.bytes);
    const auto p =
        std::find_if(r.problems.begin(), r.problems.end(), [&](const CourseProblem& q) { return q.kind == c.kind; });
    ASSERT_NE(p, r.problems.end()) << formatReport(r);
    EXPECT_EQ(p->line, c.line);
    EXPECT_EQ(p->column, c.column);
    const std::string where = "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ", offset ";
    EXPECT_NE(formatReport(r).find(where), std::string::npos) << formatReport(r);
    EXPECT_NE(
        formatReportJson(r).find("\"line\":" + std::to_string(c.line) + ",\"column\":" + std::to_string(c.column)),
        std::string::npos);
  }
}

TEST(CourseTool, ReportsEveryTrapAndError) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const CourseFileReport r = checkBytes(c.bytes);
    EXPECT_EQ(kindsOf(r), c.kinds) << formatReport(r);
    EXPECT_EQ(r.exitStatus(), c.status);
    if (c.focus == nullptr) continue;
    const auto it =
        std::find_if(r.problems.begin(), r.problems.end(), [&](const CourseProblem& p) { return p.kind == c.focus; });
    ASSERT_NE(it, r.problems.end());
    EXPECT_EQ(it->course, c.course);
    EXPECT_EQ(it->record, c.record);
    EXPECT_EQ(it->offset, c.offset);
    EXPECT_NE(it->message.find(c.message), std::string::npos) << it->message;
  }
}

TEST(CourseTool, CoursesAsTheGameReadsThem) {
  const CourseFileReport r =
      checkBytes("500,10,600,40,2\r\n700 , 150 , 800 , 190 , 6\r\n-1.0\r\n&H10,1E1,1000,20,14\r\n-1E0\r\n-1\r\n");
  ASSERT_EQ(r.courses.size(), 3u) << formatReport(r);
  EXPECT_EQ(r.courses[0].obstacles.size(), 2u);
  EXPECT_EQ(r.courses[0].length, 800.0f);
  EXPECT_EQ(r.courses[0].offset, 0u);
  EXPECT_EQ(r.courses[1].obstacles.size(), 1u);
  EXPECT_EQ(r.courses[1].obstacles[0].x1, 16.0f);
  EXPECT_EQ(r.courses[1].obstacles[0].y1, 10.0f);
  EXPECT_EQ(r.courses[1].length, 1000.0f);
  EXPECT_EQ(r.courses[2].obstacles.size(), 0u);
  EXPECT_EQ(r.courses[2].length, 0.0f);
  EXPECT_TRUE(r.endsInVictory);
}

TEST(CourseTool, OpenErrorsAreTheGamesMessages) {
  testing::TempDir dir;
  fs::create_directory(dir.path() / "sub");
  struct OpenCase {
    std::string name, message;
  };
  const OpenCase cases[] = {
      {"missing.dat", "File not found"},
      {"nowhere/course.dat", "Path not found"},
      {"sub", "Bad file name"},
      {"", "Bad file name or number"},
  };
  for (const OpenCase& c : cases) {
    const CourseFileReport r = checkCourseFile(c.name);
    ASSERT_EQ(r.problems.size(), 1u) << c.name;
    EXPECT_EQ(r.problems[0].kind, "open");
    EXPECT_EQ(r.problems[0].message.rfind(c.message + ":", 0), 0u) << r.problems[0].message;
    EXPECT_EQ(r.exitStatus(), 2);
  }
  // The name is matched without regard to case, as the game does.
  dir.write("Upper.DAT", "500,10,600,40,2\r\n-1\r\n");
  const CourseFileReport r = checkCourseFile("upper.dat");
  EXPECT_EQ(r.exitStatus(), 0) << formatReport(r);
  EXPECT_EQ(r.courses.size(), 1u);
}

TEST(CourseTool, AgreesWithTheGamesLoaderOnAnyText) {
  // The checker reads the file a second time, record by record, to find the
  // offsets; it compares that reading with the game's loader and reports a
  // mismatch as an error. Random texts of the characters that matter must
  // never produce one.
  std::mt19937 rng(20240601);
  const std::string alphabet = "0123456789,,,  \r\r\n\n-1-1E.\t&H";
  for (int n = 0; n < 300; ++n) {
    std::string bytes;
    const int length = static_cast<int>(rng() % 160);
    for (int k = 0; k < length; ++k) bytes += alphabet[rng() % alphabet.size()];
    if (rng() % 8 == 0) bytes += '\x1a';
    if (rng() % 8 == 0) bytes += std::string(1, '\0');
    const CourseFileReport r = checkBytes(bytes);
    for (const CourseProblem& p : r.problems) EXPECT_NE(p.kind, "loader-mismatch") << formatReport(r);
    EXPECT_EQ(r.exitStatus() == 2, r.errorCount() > 0);
  }
}

TEST(CourseTool, TextAndJsonReports) {
  const CourseFileReport r = checkBytes("600,10,500,40,2\r\n" + kTail);
  const std::string text = formatReport(r);
  EXPECT_NE(text.find("  course 1: 2 obstacles, length 901, offset 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  warning: course 1, record 1, line 1, column 1, offset 0: obstacle 1 (600,10 to 500,40)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(": 0 errors, 1 warning\n"), std::string::npos) << text;
  const std::string json = formatReportJson(r);
  EXPECT_NE(json.find("\"courses\":[{\"course\":1,\"offset\":0,\"obstacles\":2,\"length\":901,\"terminated\":true}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"severity\":\"warning\",\"kind\":\"trail\",\"course\":1,\"record\":1,\"offset\":0,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"victory\":true,\"errors\":0,\"warnings\":1,\"status\":1}"), std::string::npos) << json;
  EXPECT_EQ(formatReport(checkBytes("500,10,600,40,2\r\n-1\r\n")),
            "course.dat: 1 course, then the end of the file (victory)\n"
            "  course 1: 1 obstacle, length 600, offset 0\n"
            "course.dat: no problems\n");
}

TEST(CourseTool, LineEndFix) {
  struct FixCase {
    std::string in, out;
    std::size_t changed;
  };
  const FixCase cases[] = {
      {"1,2\n3\n", "1,2\r\n3\r\n", 2},
      {"1,2\r\n3\r\n", "1,2\r\n3\r\n", 0},
      {"\n1", "\r\n1", 1},
      {"1\n\r2\n\r", "1\r\n2\r\n", 2},  // LF CR is one line end
      {"1\r2\r", "1\r2\r", 0},          // CR alone is a line end already
      {"1\n\x1a"
       "2\n",
       "1\r\n\x1a"
       "2\n",
       1},  // nothing after a Ctrl-Z changes
      {"", "", 0},
      {"1\n\r\n2", "1\r\n\r\n2", 1},      // LF CR LF: two line ends
      {"1\n\r\r2", "1\r\n\r2", 1},        // LF CR CR: the second CR stays
      {"1\n\r\x1a\r", "1\r\n\x1a\r", 1},  // LF CR before a Ctrl-Z
      {"1\n\r", "1\r\n", 1},              // LF CR at the end
  };
  for (const FixCase& c : cases) {
    const LineEndFix fix = withCrLfLineEnds(c.in);
    EXPECT_EQ(fix.bytes, c.out);
    EXPECT_EQ(fix.changed, c.changed);
    // Fed a byte at a time (as the tool streams a file), the same.
    LineEndFixer fixer;
    std::string out;
    for (char ch : c.in) fixer.feed(std::string_view(&ch, 1), out);
    fixer.finish(out);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(fixer.changed(), c.changed);
  }
}

TEST(CourseTool, FixRestoresAFileSavedWithLfLineEnds) {
  // The shipped course file saved with LF-only line ends reads wrongly; the
  // fix gives back the file exactly.
  std::ifstream in(fs::path(MAREVOL_SOURCE_DIR) / "data" / "marevol.dat", std::ios::binary);
  const std::string crlf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(crlf.empty());
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  const CourseFileReport broken = checkBytes(lf);
  EXPECT_NE(kindsOf(broken), std::vector<std::string>{});
  EXPECT_TRUE(std::any_of(broken.problems.begin(), broken.problems.end(),
                          [](const CourseProblem& p) { return p.kind == "lf-line-end"; }));
  const LineEndFix fix = withCrLfLineEnds(lf);
  EXPECT_EQ(fix.bytes, crlf);
  EXPECT_EQ(fix.changed, static_cast<std::size_t>(std::count(crlf.begin(), crlf.end(), '\n')));
  EXPECT_EQ(checkBytes(fix.bytes).exitStatus(), 0);
}

TEST(CourseTool, PictureOfACourse) {
  // Obstacles on both sides of the seams of the picture's screens (every 529
  // columns from x 0), a colour beyond 15, and colour 0.
  const CourseFileReport r =
      checkBytes("500,20,520,40,6\r\n600,150,1250,160,2\r\n700,60,710,70,16\r\n800,60,810,70,0\r\n-1\r\n");
  ASSERT_EQ(r.courses.size(), 1u);
  const CoursePicture pic = paintCourse(r.courses[0]);
  EXPECT_EQ(pic.height, 200);
  EXPECT_EQ(pic.width, 1250 + 41);
  EXPECT_EQ(pic.at(500, 20), 6);
  EXPECT_EQ(pic.at(520, 40), 6);
  EXPECT_EQ(pic.at(521, 40), 9);
  EXPECT_EQ(pic.at(499, 30), 9);
  EXPECT_EQ(pic.at(510, 41), 9);
  for (int x = 600; x <= 1249; ++x) {
    ASSERT_EQ(pic.at(x, 150), 2) << x;
    ASSERT_EQ(pic.at(x, 161), 9) << x;
  }
  EXPECT_EQ(pic.at(705, 65), 15);
  EXPECT_EQ(pic.at(805, 65), 0);
  EXPECT_EQ(raceDisplayColour(0), 11);
  EXPECT_EQ(raceDisplayColour(6), 6);
  // The finish line at the course length, over the obstacle there.
  EXPECT_EQ(pic.at(1250, 0), 4);
  EXPECT_EQ(pic.at(1250, 155), 4);
  EXPECT_EQ(pic.at(1251, 100), 9);
  // The boat at its start: red hull, white sail, water around it.
  int red = 0, white = 0;
  for (int y = 100; y < 160; ++y)
    for (int x = 250; x < 350; ++x) {
      red += pic.at(x, y) == 4;
      white += pic.at(x, y) == 15;
    }
  EXPECT_GT(red, 40);
  EXPECT_GT(white, 5);
  EXPECT_EQ(pic.at(300, 145), 9);
  // The panel band and its dividers.
  EXPECT_EQ(pic.at(0, 0), 11);
  EXPECT_EQ(pic.at(109, 199), 11);
  EXPECT_EQ(pic.at(110, 100), 4);
  EXPECT_EQ(pic.at(111, 100), 15);
  // Nothing else on the water.
  int other = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 112; x < pic.width; ++x) {
      const int c = pic.at(x, y);
      if (c == 9 || c == 4 || c == 15 || c == 6 || c == 2 || c == 0) continue;
      ++other;
    }
  EXPECT_EQ(other, 0);
}

TEST(CourseTool, PictureWidthLimits) {
  EXPECT_EQ(paintCourse(checkBytes("-1\r\n").courses.at(0)).width, 640);
  const CoursePicture wide = paintCourse(checkBytes("500,10,90000,20,2\r\n-1\r\n").courses.at(0));
  EXPECT_EQ(wide.width, kMaxPictureWidth);
  EXPECT_EQ(wide.at(kMaxPictureWidth - 1, 15), 2);
}

}  // namespace
}  // namespace marevol
