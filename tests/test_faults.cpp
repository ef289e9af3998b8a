// Faults from outside the game: a course file that changes under the open
// reader between two course loads, one that is not a readable file, one that
// is enormous, and more keys than the type-ahead buffer holds.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "flow/run_game.hpp"
#include "game_harness.hpp"
#include "machine/fatal.hpp"
#include "machine/keyboard.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "program/trace.hpp"
#include "race_frames.hpp"
#include "state/course_file.hpp"

namespace marevol {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The headless backend with an action at the first tone: the melody of the
// first completed course, which plays between its end and the next load.
class BetweenLoadsBackend : public HeadlessBackend {
 public:
  BetweenLoadsBackend(Script script, std::function<void()> action)
      : HeadlessBackend(std::move(script), HeadlessOptions{{12, 0, 0, 0}, false}), action_(std::move(action)) {}
  void playTone(int hz, double seconds) override {
    if (action_) {
      action_();
      action_ = nullptr;
    }
    HeadlessBackend::playTone(hz, seconds);
  }

 private:
  std::function<void()> action_;
};

struct Outcome {
  int status = -1;
  std::string fatal;  // message of the fatal report, "" for none
  bool victory = false;
  int loads = 0;
  std::uint64_t frames = 0;
  std::size_t dropped = 0;
};

// Runs the game in the current directory on `backend`, at most `frames` frames.
Outcome play(Backend& backend, std::uint64_t frames) {
  std::ostringstream traceText;
  Trace trace(traceText);
  Service svc(backend, "");
  svc.setTrace(&trace);
  Game game(svc);
  game.frameLimit = frames;
  Outcome out;
  out.status = runToEnd(game);
  std::istringstream lines(traceText.str());
  for (std::string l; std::getline(lines, l);) {
    if (l.find("\"event\":\"fatal\"") != std::string::npos) out.fatal = support::traceField(l, "message");
    if (l.find("\"event\":\"victory\"") != std::string::npos) out.victory = true;
    if (l.find("\"event\":\"load\"") != std::string::npos) ++out.loads;
  }
  if (out.fatal.size() >= 2) out.fatal = out.fatal.substr(1, out.fatal.size() - 2);  // unquote
  out.frames = svc.frame();
  out.dropped = svc.keyboard().dropped();
  return out;
}

Outcome playScript(const std::string& script, std::uint64_t frames) {
  HeadlessBackend backend(parseScript(script), HeadlessOptions{{12, 0, 0, 0}, false});
  return play(backend, frames);
}

// --- the course file changes between two loads -------------------------------

// The reader holds up to one buffer of the file. Course 1 fills the first
// buffer exactly, so the second load reads the file anew at the buffer's end.
const std::string kCourse1 = std::string(kCourseBufferSize - 4, ' ') + "-1\r\n";
const std::string kCourse2 = "29000,0,30000,1,9\r\n-1\r\n";
// Course 1 is followed by more than a buffer of blanks before course 2, so
// the second load starts inside the buffered blanks and reads on past them.
const std::string kCourse1Short = "-1\r\n" + std::string(kCourseBufferSize + 100, ' ');

struct ChangeCase {
  const char* name;
  std::string file;
  std::function<void(const fs::path&)> change;
  int status;
  const char* fatal;
  bool victory;
  int loads;
};

void truncateTo(const fs::path& p, std::uintmax_t size) { fs::resize_file(p, size); }

TEST(FaultCourseFileChanges, BetweenLoadsGivesACleanOutcome) {
  const std::size_t b = kCourseBufferSize;
  const std::size_t shortLength = kCourse1Short.size();
  const ChangeCase cases[] = {
      {"unchanged", kCourse1 + kCourse2, [](const fs::path&) {}, 0, "", false, 2},
      {"truncated at the end of course 1", kCourse1 + kCourse2, [=](const fs::path& p) { truncateTo(p, b); }, 0, "",
       true, 1},
      {"truncated to nothing", kCourse1 + kCourse2, [](const fs::path& p) { truncateTo(p, 0); }, 0, "", true, 1},
      {"truncated inside a number", kCourse1 + kCourse2, [=](const fs::path& p) { truncateTo(p, b + 3); }, 1,
       "Input past end of file", false, 1},
      {"truncated inside a record", kCourse1 + kCourse2, [=](const fs::path& p) { truncateTo(p, b + 8); }, 1,
       "Input past end of file", false, 1},
      {"truncated inside the buffered blanks", kCourse1Short + kCourse2,
       [=](const fs::path& p) { truncateTo(p, b + 10); }, 1, "Input past end of file", false, 1},
      {"truncated beyond the blanks", kCourse1Short + kCourse2,
       [=](const fs::path& p) { truncateTo(p, shortLength + 5); }, 1, "Input past end of file", false, 1},
      // The open file keeps its contents when its name goes away or is reused.
      {"removed", kCourse1 + kCourse2, [](const fs::path& p) { fs::remove(p); }, 0, "", false, 2},
#ifndef _WIN32  // Windows renames nothing onto a file that is open
      {"replaced by another file", kCourse1 + kCourse2,
       [](const fs::path& p) {
         std::ofstream(p.string() + ".new", std::ios::binary) << "garbage";
         fs::rename(p.string() + ".new", p);
       },
       0, "", false, 2},
#endif
      // Bytes appended while the file is open are read like the rest.
      {"grows by an empty course", kCourse1,
       [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "-1\r\n"; }, 0, "", true, 2},
  };
  for (const ChangeCase& c : cases) {
    TempDir dir;
    dir.write("marevol.dat", c.file);
    const fs::path path = dir.path() / "marevol.dat";
    BetweenLoadsBackend backend(parseScript("wait Shift\n"), [&] { c.change(path); });
    const Outcome out = play(backend, 20);
    EXPECT_EQ(out.status, c.status) << c.name;
    EXPECT_EQ(out.fatal, c.fatal) << c.name;
    EXPECT_EQ(out.victory, c.victory) << c.name;
    EXPECT_EQ(out.loads, c.loads) << c.name;
  }
}

// --- course files that are not readable files --------------------------------

struct NameCase {
  const char* name;
  std::function<void(const fs::path&)> make;  // makes marevol.dat in the directory
  const char* fatal;
};

// The fatal report on the screen: an empty line, the message with its module
// and address, an empty line, and the key prompt with no line end after it.
TEST(FaultReport, OnTheScreen) {
  TempDir dir;  // no course file
  HeadlessBackend backend(parseScript("wait Shift\n"), support::quietHeadless());
  Service svc(backend, "");
  Game game(svc);
  EXPECT_EQ(runToEnd(game), 1);
  const Screen& s = svc.screen();
  // The wind name (row 9) left the cursor on row 10: the empty line puts the
  // message on row 11, the key prompt on row 13.
  const int row = s.textRow();
  EXPECT_EQ(row, 13);
  EXPECT_EQ(s.textColumn(), 32);
  EXPECT_EQ(testing::cellText(s, row, 1, 31, 4), "Hit any key to return to system");
  EXPECT_EQ(testing::cellText(s, row - 2, 1, 45, 4), "File not found in module MAREVOL2 at address ");
  // The address is made from the message, so that the same failure always
  // reports the same place (and the same picture).
  EXPECT_EQ(testing::cellText(s, row - 2, 46, 9, 4), "17EA:9FC6");
}

TEST(FaultCourseFileKind, NotAReadableFileIsAFatalReport) {
  const NameCase cases[] = {
      {"a directory", [](const fs::path& d) { fs::create_directory(d / "marevol.dat"); }, "Bad file name"},
      {"a directory in other case only", [](const fs::path& d) { fs::create_directory(d / "MAREVOL.DAT"); },
       "Bad file name"},
      {"missing", [](const fs::path&) {}, "File not found"},
#ifndef _WIN32
      {"a symbolic link to itself", [](const fs::path& d) { fs::create_symlink("marevol.dat", d / "marevol.dat"); },
       "Bad file name"},
      {"a dangling symbolic link", [](const fs::path& d) { fs::create_symlink("gone.dat", d / "marevol.dat"); },
       "File not found"},
      {"a link through a plain file",
       [](const fs::path& d) {
         std::ofstream(d / "plain") << "x";
         fs::create_symlink("plain/marevol.dat", d / "marevol.dat");
       },
       "Path not found"},
      // Neither may stall the game: a pipe with no writer, an endless device.
      {"a named pipe", [](const fs::path& d) { ::mkfifo((d / "marevol.dat").c_str(), 0600); }, "Bad file name"},
      {"an endless device", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "marevol.dat"); },
       "Bad file name"},
#endif
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    c.make(dir.path());
    const Outcome out = playScript("wait Shift\n", 5);
    EXPECT_EQ(out.status, 1) << c.name;
    EXPECT_EQ(out.fatal, c.fatal) << c.name;
    EXPECT_EQ(out.frames, 0u) << c.name;
  }
}

#ifndef _WIN32
// Permissions, /proc and fork are POSIX matters; the Windows build has no
// such tests.
TEST(FaultCourseFileKind, UnreadableFileIsAFatalReport) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file (tests/programs/faults.sh checks this as another user)";
  TempDir dir;
  dir.write("marevol.dat", kCourse2);
  fs::permissions(dir.path() / "marevol.dat", fs::perms::none);
  const Outcome out = playScript("wait Shift\n", 5);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.fatal, "Permission denied");
}

TEST(FaultCourseFileKind, ReadErrorIsAFatalReport) {
  // Reading this process's memory at offset 0 fails with an I/O error.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  TempDir dir;
  fs::create_symlink("/proc/self/mem", dir.path() / "marevol.dat");
  const Outcome out = playScript("wait Shift\n", 5);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.fatal, "Device I/O error");
}

// --- memory running out in the game ----------------------------------------

// The headless backend, out of memory at race frame `frame` (0: never) or at
// its first tone.
class OutOfMemoryBackend : public HeadlessBackend {
 public:
  OutOfMemoryBackend(Script script, std::uint64_t frame, bool atTone)
      : HeadlessBackend(std::move(script), HeadlessOptions{{12, 0, 0, 0}, false}), frame_(frame), atTone_(atTone) {}
  void beginFrame(std::uint64_t frame) override {
    if (frame == frame_) throw std::bad_alloc();
    HeadlessBackend::beginFrame(frame);
  }
  void playTone(int hz, double seconds) override {
    if (atTone_) throw std::bad_alloc();
    HeadlessBackend::playTone(hz, seconds);
  }

 private:
  std::uint64_t frame_;
  bool atTone_;
};

TEST(FaultOutOfMemory, InTheGameIsTheFatalReport) {
  // Wherever the game runs out of memory, in a race frame or in the melody
  // of a finished course, it ends with the fatal report "Out of memory".
  struct Case {
    const char* name;
    std::uint64_t frame;
    bool atTone;
    std::uint64_t frames;  // the frame count when it ended
  } cases[] = {{"in race frame 3", 3, false, 3}, {"in the melody after course 1", 0, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("marevol.dat", "-1\r\n29000,0,30000,1,9\r\n-1\r\n");
    OutOfMemoryBackend backend(parseScript("wait Shift\n"), c.frame, c.atTone);
    const Outcome out = play(backend, 10);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.fatal, "Out of memory");
    EXPECT_EQ(out.frames, c.frames);
  }
}

// --- an enormous course file -------------------------------------------------

// Resident memory of this process (kB): now, or its peak.
std::uint64_t statusKb(const char* name) {
  std::ifstream in("/proc/self/status");
  const std::string key = std::string(name) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

struct ChildReport {
  Outcome out;
  std::uint64_t growthKb = 0;  // peak resident memory of the run above its start
};

// Runs the game in a child process, so that its peak resident memory is its own.
ChildReport playInChild(std::uint64_t frames) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::uint64_t before = statusKb("VmRSS");
    const Outcome out = playScript("wait Shift\n", frames);
    const std::uint64_t peak = statusKb("VmHWM");
    const std::string line = std::to_string(out.status) + " " + std::to_string(out.frames) + " " +
                             std::to_string(peak > before ? peak - before : 0) + " " + out.fatal + "\n";
    if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildReport r;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child run failed");
  std::istringstream in(text);
  in >> r.out.status >> r.out.frames >> r.growthKb;
  std::getline(in >> std::ws, r.out.fatal);
  return r;
}

TEST(FaultEnormousCourseFile, IsReadAsAStreamNotIntoMemory) {
  constexpr std::uintmax_t kSize = 500ull << 20;  // 500 MB, sparse: zero bytes
  constexpr std::uint64_t kMostGrowthKb = 64 * 1024;
  {
    // A course at its start: the game starts and races without reading on.
    TempDir dir;
    dir.write("marevol.dat", kCourse2);
    fs::resize_file(dir.path() / "marevol.dat", kSize);
    const ChildReport r = playInChild(50);
    EXPECT_EQ(r.out.status, 0);
    EXPECT_EQ(r.out.frames, 50u);
    EXPECT_EQ(r.out.fatal, "");
    EXPECT_LT(r.growthKb, kMostGrowthKb);
  }
  {
    // Only zero bytes, which are skipped: the first load reads to the end and
    // finds no number.
    TempDir dir;
    dir.write("marevol.dat", "");
    fs::resize_file(dir.path() / "marevol.dat", kSize);
    const ChildReport r = playInChild(50);
    EXPECT_EQ(r.out.status, 1);
    EXPECT_EQ(r.out.frames, 0u);
    EXPECT_EQ(r.out.fatal, "Input past end of file");
    EXPECT_LT(r.growthKb, kMostGrowthKb);
  }
}

#endif  // _WIN32

// --- more keys than the type-ahead buffer holds ------------------------------

std::string keys(const std::string& key, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += " " + key;
  return out;
}

TEST(FaultTypeAhead, KeysBeyondTheBufferAreDropped) {
  static_assert(Keyboard::kCapacity == 256);
  TempDir dir;
  dir.write("marevol.dat", kCourse2);
  // 255 letters and a right arrow fill the buffer; the 44 right arrows after
  // them are dropped. Frame 1 reads 200 letters; frame 2 the other 55 and the
  // one right arrow that was kept.
  std::ostringstream traceText;
  Trace trace(traceText);
  HeadlessBackend backend(parseScript("wait Shift\nframe 1" + keys("x", 255) + " Right" + keys("Right", 44) + "\n"),
                          HeadlessOptions{{12, 0, 0, 0}, false});
  Service svc(backend, "");
  svc.setTrace(&trace);
  Game game(svc);
  game.frameLimit = 2;
  EXPECT_EQ(runGame(game), 0);
  EXPECT_EQ(svc.keyboard().dropped(), 44u);
  EXPECT_EQ(svc.keyboard().size(), 0u);
  std::vector<std::string> frames;
  std::istringstream lines(traceText.str());
  for (std::string l; std::getline(lines, l);)
    if (support::isTraceFrame(l)) frames.push_back(l);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(support::traceNumber(frames[0], "heading"), 0);
  EXPECT_EQ(support::traceNumber(frames[1], "heading"), 1);
}

TEST(FaultTypeAhead, OverfullFileNameAnswerKeepsWhatTheBufferHeld) {
  TempDir dir;
  const std::string name(255, 'k');
  dir.write(name, kCourse2);
  // 300 letters and Enter at the prompt: the buffer keeps 256 letters, the
  // line takes its longest, 255, and Enter comes with the next key event.
  const Outcome out = playScript("wait F10\nwait" + keys("k", 300) + " Enter\nwait Enter\nwait Shift\n", 3);
  EXPECT_EQ(out.dropped, 45u);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.fatal, "");
  EXPECT_EQ(out.frames, 3u);
}

}  // namespace
}  // namespace marevol
