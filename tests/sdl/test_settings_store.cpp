// The settings file on disk: what is read, what is refused (never to be
// written over), and a change that keeps every other byte of the player's file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/settings_file.hpp"
#include "platform/sdl/settings_store.hpp"
#include "support/temp_dir.hpp"

namespace marevol::sdl {
namespace {

namespace fs = std::filesystem;

// One way the settings path can look before a read, and the outcome expected. make is a plain
// function pointer, so the lambdas in the table can't capture anything: each gets the path as its
// argument and creates what it needs there.
struct ReadCase {
  const char* name;
  void (*make)(const fs::path& path);
  SettingsReadStatus status;
  const char* reason;  // part of the reason, for a refused file
};

// The size limit is inclusive: exactly kMaxSettingsBytes is still read, one byte more is refused.
TEST(SettingsStore, ReadsARegularFileOfASensibleSizeAndRefusesTheRest) {
  const ReadCase cases[] = {
      {"missing", [](const fs::path&) {}, SettingsReadStatus::Missing, ""},
      {"regular", [](const fs::path& p) { std::ofstream(p) << "scale = 2\n"; }, SettingsReadStatus::Read, ""},
      {"the largest size", [](const fs::path& p) { std::ofstream(p) << std::string(kMaxSettingsBytes, '#'); },
       SettingsReadStatus::Read, ""},
      {"too large", [](const fs::path& p) { std::ofstream(p) << std::string(kMaxSettingsBytes + 1, '#'); },
       SettingsReadStatus::Refused, "larger than 65536 bytes"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, SettingsReadStatus::Refused,
       "not a regular file"},
#ifndef _WIN32  // pipes, devices and links of the system itself
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, SettingsReadStatus::Refused,
       "not a regular file"},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       SettingsReadStatus::Refused, "not a regular file"},
#endif
  };
  // Each case gets its own folder, so nothing made by an earlier one is at the path.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    const fs::path path = dir.path() / "settings.ini";
    // An ASSERT that fails inside make leaves only the lambda; the loop goes on to the read.
    c.make(path);
    // Opening a pipe without a writer can wait forever and /dev/zero has no end, hence the time
    // limit around the read.
    const auto started = std::chrono::steady_clock::now();
    const SettingsRead read = readSettingsFile(path.string());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));  // never blocks
    EXPECT_EQ(read.status, c.status);
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
    // Asked only after a successful read, since file_size fails on a missing path. It counts bytes
    // on disk: where text streams write CR LF, "scale = 2\n" takes 11 bytes instead of 10, and the
    // text must hold all 11.
    if (c.status == SettingsReadStatus::Read) {
      EXPECT_EQ(read.text.size(), fs::file_size(path));
    }
  }
}

#ifndef _WIN32  // the system's owner and permission bits
TEST(SettingsStore, AFileThatMayNotBeReadIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  support::TempDir dir;
  const fs::path path = dir.path() / "settings.ini";
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // permissions change.
  std::ofstream(path) << "scale = 2\n";
  // Replaces the whole mode, leaving even the owner without read permission.
  fs::permissions(path, fs::perms::owner_write);
  const SettingsRead read = readSettingsFile(path.string());
  EXPECT_EQ(read.status, SettingsReadStatus::Refused);
  EXPECT_EQ(read.reason, "Permission denied");
}
#endif

// A whole file before and after fullscreen is set to yes.
struct EditCase {
  const char* name;
  std::string before;
  std::string after;
};

TEST(SettingsStore, AChangeRewritesOnlyItsValue) {
  // The byte order mark stands in a literal of its own because a hex escape takes every hex digit
  // that follows: the f of fullscreen would become part of \xBF.
  const EditCase cases[] = {
      {"the value only", "fullscreen = no\n", "fullscreen = yes\n"},
      {"comments, unknown lines and blanks kept",
       "# mine\nvolume = 7\n\n  fullscreen\t=  off   # F11 sets this\nscale = 2\n",
       "# mine\nvolume = 7\n\n  fullscreen\t=  yes   # F11 sets this\nscale = 2\n"},
      {"the last line is the one that counts", "fullscreen = no\nfullscreen = no\n",
       "fullscreen = no\nfullscreen = yes\n"},
      {"a commented-out line is no setting", "# fullscreen = no\n", "# fullscreen = no\nfullscreen = yes\n"},
      {"CR LF line ends kept", "scale = 2\r\nfullscreen = no\r\n", "scale = 2\r\nfullscreen = yes\r\n"},
      {"added with the file's line end", "scale = 2\r\n", "scale = 2\r\nfullscreen = yes\r\n"},
      {"added after a last line without its end", "scale = 2", "scale = 2\nfullscreen = yes\n"},
      {"added to an empty file", "", "fullscreen = yes\n"},
      {"an empty value before a comment", "fullscreen =# here\n", "fullscreen =yes # here\n"},
      {"a byte order mark kept",
       "\xEF\xBB\xBF"
       "fullscreen = no\n",
       "\xEF\xBB\xBF"
       "fullscreen = yes\n"},
      {"the same value: nothing changes", "fullscreen = yes # kept\n", "fullscreen = yes # kept\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on strings alone, without the disk. With two fullscreen lines only the second changes;
    // for "fullscreen =# here" the value goes right after the equals sign, with a space added
    // before the comment.
    EXPECT_EQ(withSetting(c.before, "fullscreen", "yes"), c.after);
  }
}

TEST(SettingsStore, WritesThroughATemporaryFileAndReadsBackWithAByteOrderMark) {
  support::TempDir dir;
  // Neither "new" nor "marevol" exists yet, so the write has to create both folders.
  const fs::path path = dir.path() / "new" / "marevol" / "settings.ini";
  const std::string text = "\xEF\xBB\xBFscale = 3\nvolume = 7\n";
  EXPECT_EQ(writeSettingsFile(path.string(), text), "");
  const SettingsRead read = readSettingsFile(path.string());
  ASSERT_EQ(read.status, SettingsReadStatus::Read);
  EXPECT_EQ(read.text, text);
  std::vector<std::string> problems;
  // The mark must not count as part of the first name, or scale would be unknown and a second
  // problem reported.
  EXPECT_EQ(parseSettings(read.text, problems).scale, 3);
  ASSERT_EQ(problems.size(), 1u);  // volume: unknown, but kept in the file
  EXPECT_NE(problems[0].find("line 2"), std::string::npos);
  // Exactly one entry, the settings file: a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace marevol::sdl
