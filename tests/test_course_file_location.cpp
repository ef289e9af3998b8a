// Where the default course file is found from any folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game_harness.hpp"
#include "program/course_file_location.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A layout: the current folder "run/", the program in "prefix/bin/", the
// installed data in "prefix/share/marevol/", a configured data folder "conf/".
struct LocationCase {
  const char* name;
  // Runs when "run/" and "prefix/bin/" already exist and before the current folder is changed, so
  // it has to build its paths from `root`.
  std::function<void(const fs::path& root)> make;
  const char* expected;  // path relative to the root, or the bare name
  bool found;
};

// Creates the missing parent folders too. The content is a lone terminator; the tests here check
// which path is chosen and do not read the file.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "-1\r\n";
}

// Where two places hold the file, the case pairs neighbours in the search order: current folder
// before program folder, program folder before installed data, installed data before configured
// folder. A swapped order therefore shows up as the wrong path.
TEST(CourseFileLocation, LooksInTheCurrentFolderThenBesideTheProgramThenTheDataFolders) {
  const LocationCase cases[] = {
      {"current folder first",
       [](const fs::path& r) {
         touch(r / "run/marevol.dat");
         touch(r / "prefix/bin/marevol.dat");
       },
       "marevol.dat", true},
      {"current folder in another letter case",
       [](const fs::path& r) {
         touch(r / "run/MAREVOL.DAT");
         touch(r / "prefix/bin/marevol.dat");
       },
       "marevol.dat", true},
      {"a directory of that name in the current folder still counts (the game reports it)",
       [](const fs::path& r) {
         fs::create_directories(r / "run/marevol.dat");
         touch(r / "prefix/bin/marevol.dat");
       },
       "marevol.dat", true},
#ifndef _WIN32  // symbolic links are for administrators there
      {"a broken link in the current folder still counts",
       [](const fs::path& r) {
         // The link's target does not exist. A check that follows links would call the name
         // missing and go on to the program's folder, so the link itself has to count.
         fs::create_symlink("gone.dat", r / "run/marevol.dat");
         touch(r / "prefix/bin/marevol.dat");
       },
       "marevol.dat", true},
#endif
      {"beside the program",
       [](const fs::path& r) {
         touch(r / "prefix/bin/marevol.dat");
         touch(r / "prefix/share/marevol/marevol.dat");
       },
       "prefix/bin/marevol.dat", true},
      {"a directory beside the program does not count",
       [](const fs::path& r) {
         // The opposite of the current folder's rule: here a directory is passed over and the
         // search goes on.
         fs::create_directories(r / "prefix/bin/marevol.dat");
         touch(r / "prefix/share/marevol/marevol.dat");
       },
       "prefix/share/marevol/marevol.dat", true},
      {"the installed data folder beside the program",
       [](const fs::path& r) {
         touch(r / "prefix/share/marevol/marevol.dat");
         touch(r / "conf/marevol.dat");
       },
       "prefix/share/marevol/marevol.dat", true},
      {"the configured data folder last", [](const fs::path& r) { touch(r / "conf/marevol.dat"); }, "conf/marevol.dat",
       true},
      {"nowhere: the bare name, so the game reports it missing", [](const fs::path&) {}, "marevol.dat", false},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path& root = dir.path();
    fs::create_directories(root / "run");
    fs::create_directories(root / "prefix/bin");
    c.make(root);
    // The current folder belongs to the whole process, and the lookup depends on it, so it is set
    // just before the call.
    fs::current_path(root / "run");
    // The program file itself is not created; its path only serves to derive folders. From
    // "prefix/bin/marevol" come "prefix/bin" and, one level up, "prefix/share/marevol".
    const CourseFileLocation where =
        locateCourseFile("marevol.dat", (root / "prefix/bin/marevol").string(), (root / "conf").string());
    // A file in the current folder and no file at all both give the bare name as the path, so this
    // flag is what tells the two apart.
    EXPECT_EQ(where.found, c.found);
    // A hit in the current folder stays a bare name, while the other places give full paths.
    // make_preferred turns the slashes of the table into the platform's own, as the comparison is
    // by text.
    const std::string expected = std::string(c.expected) == "marevol.dat"
                                     ? "marevol.dat"
                                     : (root / fs::path(c.expected).make_preferred()).string();
    EXPECT_EQ(where.path, expected);
    fs::current_path(root);
  }
}

TEST(CourseFileLocation, NamesEveryPathTriedOnceWhenNothingIsFound) {
  TempDir dir;
  const fs::path& root = dir.path();
  // The program in "bin" leads to "share/marevol" beside it, which is also the configured folder
  // passed below. Four places thus shrink to three entries, in search order.
  const std::string exe = (root / "bin/marevol").string();
  // The configured data folder is the same as the one beside the program.
  const CourseFileLocation where = locateCourseFile("marevol.dat", exe, (root / "share/marevol").string());
  ASSERT_FALSE(where.found);
  const std::vector<std::string> expected = {(fs::path(".") / "marevol.dat").string(),
                                             (root / "bin" / "marevol.dat").string(),
                                             (root / "share" / "marevol" / "marevol.dat").string()};
  EXPECT_EQ(where.tried, expected);
  EXPECT_EQ(describeMissingCourseFile("marevol.dat", where),
            "no marevol.dat found; looked at: " + expected[0] + ", " + expected[1] + ", " + expected[2]);
}

TEST(CourseFileLocation, WithoutAKnownProgramPathOnlyTheFoldersGivenAreTried) {
  TempDir dir;
  // An empty program path or data folder adds no entry, which leaves the current folder alone in
  // the list.
  const CourseFileLocation where = locateCourseFile("marevol.dat", "", "");
  EXPECT_FALSE(where.found);
  EXPECT_EQ(where.tried, std::vector<std::string>{(fs::path(".") / "marevol.dat").string()});
}

TEST(CourseFileLocation, TheProgramsOwnPathIsAbsolute) {
  // The argument is a bare word that would fail the checks below, so the path has to come from
  // somewhere other than the argument.
  const std::string self = executablePath("ignored");
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute());
  EXPECT_TRUE(fs::exists(self));
}

}  // namespace
}  // namespace marevol
