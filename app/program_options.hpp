// The options of the game program (marevol [OPTIONS] [NUMBER]): words before
// the number that start with "--" are options; everything after them is the
// game's command-line text (the busy-wait number). Every value is checked
// here; a wrong one is a UsageError with its message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/backend.hpp"

namespace marevol {

extern const char* const kUsage;

struct Options {
  bool headless = false;
  bool quiet = false;
  bool partial = false;    // play a recording that was cut short
  bool anyCourse = false;  // replay a recording with another course file
  std::string courseFile;
  std::string scriptPath, replayPath, recordPath, tracePath, dumpPath, screenshotPath;
  std::optional<std::uint64_t> frames;
  int startCourse = 1;
  TimeOfDay clockStart{12, 0, 0, 0};
  bool fromMenu = false;
  int scale = -1;  // -1: not given; 0: the largest that fits
  bool fullscreen = false, noAspect = false, mute = false;
  std::optional<double> fps;
  std::string commandLine;
  // The best times: --verify FILE (with --keep, --json), --records (--json),
  // --watch-record K.
  std::string verifyPath;
  bool keep = false, json = false, records = false;
  int watchRecord = 0;
};

struct UsageError {
  std::string message;
};

enum class OptionsAction { Run, Help, Version };

// Reads argv[1..argc-1]; throws UsageError. For -h, --help and --version the
// action says so and the options are not read further.
Options parseOptions(int argc, const char* const* argv, OptionsAction& action);

}  // namespace marevol
