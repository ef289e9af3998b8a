// marevol-course: the course designer's tool. Checks course files as the game
// reads them, draws a whole course as one picture, and rewrites LF-only line
// ends as CR LF. The reading, checking and drawing are the game's own
// (the other files of this folder); this file only handles the command line.
//
//   marevol-course check [--json] FILE...
//   marevol-course render FILE [--course K] [--aspect] -o OUT.png
//   marevol-course fix FILE -o OUT
//   marevol-course solve FILE [--course K] [-o DIR] [--tries N] [--seed S] [--jobs J] [--json]
//
// Exit status of check (and fix, for the rewritten file): 0 no problems,
// 1 warnings only, 2 errors. 3: the tool could not do its work (usage, a file
// it cannot read or write, no such course).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "os/file_replace.hpp"
#include "os/os_console.hpp"
#include "os/os_file.hpp"
#include "os/stop_signals.hpp"
#include "program/output_file.hpp"
#include "program/output_guard.hpp"
#include "program/printable.hpp"
#include "program/printable_stream.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/diagnosis.hpp"
#include "tools/course/file_bytes.hpp"
#include "tools/course/line_ends.hpp"
#include "tools/course/picture_layout.hpp"
#include "tools/course/picture_png.hpp"
#include "tools/course/report_format.hpp"
#include "tools/course/report_spool.hpp"
#include "tools/course/solve_command.hpp"

namespace {

using namespace marevol;

constexpr int kToolFailure = 3;

const char* const kUsage =
    "Usage:\n"
    "  marevol-course check [--json] FILE...\n"
    "      Reads each course file exactly as the game does and lists its courses\n"
    "      (number, obstacles, length) and every problem with its course, record,\n"
    "      line, column and byte offset: errors (the game stops with a fatal report) and\n"
    "      warnings (traps: LF-only line ends, empty numbers, trails, obstacles\n"
    "      at the boat's start, passable or odd colours, ...).\n"
    "      Exit status: 0 no problems, 1 warnings only, 2 errors, 3 usage or an\n"
    "      output that could not be written.\n"
    "  marevol-course render FILE [--course K] [--aspect] -o OUT.png\n"
    "      Draws course K as one picture, one pixel per course pixel: water,\n"
    "      obstacles in their colours, the finish line, the boat at its start.\n"
    "      Without --course: the only course of a one-course file, else every\n"
    "      course as a strip, one above the other. --aspect draws the pixels 2.4\n"
    "      times taller than wide, as the game shows them.\n"
    "  marevol-course fix FILE -o OUT\n"
    "      Writes FILE to OUT with every fault mended that can be mended\n"
    "      mechanically (LF-only line ends as CR LF, blanks and empty lines after\n"
    "      the last number, a last course without -1), shows how the game reads\n"
    "      the file before and after, and lists what remains. Exit status as for\n"
    "      check, for OUT.\n";

int usage(const std::string& message) {
  std::cerr << "marevol-course: " << message << "\n" << kUsage << kSolveUsage;
  return kToolFailure;
}

int check(const std::vector<std::string>& args) {
  bool json = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--json")
      json = true;
    else if (a.rfind("--", 0) == 0 && a.size() > 2)
      return usage("unknown option " + a);
    else
      files.push_back(a);
  }
  if (files.empty()) return usage("check needs at least one FILE");
  // Ctrl+C, SIGTERM and SIGHUP end the check at its next course or problem:
  // its temporary folder is removed on the way out, and the tool then ends
  // by the signal.
  const StopSignals stopSignals;
  int status = 0;
  // Each file's report is written as soon as it is checked; the JSON object
  // of all files closes with the highest status.
  if (json) std::cout << "{\"files\":[";
  for (std::size_t f = 0; f < files.size(); ++f) {
    try {
      const Diagnosis d(files[f]);
      status = std::max(status, d.report().exitStatus());
      if (json) {
        if (f > 0) std::cout << ',';
        d.writeJson(std::cout);
      } else {
        d.writeText(std::cout);
      }
    } catch (const std::runtime_error& e) {
      std::cout.flush();
      std::cerr << "marevol-course: " << e.what() << "\n";
      return kToolFailure;
    } catch (const CheckStopped&) {
      std::cout.flush();
      os::endNow(requestedStopSignal());
    }
  }
  if (json) std::cout << "],\"status\":" << status << "}\n";
  return status;
}

// Options of render and fix: one FILE, "-o OUT", and for render "--course K".
struct FileArgs {
  std::string file, out;
  std::string course;   // digits, as given; empty: every course
  bool aspect = false;  // render: pixels 2.4 times taller than wide
};

bool parseFileArgs(const std::vector<std::string>& args, bool wantCourse, FileArgs& fa, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--output") {
      if (i + 1 >= args.size()) return error = a + " needs a file name", false;
      fa.out = args[++i];
    } else if (wantCourse && a == "--course") {
      if (i + 1 >= args.size()) return error = "--course needs a number", false;
      fa.course = args[++i];
      const std::size_t first = fa.course.find_first_not_of('0');
      if (fa.course.empty() || fa.course.find_first_not_of("0123456789") != std::string::npos ||
          first == std::string::npos)
        return error = "--course needs a course number 1, 2, ...", false;
      fa.course.erase(0, first);
    } else if (wantCourse && a == "--aspect") {
      fa.aspect = true;
    } else if (a.rfind('-', 0) == 0 && a.size() > 1) {
      return error = "unknown option " + a, false;
    } else if (fa.file.empty()) {
      fa.file = a;
    } else {
      return error = "only one FILE, not also " + a, false;
    }
  }
  if (fa.file.empty()) return error = "no FILE given", false;
  if (fa.out.empty()) return error = "no output file given (-o OUT)", false;
  return true;
}

int render(const std::vector<std::string>& args) {
  FileArgs fa;
  std::string error;
  if (!parseFileArgs(args, true, fa, error)) return usage(error);
  // The picture never replaces the course file it draws.
  if (const auto clash = findOutputClash({{"the course file", fa.file}}, {{"-o", fa.out}})) {
    std::cerr << "marevol-course: " << *clash << "\n";
    return kToolFailure;
  }
  const CourseFileReport report = checkCourseFile(fa.file);
  // Any number of digits: a number beyond the courses read is named as given.
  const std::size_t k = fa.course.empty() ? 0 : fa.course.size() > 18 ? SIZE_MAX : std::stoull(fa.course);
  if (k > report.courses.size()) {
    std::cerr << "marevol-course: " << fa.file << " has no course " << fa.course << " (" << report.courses.size()
              << " read";
    for (const CourseProblem& p : report.problems)
      if (p.severity == Severity::Error) std::cerr << "; " << p.message;
    std::cerr << ")\n";
    return kToolFailure;
  }
  if (report.courses.empty()) {
    std::cerr << "marevol-course: " << fa.file << " has no course to draw";
    for (const CourseProblem& p : report.problems)
      if (p.severity == Severity::Error) std::cerr << "; " << p.message;
    std::cerr << "\n";
    return kToolFailure;
  }
  // One course, or a strip per course one above the other.
  std::vector<CoursePicture> strips;
  std::string what;
  if (k > 0 || report.courses.size() == 1) {
    const CheckedCourse& course = report.courses[std::max<std::size_t>(k, 1) - 1];
    strips.push_back(paintCourse(course));
    what = "course " + std::to_string(course.number) + " of " + fa.file + ", " +
           plural(course.obstacles.size(), "obstacle", "obstacles") + ", length " + numberText(course.length);
  } else {
    for (const CheckedCourse& c : report.courses) strips.push_back(paintCourse(c));
    what = "courses 1 to " + std::to_string(report.courses.size()) + " of " + fa.file + ", one strip each (" +
           std::to_string(kStripGap) + " rows apart)";
  }
  CoursePicture picture = strips.size() == 1 ? std::move(strips.front()) : stackStrips(strips);
  if (fa.aspect) picture = withGameAspect(picture);
  try {
    writePicturePng(picture, fa.out);
  } catch (const std::exception& e) {
    std::cerr << "marevol-course: " << e.what() << "\n";
    return kToolFailure;
  }
  std::cout << fa.out << ": " << what << ", " << picture.width << " x " << picture.height << " pixels"
            << (fa.aspect ? " (rows 2.4 times as tall, as the game shows them)" : "") << "\n";
  return 0;
}

// The courses, and (with `problems`) the errors and the LF-only line ends.
void summary(std::ostream& out, const CourseFileReport& r, bool problems) {
  for (const CheckedCourse& c : r.courses)
    out << "    course " << c.number << ": " << c.obstacles.size()
        << (c.obstacles.size() == 1 ? " obstacle" : " obstacles") << ", length " << c.length
        << (c.terminated ? "" : ", no -1") << "\n";
  for (const CourseProblem& p : r.problems)
    if (problems && (p.severity == Severity::Error || p.kind == "lf-line-end")) out << "    " << problemLine(p) << "\n";
  if (r.courses.empty() && r.errorCount() == 0) out << "    no course\n";
}

// Writes `in`'s bytes to `out` with every LF-only line end as CR LF, piece by
// piece; "" or the reason.
std::string copyFixed(int in, std::FILE* out, std::size_t& changed) {
  LineEndFixer fixer;
  std::vector<char> buffer(64 * 1024);
  std::string piece;
  for (std::uint64_t offset = 0;;) {
    const long long n = os::readAt(in, buffer.data(), buffer.size(), offset);
    if (n < 0) return std::string("reading failed: ") + std::strerror(errno);
    piece.clear();
    if (n == 0) {
      fixer.finish(piece);
    } else {
      fixer.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), piece);
      offset += static_cast<std::uint64_t>(n);
    }
    if (std::string r = writeBytes(out, piece.data(), piece.size()); !r.empty()) return r;
    if (n == 0) break;
  }
  changed = fixer.changed();
  return {};
}

int fix(const std::vector<std::string>& args) {
  FileArgs fa;
  std::string error;
  if (!parseFileArgs(args, false, fa, error)) return usage(error);
  // Only a regular file, opened without blocking (a named pipe could stall).
  const os::OpenedDescriptor opened = os::openRegularDescriptor(fa.file);
  const int in = opened.fd;
  if (in < 0) {
    std::cerr << "marevol-course: cannot read " << printableText(fa.file) << ": "
              << (opened.notRegular ? "not a regular file" : std::strerror(opened.error)) << "\n";
    return kToolFailure;
  }
  const CourseFileReport before = checkCourseFile(fa.file);
  // Through a temporary file renamed over OUT when complete: OUT may be FILE
  // itself, and a failure leaves it as it was.
  std::size_t changed = 0;
  const std::string reason = replaceFile(fa.out, [&](std::FILE* out) { return copyFixed(in, out, changed); });
  ::close(in);
  if (!reason.empty()) {
    std::cerr << "marevol-course: cannot write " << printableText(fa.out) << ": " << reason << "\n";
    return kToolFailure;
  }
  // The mends that need the line ends right: blanks after the last number, a
  // last course without -1.
  std::vector<std::string> mends;
  try {
    const Diagnosis rest(fa.out);
    mends = rest.mends();
    if (rest.mendedFile()) {
      FileBytes mended;
      if (!mended.open(rest.mendedFile()->string())) throw std::runtime_error("cannot read the mended file");
      const std::string failed = replaceFile(fa.out, [&](std::FILE* out) {
        std::string written;
        const std::string read = mended.pieces(0, mended.size(), [&](std::string_view piece) {
          if (written.empty()) written = writeBytes(out, piece.data(), piece.size());
        });
        return written.empty() ? read : written;
      });
      if (!failed.empty()) {
        std::cerr << "marevol-course: cannot write " << printableText(fa.out) << ": " << failed << "\n";
        return kToolFailure;
      }
    }
  } catch (const std::runtime_error& e) {
    std::cerr << "marevol-course: " << e.what() << "\n";
    return kToolFailure;
  }
  const CourseFileReport after = checkCourseFile(fa.out);
  std::cout << "before: " << fa.file << " as the game reads it: " << before.courses.size()
            << (before.courses.size() == 1 ? " course" : " courses") << "\n";
  summary(std::cout, before, true);
  std::cout << "rewrote " << changed << (changed == 1 ? " line end" : " line ends") << " as CR LF\n";
  for (const std::string& m : mends) std::cout << m << "\n";
  std::cout << "after: " << fa.out << " as the game reads it: " << after.courses.size()
            << (after.courses.size() == 1 ? " course" : " courses") << "\n";
  // What remains is listed once, below.
  summary(std::cout, after, false);
  if (!after.problems.empty()) {
    std::cout << "what remains, which fix cannot mend:\n";
    for (const CourseProblem& p : after.problems) std::cout << "    " << problemLine(p) << "\n";
    std::cout << fa.out << ": " << plural(after.errorCount(), "error", "errors") << ", "
              << plural(after.warningCount(), "warning", "warnings") << "\n";
  } else {
    std::cout << fa.out << ": no problems remain\n";
  }
  return after.exitStatus();
}

int run(std::vector<std::string> args) {
  if (args.empty()) return usage("no command given");
  const std::string command = args.front();
  args.erase(args.begin());
  // "--help" or "-h" after a command asks for the usage too, not for a file.
  const bool help = std::find(args.begin(), args.end(), "--help") != args.end() ||
                    std::find(args.begin(), args.end(), "-h") != args.end();
  if (command == "--help" || command == "-h" || command == "help" || help) {
    std::cout << kUsage << kSolveUsage;
    return 0;
  }
  if (command == "check") return check(args);
  if (command == "render") return render(args);
  if (command == "fix") return fix(args);
  if (command == "solve") return solveCommand(args);
  return usage("unknown command " + printableText(command));
}

}  // namespace

int main(int argc, char** argv) {
  marevol::os::prepareStandardStreams();
#ifdef __GLIBC__
  // The check draws and drops a few screens of 128 000 bytes per course and
  // keeps little else: without this the C library gives the top of its heap
  // back to the system after every course and takes it again for the next
  // (a fifth more time, all of it in the system).
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
#ifdef SIGPIPE  // (Windows has no such signal: a failed write just fails)
  // A reader that goes away (a closed pipe) is a failed output, reported with
  // status 3 as the game reports it, not a kill by the signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Everything this tool prints is text: a file name or text from a file
  // that holds control bytes (a terminal's commands) is shown as \xHH.
  const PrintableStream printableOut(std::cout);
  const PrintableStream printableErr(std::cerr);
  int status = run(std::vector<std::string>(argv + 1, argv + argc));
  // What was written to standard output must have reached it.
  std::string reason;
  if (!finishStandardOutput(reason)) {
    std::cerr << "marevol-course: cannot write standard output: " << reason << "\n";
    status = kToolFailure;
  }
  return status;
}
