// Script files read for a run: what is refused, and that the file read as a
// stream hands a run exactly what the same script held in memory does.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "platform/recording_backend.hpp"
#include "platform/script_file.hpp"
#include "tests/game_harness.hpp"

namespace marevol {
namespace {

using testing::TempDir;

std::string describe(const std::vector<KeyDown>& keys) { return formatKeys(keys); }

std::string describe(const std::vector<TimeOfDay>& clocks) {
  std::string s;
  for (const TimeOfDay& t : clocks) s += clockText(t) + " ";
  return s;
}

// Everything a run asks of a script over `frames` frames, with a wait asked
// after every `waitEvery` frames, as one text.
std::string transcript(ScriptSource& source, std::uint64_t frames, std::uint64_t waitEvery) {
  std::string out;
  std::vector<KeyDown> keys;
  std::vector<TimeOfDay> clocks;
  for (std::uint64_t f = 1; f <= frames; ++f) {
    source.frameEvents(f, keys, clocks);
    out += "frame " + std::to_string(f) + ": " + describe(keys) + " | " + describe(clocks) + "\n";
    // A wait without keys gives "wait: " and a false return gives "no wait", so the two cannot be
    // confused in a comparison.
    if (f % waitEvery == 0) out += source.nextWait(keys) ? "wait: " + describe(keys) + "\n" : "no wait\n";
  }
  return out;
}

// Returns an empty string if the file opens, which then fails to match any expected message.
std::string openError(const std::string& path) {
  ScriptFileInfo info;
  try {
    openScriptFile(path, info);
  } catch (const ScriptFileError& e) {
    return e.what();
  }
  return "";
}

TEST(ScriptFileTest, StreamHandsTheRunWhatTheScriptInMemoryDoes) {
  // Files are written through dir but opened by bare name, so the temporary directory has to be
  // the working directory during the test.
  TempDir dir;
  // Frame lines in order with repeats, clocks, waits between them, comments,
  // CR LF ends, a last line without its LF and a wait line after the frames.
  const std::string text =
      "# a comment\r\nwait Shift\nframe 1 Right\nclock 1 100.25\nclock 1 100.5\nwait\n"
      "frame 3 Up Up\nframe 3 \"ab\"\n\nclock 4 43200.00\nwait Space Esc\nframe 7 Code:9\nwait\r\nframe 9 F10\nwait a";
  dir.write("s.script", text);
  ScriptFileInfo info;
  std::unique_ptr<ScriptSource> stream = openScriptFile("s.script", info);
  ScriptInMemory memory(parseScript(text));
  EXPECT_TRUE(info.inOrder);
  EXPECT_EQ(info.lastFrame, 9u);
  // The count includes the comment, the blank line and the last line without its line feed.
  EXPECT_EQ(info.lines, 15u);
  // Over 12 frames these intervals ask for 12, 6 and 2 waits from a script that holds five. That
  // compares asking beyond the last wait as well as leaving some unread.
  for (std::uint64_t waitEvery : {1u, 2u, 5u}) {
    std::unique_ptr<ScriptSource> s = openScriptFile("s.script", info);
    ScriptInMemory m(parseScript(text));
    EXPECT_EQ(transcript(*s, 12, waitEvery), transcript(m, 12, waitEvery)) << waitEvery;
  }
  // A copy goes on from where the original stood.
  EXPECT_EQ(transcript(*stream, 3, 2), transcript(memory, 3, 2));
  std::unique_ptr<ScriptSource> copy = stream->clone();
  // Both are read to the end from the same point, so a copy that shared its reading position with
  // the original would show up as a difference. An interval of 100 means no wait is asked here.
  EXPECT_EQ(transcript(*copy, 12, 100), transcript(*stream, 12, 100));
}

TEST(ScriptFileTest, FrameLinesOutOfOrderAreHeldInMemory) {
  TempDir dir;
  const std::string text = "frame 40 Space\nframe 2 Right\nclock 2 10.00\n";
  dir.write("s.script", text);
  ScriptFileInfo info;
  std::unique_ptr<ScriptSource> s = openScriptFile("s.script", info);
  ScriptInMemory m(parseScript(text));
  // Frame 2 follows frame 40 in the file, which clears the flag, yet the transcript must still
  // deliver frame 2 first.
  EXPECT_FALSE(info.inOrder);
  EXPECT_EQ(transcript(*s, 41, 7), transcript(m, 41, 7));
}

TEST(ScriptFileTest, RecordingsAreToldFromCutOnesAndFromHandWrittenScripts) {
  TempDir dir;
  const std::string header = std::string(kRecordingHeader) + "\n";
  struct Case {
    const char* name;
    std::string text;
    bool recording, complete;
  };
  // A header on the first line makes a recording, and the end mark makes it complete. Without that
  // header both flags stay false.
  const std::vector<Case> cases = {
      {"complete recording", header + "wait Shift\nclock 1 1.00\n" + kRecordingEnd + "1\n", true, true},
      {"complete recording with CR LF", std::string(kRecordingHeader) + "\r\nwait\r\n" + kRecordingEnd + "0\r\n", true,
       true},
      {"cut at a line end", header + "wait Shift\nclock 1 1.00\n", true, false},
      {"hand-written script", "wait Shift\nframe 1 Up\n", false, false},
      {"header not on the first line", "wait Shift\n" + header, false, false},
  };
  for (const Case& c : cases) {
    dir.write("s.script", c.text);
    // A new info for each case keeps flags from the previous file out of the result.
    ScriptFileInfo info;
    openScriptFile("s.script", info);
    EXPECT_EQ(info.recording, c.recording) << c.name;
    EXPECT_EQ(info.complete, c.complete) << c.name;
  }
}

TEST(ScriptFileTest, WhatIsNotAReadableScriptFileIsRefused) {
  TempDir dir;
  dir.write("long.script", "wait Shift\nframe 1 " + std::string(kMaxScriptLine, 'a') + "\n");
  dir.write("bad.script", "wait Shift\n\nframe 0 Up\n");
  // One byte over the limit and no line feed, so the length must be noticed without finding a line
  // end.
  dir.write("nolf.script", std::string(kMaxScriptLine + 1, 'x'));
#ifndef _WIN32
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so the
  // refusal must come without such a wait.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
#endif
  std::filesystem::create_directory("folder");
  struct Case {
    const char* path;
    std::string message;
  };
  // /proc/self/mem reports itself as a regular file, so it passes the type check and fails only
  // when read.
  const std::vector<Case> cases = {
      {"folder", "script folder is not a regular file"},
      {"missing.script", "cannot read script missing.script: No such file or directory"},
#ifdef _WIN32
      {"NUL", "script NUL is not a regular file"},
      {"con", "script con is not a regular file"},
#else
      {"/dev/zero", "script /dev/zero is not a regular file"},
      {"pipe", "script pipe is not a regular file"},
      {"/proc/self/mem", "cannot read script /proc/self/mem: Input/output error"},
#endif
      {"long.script", "long.script: line 2 is longer than 65536 bytes"},
      {"nolf.script", "nolf.script: line 1 is longer than 65536 bytes"},
      {"bad.script", "bad.script: line 3: frame: frame number must be a whole number >= 1, not '0'"},
  };
  // Only the start of the message is compared, so longer text after it is accepted.
  for (const Case& c : cases) EXPECT_EQ(openError(c.path).substr(0, c.message.size()), c.message) << c.path;
}

}  // namespace
}  // namespace marevol
