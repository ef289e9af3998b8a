/*
 * Runs the solve command from its arguments to its exit status. parseArgs fills a SolveArgs, the
 * course file is checked, and only a file without errors goes on to the solver, one course at a
 * time. Each CourseSolution becomes a replay script, if a folder was given and a history was won,
 * and then a line of text or a JSON object. Text appears as courses finish, while JSON is gathered
 * and printed at the end.
 */
#include "tools/course/solve_command.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "os/file_replace.hpp"
#include "os/os_cpu.hpp"
#include "platform/script.hpp"
#include "program/printable.hpp"
#include "program/trace.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/report_format.hpp"
#include "tools/search/course_solver.hpp"

namespace marevol {

const char* const kSolveUsage =
    "  marevol-course solve FILE [--course K] [-o DIR] [--tries N] [--seed S] [--jobs J] [--json]\n"
    "      Plays each course (or course K) as  marevol --start-course K  starts it,\n"
    "      under N wind histories (default 20; seeded: the same seed gives the\n"
    "      same histories and results), searching a winning line with the game's\n"
    "      own sailing and probes, and plays every line found back in the game.\n"
    "      Reports per course how many histories were won and the median frames,\n"
    "      the narrowest passage of the roomiest winning line and a grade;\n"
    "      a course that cannot be won is reported with where the boat got stuck.\n"
    "      -o DIR writes DIR/course-K.script, the replay of the first won history.\n"
    "      Exit status: 0 every course won at least once, 1 some course never,\n"
    "      2 the file has errors, 3 usage or a replay that could not be written.\n";

namespace {

// Kept apart from 0, 1 and 2, which speak about the courses and the file, so that a script can
// tell a run that could not be done from a course that was not won.
constexpr int kToolFailure = 3;

// An empty outDir means that no replay is written. The options keep their SolveOptions defaults
// where the command line is silent, except jobs, which parseArgs sets from the machine.
struct SolveArgs {
  std::string file, outDir;
  int course = 0;  // 0: all
  bool json = false;
  SolveOptions options;
};

// Accepts text only if strtol uses all of it: "12x" stops at the x and fails. Empty text needs its
// own test because there the end pointer also stands on the final zero. errno is cleared first, as
// strtol sets it only for a number too large for a long and otherwise leaves an old value
// standing. On failure out is unchanged.
bool parseNumber(const std::string& text, long min, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < min || v > max) return false;
  out = v;
  return true;
}

// Reads the arguments from left to right, so an option given twice keeps its last value. On
// failure it returns false with the reason in error, and sa may be half filled; the caller prints
// the reason with the usage text.
bool parseArgs(const std::vector<std::string>& args, SolveArgs& sa, std::string& error) {
  // One history a usable core: on one core, one at a time (each search holds
  // its beam's boats; eight at once on one core only take eight times the memory).
  sa.options.jobs = std::clamp<std::size_t>(os::usableCores(), 1, 8);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Reads the argument after the option as a number and steps i past it only when it is valid.
    // The ranges passed below also keep n small enough for the casts to int that follow.
    auto value = [&](long min, long max, const char* what, long& out) {
      if (i + 1 >= args.size() || !parseNumber(args[i + 1], min, max, out)) {
        error = a + " needs " + what;
        return false;
      }
      ++i;
      return true;
    };
    long n = 0;
    if (a == "--json") {
      sa.json = true;
    } else if (a == "-o" || a == "--output") {
      // The comma expression sets the message and returns false in one statement.
      if (i + 1 >= args.size()) return error = a + " needs a folder", false;
      sa.outDir = args[++i];
    } else if (a == "--course") {
      if (!value(1, 1000000, "a course number 1, 2, ...", n)) return false;
      sa.course = static_cast<int>(n);
    } else if (a == "--tries") {
      if (!value(1, 1000, "a number of wind histories from 1 to 1000", n)) return false;
      sa.options.tries = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(0, 2147483647, "a whole number from 0 to 2147483647", n)) return false;
      sa.options.seed = static_cast<std::uint64_t>(n);
    } else if (a == "--jobs") {
      if (!value(1, 64, "a number of threads from 1 to 64", n)) return false;
      // A single "-" is not an option and falls through to the file name. A name that starts with
      // a dash can be given as ./-name.
      sa.options.jobs = static_cast<std::size_t>(n);
    } else if (a.rfind('-', 0) == 0 && a.size() > 1) {
      return error = "unknown option " + a, false;
    } else if (sa.file.empty()) {
      sa.file = a;
    } else {
      return error = "only one FILE, not also " + a, false;
    }
  }
  if (sa.file.empty()) return error = "no FILE given", false;
  return true;
}

std::string rowsText(int top, int bottom) { return std::to_string(top) + ".." + std::to_string(bottom); }

// One line of the text report for a course.
std::string courseLine(const CourseSolution& s, const std::string& replayPath) {
  std::ostringstream out;
  out << "  course " << s.course << ": ";
  // The cases run from the most basic obstacle to success, and each returns at once: no free
  // start, no way through to the finish, no history won, and last the figures of the won
  // histories. Later parts can therefore rely on the earlier tests.
  if (!s.passage.startFree) {
    out << "cannot be won: an obstacle covers the boat at its start (course x 290..323, y 111..142), so it "
           "crashes in its first frame";
    return out.str();
  }
  if (!s.passage.reachesFinish) {
    out << "cannot be won: the water the boat fits in ends at course x " << s.passage.furthestX << " (rows "
        << rowsText(s.passage.topRow, s.passage.bottomRow) << "), the finish is at x " << numberText(s.length)
        << ": a wall across the water, or a gap narrower than the boat's probes need";
    return out.str();
  }
  const int won = s.won();
  const std::size_t tries = s.tries.size();
  if (won == 0) {
    const TryResult* f = s.closestFailure();
    out << "never won in " << plural(tries, "wind history", "wind histories");
    // Without a closest failure the line ends after the number of histories.
    if (f)
      out << "; the best line got to course x " << f->stuck.courseX << ", y " << f->stuck.y << " (frame "
          << f->stuck.frame << "), " << static_cast<long>(f->stuck.distance)
          << " pixels of open water short of the finish at x " << numberText(s.length);
    return out.str();
  }
  // The starting values are the reverse extremes, so the first won history replaces both. Won
  // histories of 900, 1200 and 1000 frames give 900 to 1200.
  std::uint64_t fewest = UINT64_MAX, most = 0;
  for (const TryResult& t : s.tries)
    if (t.won) fewest = std::min(fewest, t.frames), most = std::max(most, t.frames);
  out << "won in " << won << " of " << plural(tries, "wind history", "wind histories") << ", median "
      << s.medianFrames() << " frames (" << fewest << " to " << most << ")";
  // Rounded rather than cut, so a product that lands just below a whole number does not lose a
  // percent: a share of 0.85 prints as 85.
  if (const TryResult* r = s.roomiest())
    out << "; narrowest passage " << plural(static_cast<std::size_t>(r->room), "row", "rows")
        << " beyond the probes' span (course x " << r->roomFrom << ".." << r->roomTo << "), "
        << static_cast<int>(std::lround(100 * s.share())) << " % of the histories won: " << s.grade();
  if (!replayPath.empty()) out << "; replay " << replayPath;
  return out.str();
}

}  // namespace

// Builds one course's object, with the histories collected first as an array and added as the last
// field. Values that do not exist for this course are written as null instead of being left out,
// so a reader finds the same keys in every course object.
std::string courseSolutionJson(const CourseSolution& s, const std::string& replayPath) {
  std::string histories = "[";
  for (const TryResult& t : s.tries) {
    // The text already holds the opening bracket, so a size above 1 means that a history came
    // before and a comma is due.
    if (histories.size() > 1) histories += ',';
    JsonLine h;
    h.fieldInt("history", t.number).field("clockStart", timeOfDayText(t.clockStart));
    h.fieldRaw("won", t.won ? "true" : "false");
    // A won history carries frames and crashes, a lost one a stuck object instead, so readers
    // should look at won first.
    if (t.won) {
      h.fieldInt("frames", static_cast<std::int64_t>(t.frames)).fieldInt("crashes", t.crashes);
    } else {
      h.fieldRaw("stuck", JsonLine()
                              .fieldInt("x", t.stuck.courseX)
                              .fieldInt("y", t.stuck.y)
                              .fieldInt("frame", static_cast<std::int64_t>(t.stuck.frame))
                              .fieldInt("shortBy", static_cast<std::int64_t>(t.stuck.distance))
                              .finish());
    }
    histories += h.finish();
  }
  histories += "]";
  JsonLine c;
  c.fieldInt("course", s.course).fieldFloat("length", s.length);
  const bool winnable = s.passage.startFree && s.passage.reachesFinish;
  c.fieldRaw("passage", JsonLine()
                            .fieldRaw("startFree", s.passage.startFree ? "true" : "false")
                            .fieldRaw("reachesFinish", s.passage.reachesFinish ? "true" : "false")
                            .fieldInt("furthestX", s.passage.furthestX)
                            .fieldInt("topRow", s.passage.topRow)
                            .fieldInt("bottomRow", s.passage.bottomRow)
                            .finish());
  c.fieldInt("tries", static_cast<std::int64_t>(s.tries.size())).fieldInt("won", s.won());
  if (s.won() > 0)
    c.fieldInt("medianFrames", static_cast<std::int64_t>(s.medianFrames()));
  else
    c.fieldNull("medianFrames");
  if (replayPath.empty())
    c.fieldNull("replay");
  else
    c.field("replay", replayPath);
  // The passage is judged before the histories: a blocked course is "cannot-be-won", while
  // "never-won" means that a way through exists but none of the tried histories was won.
  c.field("verdict", !winnable ? "cannot-be-won" : s.won() > 0 ? "won" : "never-won");
  if (const TryResult* r = s.roomiest()) {
    c.fieldRaw("room",
               JsonLine().fieldInt("rows", r->room).fieldInt("fromX", r->roomFrom).fieldInt("toX", r->roomTo).finish());
    c.fieldFloat("share", static_cast<float>(s.share())).field("grade", s.grade());
  } else {
    c.fieldNull("room").fieldFloat("share", 0.0f).fieldNull("grade");
  }
  c.fieldRaw("histories", histories);
  return c.finish();
}

// Everything that can be refused is tested before the first search: arguments, course file, course
// number and output folder. The search can take long, so a wrong folder should not come to light
// after it.
int solveCommand(const std::vector<std::string>& args) {
  SolveArgs sa;
  std::string error;
  if (!parseArgs(args, sa, error)) {
    std::cerr << "marevol-course: " << error << "\nUsage:\n" << kSolveUsage;
    return kToolFailure;
  }
  const CourseFileReport report = checkCourseFile(sa.file);
  if (report.errorCount() > 0) {
    // The game cannot read the file through: solving it would play another file.
    if (sa.json)
      std::cout << "{\"file\":" << JsonLine::quoted(sa.file) << ",\"check\":" << formatReportJson(report)
                << ",\"courses\":[],\"status\":2}\n";
    else
      std::cout << formatReport(report) << sa.file << ": not solved: the game cannot read the file through\n";
    return 2;
  }
  // A course of 0 stands for all courses and passes. With 3 courses in the file, --course 4 is
  // refused here; otherwise the loop below would skip every course and the run would end with
  // status 0.
  if (sa.course > 0 && static_cast<std::size_t>(sa.course) > report.courses.size()) {
    std::cerr << "marevol-course: " << sa.file << " has no course " << sa.course << " ("
              << plural(report.courses.size(), "course", "courses") << ")\n";
    return kToolFailure;
  }
  if (!sa.outDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(sa.outDir, ec);
    // The folder itself is tested rather than the error code, so one that existed before is
    // accepted. The code serves only for the message, and when it is clear the path names
    // something that is not a folder.
    if (!std::filesystem::is_directory(sa.outDir)) {
      std::cerr << "marevol-course: cannot make the folder " << printableText(sa.outDir) << ": "
                << (ec ? ec.message() : std::string("it is not a folder")) << "\n";
      return kToolFailure;
    }
  }
  const std::string file = std::filesystem::absolute(sa.file).string();
  // Flushed so that the header shows before the first search starts, even when the output goes to
  // a pipe. With --json nothing but the final object may reach standard output.
  if (!sa.json)
    std::cout << sa.file << ": " << plural(sa.course > 0 ? 1 : report.courses.size(), "course", "courses") << ", "
              << plural(static_cast<std::size_t>(sa.options.tries), "wind history", "wind histories") << " each (seed "
              << sa.options.seed << "; " << sa.options.jobs << " at a time)\n"
              << std::flush;
  int status = 0, won = 0, solved = 0;
  std::string coursesJson;
  for (const CheckedCourse& c : report.courses) {
    if (sa.course > 0 && c.number != sa.course) continue;
    // The solver takes plain obstacles, so only the two corners and the colour are copied from the
    // checked ones.
    std::vector<CourseObstacle> obstacles;
    for (const CheckedObstacle& o : c.obstacles) obstacles.push_back({o.x1, o.y1, o.x2, o.y2, o.colour});
    // Each line starts with # because the text is handed to the solver as the comment for the
    // replay script. It names the file as the user typed it, while the solver gets the absolute
    // path.
    const std::string comment = "# Course " + std::to_string(c.number) + " of " + sa.file +
                                ", won by marevol-course solve (seed " + std::to_string(sa.options.seed) +
                                ").\n"
                                "# Play it with:   marevol --course-file " +
                                sa.file + " --start-course " + std::to_string(c.number) +
                                " --replay THIS_FILE\n"
                                "# or headless:    marevol --headless --course-file " +
                                sa.file + " --start-course " + std::to_string(c.number) +
                                " --script THIS_FILE --trace t.jsonl\n"
                                "# The clock lines are the wind history: the game reseeds its random numbers\n"
                                "# from the clock in every frame, so with them the replay is exact.\n";
    const CourseSolution s = solveCourse(file, c.number, obstacles, c.length, sa.options, comment);
    ++solved;
    std::string replayPath;
    // A replay is written only for a won history and only with -o. In all other cases replayPath
    // stays empty, which the text leaves out and the JSON shows as null.
    if (const TryResult* w = s.firstWon(); w && !sa.outDir.empty()) {
      const std::filesystem::path path =
          std::filesystem::path(sa.outDir) / ("course-" + std::to_string(c.number) + ".script");
      std::error_code ec;
      // Compares the files themselves, not their names, so a link or another spelling of the
      // course file is caught too. When the replay does not exist yet, the call reports an error
      // through ec and returns false, and writing goes ahead.
      if (std::filesystem::equivalent(path, sa.file, ec)) {
        std::cerr << "marevol-course: " << path.string() << " is the course file itself: not overwritten\n";
        return kToolFailure;
      }
      // An empty reason means success. A failure ends the whole command, so the courses after this
      // one are not solved.
      const std::string reason = replaceFile(
          path.string(), [&](std::FILE* out) { return writeBytes(out, w->replay.data(), w->replay.size()); });
      if (!reason.empty()) {
        std::cerr << "marevol-course: cannot write " << path.string() << ": " << reason << "\n";
        return kToolFailure;
      }
      replayPath = path.string();
    }
    if (s.won() > 0)
      ++won;
    else
      status = 1;
    if (sa.json) {
      if (!coursesJson.empty()) coursesJson += ',';
      coursesJson += courseSolutionJson(s, replayPath);
    } else {
      // Flushed for each course, so finished results can be read while the next search is running.
      std::cout << courseLine(s, replayPath) << "\n" << std::flush;
    }
  }
  if (sa.json) {
    // Printed only after the last course, so a run that ends early over a replay leaves no
    // half-written object on standard output.
    std::cout << JsonLine()
                     .field("file", sa.file)
                     .fieldInt("seed", static_cast<std::int64_t>(sa.options.seed))
                     .fieldInt("tries", sa.options.tries)
                     .fieldRaw("courses", "[" + coursesJson + "]")
                     .fieldInt("won", won)
                     .fieldInt("status", status)
                     .finish()
              << "\n";
  } else {
    std::cout << sa.file << ": " << won << " of " << plural(static_cast<std::size_t>(solved), "course", "courses")
              << " won at least once\n";
  }
  return status;
}

}  // namespace marevol
