/*
 * Turns the program's arguments into an Options value or throws a UsageError with the message to
 * show. parseOptions walks the words once, and small helpers check a value's whole text before
 * converting it, so a half-numeric word is refused instead of being cut short. The first word that
 * is not an option ends the walk, and the rest becomes the game's command line. Rules that involve
 * several options are checked last, when all of them are known.
 */
#include "app/program_options.hpp"

#include <string>

#include "program/printable.hpp"

namespace marevol {

// Nothing ties this text to the parser: a default such as 12:00:00.00 is written again in Options,
// and an option's name again in parseOptions, so a change has to be made in both places.
const char* const kUsage =
    "Usage: marevol [OPTIONS] [NUMBER]\n"
    "\n"
    "A sailing race. Steer with the left and right arrows, trim the sail with up and\n"
    "down, switch the motor with Space, end with Esc. F10 during the title asks for\n"
    "another course file. F11 or Alt+Enter: fullscreen; F12: screenshot (PNG).\n"
    "Pause: the race stands still until the next key (any key).\n"
    "A game controller: d-pad or left stick steer and sail, A motor, Start end.\n"
    "Keys and buttons of one's own: marevol/settings.ini in ~/.config or %APPDATA%.\n"
    "Exit status: 0 a normal end, 1 a fault of the game, 2 a usage error,\n"
    "3 an output that could not be written.\n"
    "The default course file marevol.dat is looked for in the current folder, then\n"
    "beside the program, then in the installed data folder.\n"
    "\n"
    "NUMBER (optional) lengthens every frame by that many busy-wait passes: the\n"
    "larger, the slower the game. Everything after the options is read as the\n"
    "game's own command line, so  marevol 25  and  marevol \"  1 5\"  keep their meaning.\n"
    "\n"
    "Options:\n"
    "  -h, --help             show this text and exit\n"
    "  --version              show the version and exit\n"
    "  --headless             no window and no sound: virtual clock, scripted keys,\n"
    "                         printed text echoed on standard output\n"
    "  --course-file FILE     play the courses of FILE instead of marevol.dat\n"
    "  --script FILE          keys (and clock readings) from an input script\n"
    "  --replay FILE          play back a recorded session (in the window, or with\n"
    "                         --headless); same format as --script\n"
    "                         (FILE - reads standard input)\n"
    "  --partial              replay a recording that was cut short, as far as it goes\n"
    "  --any-course           replay a recording with another course file (or start\n"
    "                         course) than the one it was recorded on\n"
    "  --record FILE          record the session as a replayable script\n"
    "  --frames N             stop after race frame N (exit status 0)\n"
    "  --trace FILE           write a JSON Lines trace of every frame and event\n"
    "  --dump-screen FILE     at exit, write the screen's colour numbers (PGM)\n"
    "  --screenshot FILE      at exit, write the screen as a PNG\n"
    "  --clock-start HH:MM:SS.CC  headless time of day at start (default 12:00:00.00)\n"
    "  --start-course K       start with course K of the file: the courses before it\n"
    "                         are passed as if they had been won\n"
    "  --quiet                headless: do not echo printed text\n"
    "  --scale N              window: scale factor (0, the default: fit the desktop)\n"
    "  --fullscreen           window: start in fullscreen (Alt+Enter or F11 toggle)\n"
    "  --no-aspect            window: square pixels (640 x 200 x N)\n"
    "  --fps N                window: frames per second (default 18.2; 0 = unpaced)\n"
    "  --mute                 window: no sound (same timing)\n"
    "  --from-menu            window: started from the desktop's menu; F12 writes\n"
    "                         into the Pictures folder, under marevol/\n"
    "\n"
    "Best times (kept for every game played live in the window):\n"
    "  --verify FILE          replay a recording unpaced, without a window, and print\n"
    "                         each course's frames, time and lives lost and how the\n"
    "                         run ended; status 0 when it is whole and fits the\n"
    "                         course file, 1 when it is cut short or does not fit\n"
    "  --keep                 with --verify: add its courses to the best times where\n"
    "                         they are better\n"
    "  --records              list the best times of the course file\n"
    "  --json                 with --verify or --records: one JSON object\n"
    "  --watch-record K       play the best run of course K in the window\n"
    "  --                     end of options\n";

namespace {

std::uint64_t parseCount(const std::string& option, const std::string& text) {
  // At most 18 digits keeps the number below 10 to the 18th, which fits 64 bits, so stoull cannot
  // overflow. The digits-only test also refuses signs, blanks and the empty text. Leading zeros
  // count towards the length: 007 gives 7, but nineteen zeros are refused.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
    throw UsageError{option + " needs a whole number, not \"" + printableText(text) + "\""};
  return std::stoull(text);
}

// A plain decimal number: digits, optionally a point and more digits (no
// sign, no exponent, no blanks); 0 or from 0.1 to 1000.
double parseRate(const std::string& option, const std::string& text) {
  const std::size_t point = text.find('.');
  // Without a point, find gives npos and substr then returns the whole text.
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // For 18.2 the parts are 18 and 2. A second point lands in the fraction and fails its digit
  // test; .5 fails for its empty whole part and 5. for its empty fraction.
  const bool plain = !whole.empty() && whole.size() <= 4 && fraction.size() <= 9 &&
                     whole.find_first_not_of("0123456789") == std::string::npos &&
                     fraction.find_first_not_of("0123456789") == std::string::npos &&
                     (point == std::string::npos || !fraction.empty());
  // strtod would also take exponents, signs and words such as inf, so it sees only text that
  // passed the test above.
  const double v = plain ? std::strtod(text.c_str(), nullptr) : -1.0;
  // Zero is let through before the lower bound applies: 0.0 passes, 0.05 is refused, and so is
  // 1000.5, although its whole part has only four digits.
  if (!plain || (v != 0.0 && v < 0.1) || v > 1000)
    throw UsageError{option + " needs 0 or a number from 0.1 to 1000, not \"" + printableText(text) + "\""};
  return v;
}

// Every course takes at least four bytes of its file ("-1" and a line end).
constexpr std::uint64_t kMaxStartCourse = 1'000'000;

// Also reads the value of --watch-record, which passes its own name so that the messages quote the
// right option.
int parseStartCourse(const std::string& text, const std::string& option = "--start-course") {
  const std::uint64_t k = parseCount(option, text);
  // The range is tested on the 64-bit count, before the cast to int could change a large value.
  if (k < 1 || k > kMaxStartCourse)
    throw UsageError{option + " needs a course number from 1 to " + std::to_string(kMaxStartCourse)};
  return static_cast<int>(k);
}

// Exactly HH:MM:SS.CC, two digits each.
TimeOfDay parseClock(const std::string& text) {
  // A 9 in the shape stands for any digit and every other character for itself. The size test
  // leaves out the array's closing null, which makes 11 characters.
  static constexpr char kShape[] = "99:99:99.99";
  bool ok = text.size() == sizeof kShape - 1;
  for (std::size_t i = 0; ok && i < text.size(); ++i)
    ok = kShape[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kShape[i];
  // Reads the two digits at an offset: in 12:34:56.78, two(3) is 3 * 10 + 4 = 34.
  auto two = [&text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  // ok has to be tested first, as two would otherwise read past the end of a short text. The
  // hundredths need no test, because two digits cannot exceed 99.
  if (!ok || two(0) > 23 || two(3) > 59 || two(6) > 59)
    throw UsageError{"--clock-start needs HH:MM:SS.CC, not \"" + printableText(text) + "\""};
  return TimeOfDay{two(0), two(3), two(6), two(9)};
}

// The best times' options go with their own and with few others.
void checkRecordOptions(const Options& o) {
  const bool verify = !o.verifyPath.empty();
  // A watchRecord of 0 means the option was not given; parseStartCourse accepts nothing below 1,
  // so the two cannot be confused.
  const int modes = (verify ? 1 : 0) + (o.records ? 1 : 0) + (o.watchRecord != 0 ? 1 : 0);
  if (modes > 1) throw UsageError{"give one of --verify, --records and --watch-record"};
  if (o.keep && !verify) throw UsageError{"--keep goes with --verify"};
  if (o.json && !verify && !o.records) throw UsageError{"--json goes with --verify or --records"};
  // o.frames counts by being set, not by its value. These options are barred only for --verify and
  // --records; --watch-record does play a session and may be combined with --record or --trace.
  const bool session = !o.scriptPath.empty() || !o.replayPath.empty() || !o.recordPath.empty() ||
                       !o.tracePath.empty() || !o.dumpPath.empty() || !o.screenshotPath.empty() || o.frames;
  if ((verify || o.records) && session)
    throw UsageError{std::string(verify ? "--verify" : "--records") +
                     " plays no session: --script, --replay, --record, --trace, --dump-screen, --screenshot and "
                     "--frames do not go with it"};
  // The run later puts the kept recording's path into replayPath, which would overwrite a given
  // --replay and take precedence over a --script.
  if (o.watchRecord != 0 && (!o.scriptPath.empty() || !o.replayPath.empty()))
    throw UsageError{"--watch-record plays a recording of its own: give no --script or --replay"};
}

}  // namespace

// Help and version return at once, so the checks between options at the end are skipped for them;
// a wrong word before them still throws. With no arguments both loops are passed over and the
// defaults come back.
Options parseOptions(int argc, const char* const* argv, OptionsAction& action) {
  action = OptionsAction::Run;
  Options o;
  int i = 1;
  // Moves i onto the value, and the loop's own step then goes past it. The next word is taken
  // whatever it looks like, even if it starts with two dashes.
  auto value = [&](const std::string& option) -> std::string {
    if (i + 1 >= argc) throw UsageError{option + " needs a value"};
    return argv[++i];
  };
  // An empty name would mean "no such file given": the run would go on
  // without the output or input the user asked for.
  auto fileValue = [&](const std::string& option) -> std::string {
    std::string path = value(option);
    if (path.empty()) throw UsageError{option + " needs a file name"};
    return path;
  };
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    // This test must come before the one for two dashes, which would take -h for the start of the
    // game's text.
    if (a == "-h") {
      action = OptionsAction::Help;
      return o;
    }
    // rfind with position 0 can match only at the start, so this is a prefix test. The word that
    // fails it is not consumed: i stays on it for the loop that builds commandLine.
    if (a.rfind("--", 0) != 0) break;
    if (a == "--") {
      // Steps over the marker itself, so that the words after it reach the game even when they
      // start with two dashes.
      ++i;
      break;
    }
    if (a == "--help") {
      action = OptionsAction::Help;
      return o;
    }
    if (a == "--version") {
      action = OptionsAction::Version;
      return o;
    }
    // An option given twice is no error: a later value simply replaces the earlier one.
    if (a == "--headless")
      o.headless = true;
    else if (a == "--quiet")
      o.quiet = true;
    else if (a == "--partial")
      o.partial = true;
    else if (a == "--any-course")
      o.anyCourse = true;
    else if (a == "--course-file")
      o.courseFile = fileValue(a);
    else if (a == "--script")
      o.scriptPath = fileValue(a);
    else if (a == "--replay")
      o.replayPath = fileValue(a);
    else if (a == "--record")
      o.recordPath = fileValue(a);
    else if (a == "--trace")
      o.tracePath = fileValue(a);
    else if (a == "--dump-screen")
      o.dumpPath = fileValue(a);
    else if (a == "--screenshot")
      o.screenshotPath = fileValue(a);
    else if (a == "--frames") {
      o.frames = parseCount(a, value(a));
      // parseCount accepts 0, so the lower limit is set here.
      if (*o.frames == 0) throw UsageError{"--frames needs a whole number from 1 (the frames to play)"};
    } else if (a == "--clock-start")
      o.clockStart = parseClock(value(a));
    else if (a == "--start-course")
      o.startCourse = parseStartCourse(value(a));
    else if (a == "--scale") {
      const auto n = parseCount(a, value(a));
      // Checked before the cast to int. A given 0 stays distinct from the -1 that Options holds
      // when the option is absent.
      if (n > 16) throw UsageError{"--scale needs a whole number from 0 to 16"};
      o.scale = static_cast<int>(n);
    } else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--no-aspect")
      o.noAspect = true;
    else if (a == "--from-menu")
      o.fromMenu = true;
    else if (a == "--mute")
      o.mute = true;
    else if (a == "--fps")
      o.fps = parseRate(a, value(a));
    else if (a == "--verify")
      o.verifyPath = fileValue(a);
    else if (a == "--keep")
      o.keep = true;
    else if (a == "--json")
      o.json = true;
    else if (a == "--records")
      o.records = true;
    else if (a == "--watch-record")
      o.watchRecord = parseStartCourse(value(a), a);
    else
      throw UsageError{"unknown option " + printableText(a)};
  }
  // Words are joined by one blank each, with none in front: the arguments 1 and 5 become "1 5",
  // while blanks inside a single quoted argument are kept as they are.
  for (int first = i; i < argc; ++i) {
    if (i > first) o.commandLine += ' ';
    o.commandLine += argv[i];
  }
  // Tested after the loop, so the order in which the options were typed makes no difference.
  if (!o.scriptPath.empty() && !o.replayPath.empty()) throw UsageError{"give --script or --replay, not both"};
  checkRecordOptions(o);
  return o;
}

}  // namespace marevol
