// The support library that tests, benchmarks, fuzz targets and tools share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/course_records.hpp"
#include "support/probe_offsets.hpp"
#include "support/temp_dir.hpp"
#include "support/trace_fields.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;

TEST(SupportTrace, FieldsOfAFrameAndAnEvent) {
  const std::string frame =
      R"({"frame":12,"clock":43220.0195,"windShift":null,"probes":[[290,130],[295,111]],"end":"crash"})";
  // The raw string keeps its backslashes, so the line holds \" as a trace writes it. A field comes
  // back as that raw text, with quotes and escapes still in place.
  const std::string event = R"({"event":"fatal","message":"a, \"quoted\" [text]"})";
  struct Case {
    const std::string* line;
    const char* key;
    const char* raw;
  };
  const Case cases[] = {
      {&frame, "frame", "12"},
      {&frame, "clock", "43220.0195"},
      {&frame, "windShift", "null"},
      {&frame, "probes", "[[290,130],[295,111]]"},       // commas inside brackets belong to the field
      {&frame, "end", "\"crash\""},                      // the last field, before the closing brace
      {&frame, "lives", ""},                             // absent
      {&event, "message", R"("a, \"quoted\" [text]")"},  // commas, quotes and brackets inside a string
  };
  for (const Case& c : cases) EXPECT_EQ(support::traceField(*c.line, c.key), c.raw) << c.key;
  EXPECT_EQ(support::traceNumber(frame, "clock"), 43220.0195);
  // An absent field is an empty string to traceField, but traceNumber throws, so a missing number
  // cannot pass for 0.
  EXPECT_THROW(support::traceNumber(frame, "lives"), std::invalid_argument);
  EXPECT_TRUE(support::isTraceFrame(frame));
  EXPECT_FALSE(support::isTraceFrame(event));
  EXPECT_TRUE(support::isTraceEvent(event, "fatal"));
  EXPECT_FALSE(support::isTraceEvent(event, "crash"));
  EXPECT_FALSE(support::isTraceEvent(frame, "crash"));  // "end":"crash" is no event
}

TEST(SupportTempDir, PrivateFoldersRemovedAndTheCurrentFolderRestored) {
  const fs::path before = fs::current_path();
  // Declared outside the block so that the paths can still be checked after the folder objects are
  // destroyed.
  fs::path first, second;
  {
    const support::TempDir a("marevol-support-test");
    // The same prefix on purpose: two live folders must still get different paths.
    const support::TempDir b("marevol-support-test");
    first = a.path(), second = b.path();
    EXPECT_NE(first, second);
#ifndef _WIN32  // Windows keeps no permission bits to check
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    const fs::path file = a.write("x.dat", "12,34");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "12,34");
    // write does not create missing subfolders; it throws.
    EXPECT_THROW(a.write("missing/x.dat", "1"), std::runtime_error);
    {
      const support::TempWorkDir work("marevol-support-test");
      // The working folder is reported with symbolic links resolved, while the temporary path may
      // lead through one, so the path is made canonical before comparing.
      EXPECT_EQ(fs::current_path(), fs::canonical(work.path()));
      work.write("here.dat", "1");
      EXPECT_TRUE(fs::exists("here.dat"));
    }
    // Leaving the inner block restores the previous working folder, while the outer folders a and
    // b still exist.
    EXPECT_EQ(fs::current_path(), before);
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

TEST(SupportCourseRecords, LoadsAsTheGameDoes) {
  const support::TempDir dir("marevol-support-test");
  struct Case {
    const char* name;
    const char* bytes;
    std::size_t courses;
    bool victory;
    const char* error;  // "" none
  };
  // A -1 record ends a course, and so does the end of the file between records. An end inside a
  // record is an error, and the broken course is not counted. An empty file has no courses and
  // counts as a victory at once.
  const Case cases[] = {
      {"two courses", "500,10,600,40,2\r\n-1\r\n700,0,900,20,4\r\n1000,5,1010,6,1\r\n-1\r\n", 2, true, ""},
      {"last course ended by the end of the file", "500,10,600,40,2\r\n", 1, true, ""},
      {"file ends inside a record", "500,10,600\r\n", 0, false, "Input past end of file"},
      {"empty file", "", 0, true, ""},
  };
  for (const Case& c : cases) {
    const fs::path path = dir.write("c.dat", c.bytes);
    const support::LoadedCourseFile f = support::loadCourseFile(path.string());
    EXPECT_FALSE(f.openError) << c.name;
    EXPECT_EQ(f.courses.size(), c.courses) << c.name;
    EXPECT_EQ(f.victory, c.victory) << c.name;
    EXPECT_EQ(f.error.value_or(""), c.error) << c.name;
  }
  const fs::path path = dir.write("c.dat", "500,10,600,40,2\r\n-1\r\n700,0,900,20,4\r\n1000,5,1010,6,1\r\n-1\r\n");
  const support::LoadedCourseFile f = support::loadCourseFile(path.string());
  ASSERT_EQ(f.courses.size(), 2u);
  EXPECT_EQ(f.courses[1].obstacles.size(), 2u);
  EXPECT_EQ(f.courses[1].obstacles[1].x1, 1000);
  EXPECT_EQ(f.courses[1].obstacles[1].colour, 1);
  // The length comes from the right edge of the second obstacle, 1010, not from the 900 of the
  // first.
  EXPECT_EQ(f.courses[1].length, 1010);
  // A missing file is reported through openError rather than by an exception.
  EXPECT_EQ(support::loadCourseFile((dir.path() / "none.dat").string()).openError.value_or(""), "File not found");
}

TEST(SupportProbeOffsets, StartProbesOfTheTrace) {
  // The probes of the first frame at the start (heading 0), as the trace shows
  // them: [[290,130],[295,111],[318,111],[323,130],[323,142],[290,142]].
  const support::ProbeOffsets& p = support::probeOffsets();
  // Offsets from the anchor, which lies at (300,130) in the start frame: the first probe is 290 -
  // 300 = -10 and 130 - 130 = 0, the second 295 - 300 = -5 and 111 - 130 = -19. The order of the
  // probes matters, since they are compared by index.
  const std::pair<int, int> heading0[6] = {{-10, 0}, {-5, -19}, {18, -19}, {23, 0}, {23, 12}, {-10, 12}};
  for (std::size_t n = 0; n < 6; ++n) EXPECT_EQ(p[0][n], heading0[n]) << "probe " << n + 1;
  // Heading 4 (bow down) is heading 0 turned half round about the anchor.
  for (std::size_t n = 0; n < 6; ++n) {
    // A half turn negates both coordinates, so (23,12) should come out near (-23,-12). One pixel
    // of difference is allowed in each coordinate.
    EXPECT_NEAR(p[4][n].first, -p[0][n].first, 1) << "probe " << n + 1;
    EXPECT_NEAR(p[4][n].second, -p[0][n].second, 1) << "probe " << n + 1;
  }
}

}  // namespace
}  // namespace marevol
