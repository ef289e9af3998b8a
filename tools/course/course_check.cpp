#include "tools/course/course_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "display/course_view.hpp"
#include "machine/fatal.hpp"
#include "machine/numbers.hpp"
#include "sim/probes.hpp"
#include "state/course_file.hpp"
#include "state/number_reader.hpp"
#include "state/race_rules.hpp"
#include "support/course_records.hpp"
#include "support/probe_offsets.hpp"
#include "tools/course/course_screen.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/file_bytes.hpp"

namespace marevol {

namespace {

constexpr unsigned char kCtrlZ = 26;
// The largest horizontal movement of one frame (target speed 12).
constexpr int kMaxStep = 12;

const char* const kColourNames[16] = {"black (shows as light cyan in the race)",
                                      "blue",
                                      "green",
                                      "cyan",
                                      "red",
                                      "magenta",
                                      "brown",
                                      "light grey",
                                      "dark grey",
                                      "light blue, the water",
                                      "light green",
                                      "light cyan",
                                      "light red",
                                      "light magenta",
                                      "yellow",
                                      "white"};

bool isSeparatorByte(unsigned char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t' || c == 0; }

// The text of a number as the file holds it, for messages: line ends and tabs
// made visible, at most 40 characters.
std::string visibleText(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (out.size() >= 40) {
      out += "...";
      break;
    }
    if (c == '\n')
      out += "<LF>";
    else if (c == '\r')
      out += "<CR>";
    else if (c == '\t')
      out += "<TAB>";
    else if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The boat at its start: the probe points of every heading and the hull's
// pixels, placed and drawn by the game's own code.

struct StartFootprint {
  std::array<std::array<std::pair<int, int>, 6>, 8> probes{};
  int hullX1 = 0, hullY1 = 0, hullX2 = 0, hullY2 = 0;  // bounding box of the hull's pixels
};

const StartFootprint& startFootprint() {
  static const StartFootprint fp = [] {
    StartFootprint f;
    const support::ProbeOffsets& offsets = support::probeOffsets();
    for (std::size_t h = 0; h < 8; ++h)
      for (std::size_t n = 0; n < 6; ++n)
        f.probes[h][n] = {kBoatStartX + offsets[h][n].first, kBoatStartY + offsets[h][n].second};
    Screen screen;
    drawStartBoat(screen, kBoatStartX, kBoatStartY);
    f.hullX1 = kScreenWidth, f.hullY1 = kScreenHeight, f.hullX2 = -1, f.hullY2 = -1;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (screen.pixelColour(x, y) == 4) {
          f.hullX1 = std::min(f.hullX1, x), f.hullX2 = std::max(f.hullX2, x);
          f.hullY1 = std::min(f.hullY1, y), f.hullY2 = std::max(f.hullY2, y);
        }
    return f;
  }();
  return fp;
}

// The pixels at the boat's start that what a finished course leaves behind
// must not cover: every probe point and the hull's box, and their bounds.
struct LeftoverProbe {
  std::vector<std::pair<int, int>> points;
  int x1 = kScreenWidth, x2 = -1, y1 = kScreenHeight, y2 = -1;
};

const LeftoverProbe& leftoverProbe() {
  static const LeftoverProbe probe = [] {
    const StartFootprint& fp = startFootprint();
    LeftoverProbe p;
    for (const auto& heading : fp.probes)
      for (const auto& point : heading) p.points.push_back(point);
    for (int y = fp.hullY1; y <= fp.hullY2; ++y)
      for (int x = fp.hullX1; x <= fp.hullX2; ++x) p.points.emplace_back(x, y);
    for (const auto& [x, y] : p.points) {
      p.x1 = std::min(p.x1, x), p.x2 = std::max(p.x2, x);
      p.y1 = std::min(p.y1, y), p.y2 = std::max(p.y2, y);
    }
    return p;
  }();
  return probe;
}

// The obstacle alone on open water at the given scroll, drawn by the game.
Screen drawAlone(const CheckedObstacle& o, float scroll) {
  Screen screen = waterScreen();
  RaceState st;
  putCourse(st, {o}, -30000);
  suppressErasing(st);
  st.scroll = scroll;
  drawCourse(screen, st);
  return screen;
}

bool solidAt(const Screen& screen, int x, int y) { return !passable(screen.pixelColour(x, y)); }

// The colour an obstacle's colour number draws in during the race.
int drawnColour(float colour) {
  static const Screen race = waterScreen();
  return race.colourArgument(roundHalfEven(colour));
}

// ---------------------------------------------------------------------------
// The walk: the file read record by record with the game's reader, in the
// order of the game's loader, noting where every record and number begins.

struct NumberSpan {
  std::uint64_t start = 0, end = 0;  // first byte of its text; first byte after its separator
};

struct RecordSpan {
  int course = 0, record = 0;
  std::uint64_t start = 0;
  std::vector<NumberSpan> numbers;
};

// Where a problem comes from. Problems at one offset are reported in this
// order, and by the order they were found within one source.
enum Source { kWalk, kLoader, kText, kLineEnd, kObstacle, kLeftover, kAfterCtrlZ, kNoCourse };

class Checker {
 public:
  Checker(const std::string& path, CheckSink& sink) : path_(path), sink_(sink) { summary_.file = path; }

  CheckSummary run();

 private:
  void problem(Source source, CourseProblem p) { pending_.push_back(Pending{std::move(p), source, seq_++}); }
  void warn(Source source, std::string kind, int course, int record, std::uint64_t offset, std::string message) {
    problem(source, CourseProblem{Severity::Warning, std::move(kind), course, record, offset, std::move(message)});
  }
  void fail(std::string kind, int course, int record, std::uint64_t offset, std::string message) {
    problem(kWalk, CourseProblem{Severity::Error, std::move(kind), course, record, offset, std::move(message)});
  }
  // Hands over, in report order, the problems found so far of courses up to
  // `course` (all of them when it is -1); later problems lie beyond them in
  // the file.
  void release(int course);
  void count(const CourseProblem& p) {
    (p.severity == Severity::Error ? summary_.errors : summary_.warnings) += 1;
    summary_.firstOffset.emplace(p.kind, p.offset);
  }

  std::uint64_t skipLeading(std::uint64_t at) {
    if (at >= readable_) return at;
    return bytes_.skip(at, readable_, [](unsigned char c) { return c == ' ' || c == 0; });
  }
  float readNumber(CourseFile& file, RecordSpan& rec) {
    NumberSpan span;
    span.start = skipLeading(file.offset());
    rec.numbers.push_back(span);
    const float v = file.readCourseNumber();
    rec.numbers.back().end = file.offset();
    checkNumberText(rec, rec.numbers.size() - 1);
    return v;
  }

  void walk();
  // A course read completely: compared with the game's loader, checked on
  // its own and with the course before it, and handed over.
  void courseDone(CheckedCourse&& c);
  // The game's loader reads the file beside the walk, a course at a time.
  void compareWithLoader(const CheckedCourse& c);
  void finishLoader();
  // The text of number k of the record just read (each number once, in file
  // order); the LF-only line ends of a course are summed up by finishLineEnds.
  void checkNumberText(const RecordSpan& rec, std::size_t k);
  void finishLineEnds();
  void checkObstacles(const CheckedCourse& c);
  void checkLeftovers(const CheckedCourse& now, const CheckedCourse& next);
  void checkCtrlZ();

  std::string path_;
  CheckSink& sink_;
  CheckSummary summary_;
  std::optional<support::CourseLoader> loader_;
  bool sameAsLoader_ = true, loaderFinished_ = false;
  FileBytes bytes_;
  std::uint64_t readable_ = 0;  // bytes before the end of the file (Ctrl-Z)
  struct Pending {
    CourseProblem p;
    Source source;
    std::uint64_t seq;
  };
  std::vector<Pending> pending_;  // found, not yet handed over
  std::uint64_t seq_ = 0;
  bool released_ = false;                          // a problem was handed over
  std::optional<CheckedCourse> previous_;          // the course read before the current one
  std::vector<CourseProblem> courseTextProblems_;  // of the course being read
  // The course being read is done: its text problems count, unless it was
  // the load that found only an empty line at the end.
  void commitCourseText(bool keep) {
    if (keep)
      for (CourseProblem& p : courseTextProblems_) problem(kText, std::move(p));
    else
      lineEnds_.count = 0;
    courseTextProblems_.clear();
  }
  struct LineEnds {
    int course = 0;
    std::size_t count = 0;
    std::uint64_t first = 0;
    int record = 0;
    std::string example;
  } lineEnds_;
  bool walkFailed_ = false;
  int blankAtEndCourse_ = 0;  // the load that found only an empty line
};

void Checker::release(int course) {
  const auto upTo = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& q) {
    return course < 0 || (q.p.course != 0 && q.p.course <= course);
  });
  std::sort(pending_.begin(), upTo, [](const Pending& a, const Pending& b) {
    if (a.p.offset != b.p.offset) return a.p.offset < b.p.offset;
    if (a.source != b.source) return a.source < b.source;
    return a.seq < b.seq;
  });
  for (auto q = pending_.begin(); q != upTo; ++q) {
    count(q->p);
    sink_.problem(q->p);
    released_ = true;
  }
  pending_.erase(pending_.begin(), upTo);
}

CheckSummary Checker::run() {
  loader_.emplace(path_);
  if (loader_->openError()) {
    fail("open", 0, 0, 0, *loader_->openError() + ": the game cannot open " + path_);
    release(-1);
    return summary_;
  }
  {
    CourseFile opened;  // the same name matching as the game's
    try {
      opened.open(path_);
      bytes_.open(opened.path());
    } catch (const FatalError&) {
      // walk() reports why the file cannot be opened
    }
  }
  readable_ = bytes_.find(kCtrlZ, 0);

  walk();
  commitCourseText(true);
  finishLineEnds();
  finishLoader();
  if (loader_->victory() != summary_.endsInVictory || loader_->error().has_value() != walkFailed_)
    sameAsLoader_ = false;
  checkCtrlZ();
  if (summary_.courses == 0 && summary_.endsInVictory)
    warn(kNoCourse, "no-course", 0, 0, 0, "the file holds no course: the game ends in victory before the first frame");
  if (!sameAsLoader_) {
    const CourseProblem mismatch{Severity::Error,
                                 "loader-mismatch",
                                 0,
                                 0,
                                 0,
                                 "the checker's reading of the file differs from the game's loader (" +
                                     std::to_string(loader_->loaded()) + " courses loaded" +
                                     (loader_->error() ? ", then \"" + *loader_->error() + "\"" : std::string()) +
                                     "): please report this"};
    // At offset 0 it goes before every problem of a course read completely.
    if (released_) {
      count(mismatch);
      sink_.problemFirst(mismatch);
    } else {
      problem(kLoader, mismatch);
    }
  }
  release(-1);
  return summary_;
}

void Checker::courseDone(CheckedCourse&& c) {
  compareWithLoader(c);
  ++summary_.courses;
  sink_.course(c);
  commitCourseText(true);
  finishLineEnds();
  checkObstacles(c);
  if (previous_) {
    checkLeftovers(*previous_, c);
    release(previous_->number);
  }
  summary_.last = c;
  previous_ = std::move(c);
}

void Checker::compareWithLoader(const CheckedCourse& w) {
  // The walk and the game's loader read the same file with the same reader in
  // the same order; any difference would make this report untrustworthy.
  const std::optional<support::LoadedCourse> l = loader_->next();
  bool same = l && l->obstacles.size() == w.obstacles.size() && l->length == w.length;
  for (std::size_t k = 0; same && k < w.obstacles.size(); ++k) {
    const support::CourseObstacle& a = l->obstacles[k];
    const CheckedObstacle& b = w.obstacles[k];
    same = a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.colour == b.colour;
  }
  if (!same) sameAsLoader_ = false;
}

void Checker::finishLoader() {
  if (loaderFinished_) return;
  loaderFinished_ = true;
  // After the walk's last course the loader's next load ends the file too.
  if (loader_->next()) sameAsLoader_ = false;
}

void Checker::walk() {
  CourseFile file;
  try {
    file.open(path_);
  } catch (const FatalError& e) {
    fail("open", 0, 0, 0, std::string(e.what()) + ": the game cannot open " + path_);
    walkFailed_ = true;
    return;
  }
  const char* const fieldNames[5] = {"x1", "y1", "x2", "y2", "colour"};
  for (int course = 1;; ++course) {
    CheckedCourse cc;
    cc.number = course;
    const std::uint64_t rawStart = file.offset();  // where the previous course's reading stopped
    cc.offset = skipLeading(rawStart);
    float maxX2 = 0;
    int i = 0;
    RecordSpan record;
    RecordSpan* rec = nullptr;
    try {
      for (;;) {
        ++i;
        if (file.atEndOfFile()) {
          // Only a load's first record can find the end (each record is
          // followed by this test, which ends the course).
          summary_.endsInVictory = true;
          return;
        }
        record = RecordSpan{course, i, skipLeading(file.offset()), {}};
        rec = &record;
        if (i > kArraySize) {
          finishLoader();  // the game's own message for it
          const std::string message = loader_->error() ? *loader_->error()
                                                       : "Course " + std::to_string(course) + " exceeds " +
                                                             std::to_string(kArraySize) + " obstacle slots";
          fail("table-full", course, i, rec->start,
               message + ": a course holds at most " + std::to_string(kArraySize - 1) + " obstacles before its -1 (" +
                   std::to_string(kArraySize) +
                   " when it is the last course and ends at the end of the file); record " + std::to_string(i) +
                   " has no slot");
          walkFailed_ = true;
          return;
        }
        CheckedObstacle o;
        o.offset = rec->start;
        o.x1 = readNumber(file, *rec);
        if (o.x1 == -1) {
          cc.terminated = true;
          break;
        }
        o.y1 = readNumber(file, *rec);
        o.x2 = readNumber(file, *rec);
        o.y2 = readNumber(file, *rec);
        o.colour = readNumber(file, *rec);
        if (o.x2 > maxX2) maxX2 = o.x2;
        cc.obstacles.push_back(o);
        if (file.atEndOfFile()) break;
      }
    } catch (const FatalError& e) {
      walkFailed_ = true;
      const std::string message = e.what();
      const std::size_t read = rec ? rec->numbers.size() : 0;  // numbers begun, the failing one included
      const std::uint64_t at = rec && !rec->numbers.empty() ? rec->numbers.back().start : cc.offset;
      if (message == "Input past end of file") {
        const bool onlySeparators = bytes_.skip(rawStart, readable_, isSeparatorByte) >= readable_;
        if (i == 1 && onlySeparators && course > 1) {
          blankAtEndCourse_ = course;
          commitCourseText(false);
          fail("blank-at-end", course, 1, rawStart,
               message + ": after course " + std::to_string(course - 1) +
                   " the file holds only an empty line or blanks, which the next load reads as a first "
                   "number 0; so after the last course the game stops with this error instead of \"SIEG\" "
                   "(end the file directly after the last line end)");
        } else {
          std::string after;
          for (std::size_t k = 0; k + 1 < read; ++k) after += std::string(k ? ", " : "") + fieldNames[k];
          fail("input-past-end", course, i, rec ? rec->start : cc.offset,
               message + ": the file ends inside record " + std::to_string(i) + " of course " + std::to_string(course) +
                   (after.empty() ? std::string(" before its first number")
                                  : " after " + after + " (a record is x1, y1, x2, y2, colour)"));
        }
      } else if (message == "Overflow") {
        fail("overflow", course, i, at,
             message + ": number " + std::to_string(read) + " (" + fieldNames[std::min<std::size_t>(read, 5) - 1] +
                 ") of record " + std::to_string(i) + " is too large for a single-precision number");
      } else {
        fail("read", course, i, at, message + ": reading the file failed");
      }
      return;
    }
    cc.length = maxX2;
    courseDone(std::move(cc));
  }
}

void Checker::checkNumberText(const RecordSpan& rec, std::size_t k) {
  const NumberSpan& n = rec.numbers[k];
  if (n.end <= n.start) return;
  const char* const fieldNames[5] = {"x1", "y1", "x2", "y2", "colour"};
  const std::string where =
      "number " + std::to_string(k + 1) + " (" + fieldNames[k] + ") of record " + std::to_string(rec.record);
  if (lineEnds_.course != rec.course) {
    finishLineEnds();
    lineEnds_ = LineEnds{};
    lineEnds_.course = rec.course;
  }
  // One pass over the text, however long it is. The messages show at most 40
  // characters of a text, so only its first 41 bytes are kept.
  constexpr std::size_t kShown = 41;
  std::string shown;
  bool before = false;        // text other than separators so far
  bool tabJoins = false;      // a tab with text before it...
  bool tabPending = false;    // ...and, once text follows it, joins
  std::size_t lfPending = 0;  // LFs without CR with text before them
  std::uint64_t lfFirst = 0;
  NumberScanner scanner;
  bool empty = true, ended = false;
  std::string ignored;       // its first bytes, from the first that is no separator
  bool ignoredMore = false;  // text other than separators beyond them
  unsigned char previous = n.start > 0 ? bytes_.at(n.start - 1) : 0;
  for (std::uint64_t at = n.start; at < n.end; ++at) {
    const unsigned char ch = bytes_.at(at);
    if (shown.size() < kShown) shown += static_cast<char>(ch);
    const bool separator = isSeparatorByte(ch);
    if (!separator) {
      if (tabPending) tabJoins = true;
      if (lfPending > 0) {
        if (lineEnds_.count == 0) {
          lineEnds_.first = lfFirst;
          lineEnds_.record = rec.record;
          lineEnds_.example.clear();  // filled below from the whole text's start
        }
        lineEnds_.count += lfPending;
        lfPending = 0;
      }
      before = true;
    } else if (ch == '\t' && before) {
      tabPending = true;
    } else if (ch == '\n' && before && previous != '\r') {
      if (lfPending++ == 0) lfFirst = at;
    }
    previous = ch;
    // What the number reader makes of the text: empty, or cut short.
    if (ch == 0) continue;
    if (ended) {
      if (!separator || !ignored.empty()) {
        if (ignored.size() < kShown)
          ignored += static_cast<char>(ch);
        else if (!separator)
          ignoredMore = true;
      }
      continue;
    }
    if (ch == ',') continue;
    if (!separator) empty = false;
    if (!scanner.feed(ch)) {
      ended = true;
      if (!separator) ignored += static_cast<char>(ch);
    }
  }
  if (lineEnds_.count > 0 && lineEnds_.example.empty() && lineEnds_.record == rec.record &&
      lineEnds_.first >= n.start && lineEnds_.first < n.end)
    lineEnds_.example = visibleText(shown);
  if (tabJoins)
    courseTextProblems_.push_back(CourseProblem{Severity::Warning, "tab-joins", rec.course, rec.record, n.start,
                                                where + " is read from \"" + visibleText(shown) +
                                                    "\": a tab does not separate numbers, the digits on " +
                                                    "both sides of it run together (use a comma)"});
  if (!ignoredMore)
    while (!ignored.empty() && isSeparatorByte(static_cast<unsigned char>(ignored.back()))) ignored.pop_back();
  if (empty) {
    courseTextProblems_.push_back(CourseProblem{
        Severity::Warning, "empty-number", rec.course, rec.record, n.start,
        where + " is empty and reads as 0 (two commas in a row, an empty line, or a comma at a line end): " +
            "every following number moves one place on"});
  } else if (!ignored.empty()) {
    courseTextProblems_.push_back(CourseProblem{Severity::Warning, "ignored-text", rec.course, rec.record, n.start,
                                                where + " is read from \"" + visibleText(shown) + "\" as " +
                                                    numberText(scanner.result().value) + "; the text \"" +
                                                    visibleText(ignored) + "\" after the number is ignored"});
  }
}

void Checker::finishLineEnds() {
  if (lineEnds_.count == 0) return;
  problem(kLineEnd,
          CourseProblem{
              Severity::Warning, "lf-line-end", lineEnds_.course, lineEnds_.record, lineEnds_.first,
              "line end without CR (LF only): the game joins the numbers on both sides of such a line end into one "
              "(\"30\" LF \"40\" reads as 3040), here \"" +
                  lineEnds_.example + "\"" +
                  (lineEnds_.count > 1
                       ? "; " + plural(lineEnds_.count, "such line end", "such line ends") + " in this course"
                       : std::string()) +
                  ": write the line ends as CR LF (marevol-course fix)"});
  lineEnds_.count = 0;
}

void Checker::checkObstacles(const CheckedCourse& c) {
  const StartFootprint& fp = startFootprint();
  for (std::size_t k = 0; k < c.obstacles.size(); ++k) {
    const CheckedObstacle& o = c.obstacles[k];
    const int record = static_cast<int>(k) + 1;
    const std::string who = "obstacle " + std::to_string(record) + " (" + numberText(o.x1) + "," + numberText(o.y1) +
                            " to " + numberText(o.x2) + "," + numberText(o.y2) + ")";
    if (o.x1 > o.x2)
      warn(kObstacle, "trail", c.number, record, o.offset,
           who +
               ": x1 is larger than x2; it is drawn, but as it scrolls it leaves a trail of its colour on the "
               "water (give the left edge first)");

    const int colour = drawnColour(o.colour);
    if (o.colour != std::floor(o.colour) || o.colour < 0 || o.colour > 15)
      warn(kObstacle, "colour-range", c.number, record, o.offset,
           who + ": colour " + numberText(o.colour) + " is not a colour number 0..15; it draws as " +
               std::to_string(colour) + " (" + kColourNames[colour] + ")" +
               (o.colour == -1 ? ", the text colour of the race" : ""));
    if (passable(colour))
      warn(kObstacle, "passable", c.number, record, o.offset,
           who + ": it draws in colour " + std::to_string(colour) + " (" + kColourNames[colour] +
               "), which the boat sails through" +
               (colour == kWaterColour ? " and which does not show on the water" : ""));

    // The scrolled x of an obstacle's edges: left of the water they are cut
    // to x 110 before they are drawn, so only a value beyond the right end of
    // the 16-bit range reaches the screen unclamped... and is clamped there.
    auto outside = [](long double v) { return v < -32768.0L || v > 32767.0L; };
    for (float x : {o.x1, o.x2}) {
      if (x > 32767.0f) {
        warn(kObstacle, "coordinate-range", c.number, record, o.offset,
             who + ": x " + numberText(x) + " is beyond 32767, the end of the screen's 16-bit coordinates: " +
                 "while its scrolled x stays beyond it, the game clamps it to 32767 (courses should keep x " +
                 "within 0..32767)");
        break;
      }
    }
    for (float y : {o.y1, o.y2}) {
      if (outside(y)) {
        warn(kObstacle, "coordinate-range", c.number, record, o.offset,
             who + ": y " + numberText(y) + " is outside the screen's 16-bit coordinates -32768..32767; the " +
                 "game clamps it there");
        break;
      }
    }

    if (!passable(colour)) {
      const Screen alone = drawAlone(o, 0);
      std::string covered;
      for (const auto& [x, y] : fp.probes[0])
        if (covered.empty() && solidAt(alone, x, y))
          covered = "the probe point (" + std::to_string(x) + "," + std::to_string(y) +
                    ") of the boat's start: the boat crashes in its first frame";
      if (covered.empty()) {
        for (int y = fp.hullY1; y <= fp.hullY2 && covered.empty(); ++y)
          for (int x = fp.hullX1; x <= fp.hullX2 && covered.empty(); ++x)
            if (solidAt(alone, x, y))
              covered = "the boat's hull at its start (x " + std::to_string(fp.hullX1) + ".." +
                        std::to_string(fp.hullX2) + ", y " + std::to_string(fp.hullY1) + ".." +
                        std::to_string(fp.hullY2) + "): the boat crashes as soon as it turns or moves";
      }
      for (int h = 1; h < 8 && covered.empty(); ++h)
        for (const auto& [x, y] : fp.probes[static_cast<std::size_t>(h)])
          if (covered.empty() && solidAt(alone, x, y))
            covered = "the probe point (" + std::to_string(x) + "," + std::to_string(y) + ") of heading " +
                      std::to_string(h) + " at the boat's start: the boat crashes if it turns there";
      if (!covered.empty()) warn(kObstacle, "start-covered", c.number, record, o.offset, who + " covers " + covered);
    }
  }
  if (c.length <= kFinishReach)
    warn(kObstacle, "finished-at-once", c.number, 0, c.offset,
         "course " + std::to_string(c.number) + " has length " + numberText(c.length) + " (its largest x2), which is " +
             std::to_string(kFinishReach) + " or less: it is finished in its first frame");
  if (!c.terminated)
    warn(kObstacle, "no-terminator", c.number, static_cast<int>(c.obstacles.size()), c.obstacles.back().offset,
         "course " + std::to_string(c.number) +
             " is not ended by -1: the end of the file ends it, so it must stay the last course (a course "
             "added after it would become part of it)");
}

void Checker::checkLeftovers(const CheckedCourse& now, const CheckedCourse& next) {
  // The game never clears the water between courses: what a course shows at
  // its finish stays on the screen, except where the next course's obstacles
  // of the same slots erase the strips they moved away from. Here the end of
  // each course is drawn with the game's course drawing at every scroll the
  // finish can be reached with, then the first picture of the next course, and
  // the boat's start is looked at.
  const LeftoverProbe& probe = leftoverProbe();
  const std::vector<std::pair<int, int>>& points = probe.points;
  const int px1 = probe.x1, px2 = probe.x2, py1 = probe.y1, py2 = probe.y2;
  // Only the boxes of this course's obstacles, and the next course's finish
  // line, can be solid below where the next course's own picture is not
  // (this course's finish line is erased by the next course's first
  // drawing): when none of them, at any of the scrolls below, comes near
  // the boat's start, nothing is left there.
  const float firstScroll = now.length <= kFinishReach ? -3.0f : std::ceil(now.length - kFinishReach);
  const long double lastScroll = static_cast<long double>(firstScroll) + kMaxStep + 3;
  bool near = next.length >= px1 - 2 && next.length <= px2 + 2;
  for (const CheckedObstacle& o : now.obstacles) {
    const long double left = std::max(110.0L, static_cast<long double>(std::min(o.x1, o.x2)) - lastScroll) - 2;
    const long double right = std::max(110.0L, static_cast<long double>(std::max(o.x1, o.x2)) - firstScroll) + 2;
    const long double top = static_cast<long double>(std::min(o.y1, o.y2)) - 2;
    const long double bottom = static_cast<long double>(std::max(o.y1, o.y2)) + 2;
    if (!(right < px1 || left > px2 || bottom < py1 || top > py2)) near = true;
  }
  if (!near) return;
  // The next course's own first picture, to tell its own obstacles apart.
  Screen own = waterScreen();
  {
    RaceState st;
    putCourse(st, next.obstacles, -30000);
    suppressErasing(st);
    drawCourse(own, st);
  }
  const float first = now.length <= kFinishReach ? -3.0f : std::ceil(now.length - kFinishReach);
  bool reported = false;
  for (int step = 0; step <= kMaxStep + 3 && !reported; ++step) {
    Screen screen = waterScreen();
    RaceState st;
    putCourse(st, now.obstacles, now.length);
    st.scroll = first + static_cast<float>(step);
    drawCourse(screen, st);
    drawCourse(screen, st);
    const RaceState atFinish = st;
    putCourse(st, next.obstacles, next.length);
    st.scroll = 0;
    drawCourse(screen, st);
    for (const auto& [x, y] : points) {
      if (!solidAt(screen, x, y) || solidAt(own, x, y)) continue;
      int slot = 0;
      for (int k = 1; k <= kArraySize && slot == 0; ++k) {
        const auto n = static_cast<std::size_t>(k);
        const float x1 = std::min(atFinish.drawnX1[n], atFinish.drawnX2[n]);
        const float x2 = std::max(atFinish.drawnX1[n], atFinish.drawnX2[n]);
        const float y1 = std::min(atFinish.drawnY1[n], atFinish.drawnY2[n]);
        const float y2 = std::max(atFinish.drawnY1[n], atFinish.drawnY2[n]);
        if (k <= static_cast<int>(now.obstacles.size()) && x >= x1 && x <= x2 && y >= y1 && y <= y2) slot = k;
      }
      const std::uint64_t offset = slot > 0 ? now.obstacles[static_cast<std::size_t>(slot - 1)].offset : now.offset;
      warn(kLeftover, "leftover", now.number, slot, offset,
           "what course " + std::to_string(now.number) + " shows at its finish" +
               (slot > 0 ? " (obstacle " + std::to_string(slot) + ")" : std::string()) +
               " stays on the screen into course " + std::to_string(next.number) + " and covers (" + std::to_string(x) +
               "," + std::to_string(y) +
               ") at the boat's start: the boat can crash at once there (keep the last 250 pixels before a "
               "finish free of obstacles in rows the boat uses)");
      reported = true;
      break;
    }
  }
}

void Checker::checkCtrlZ() {
  if (readable_ >= bytes_.size()) return;
  const std::uint64_t after = bytes_.size() - readable_ - 1;
  if (after == 0) return;
  // The course the reading had reached at the Ctrl-Z.
  const int course = summary_.last.number;
  warn(kAfterCtrlZ, "after-ctrl-z", course, 0, readable_,
       "a Ctrl-Z (character 26) ends the file for the game: the " + plural(after, "byte", "bytes") +
           " after it are never read");
}

}  // namespace

std::size_t CourseFileReport::errorCount() const {
  return static_cast<std::size_t>(std::count_if(problems.begin(), problems.end(),
                                                [](const CourseProblem& p) { return p.severity == Severity::Error; }));
}

std::size_t CourseFileReport::warningCount() const { return problems.size() - errorCount(); }

int CourseFileReport::exitStatus() const {
  if (errorCount() > 0) return 2;
  return problems.empty() ? 0 : 1;
}

int CheckSummary::exitStatus() const {
  if (errors > 0) return 2;
  return warnings > 0 ? 1 : 0;
}

namespace {

// A whole report in memory.
class ReportCollector : public CheckSink {
 public:
  explicit ReportCollector(CourseFileReport& report) : report_(report) {}
  void course(const CheckedCourse& c) override { report_.courses.push_back(c); }
  void problem(const CourseProblem& p) override { report_.problems.push_back(p); }
  void problemFirst(const CourseProblem& p) override { report_.problems.insert(report_.problems.begin(), p); }

 private:
  CourseFileReport& report_;
};

}  // namespace

CourseFileReport checkCourseFile(const std::string& path) {
  CourseFileReport report;
  ReportCollector collector(report);
  const CheckSummary summary = checkCourseFile(path, collector);
  report.file = summary.file;
  report.endsInVictory = summary.endsInVictory;
  return report;
}

CheckSummary checkCourseFile(const std::string& path, CheckSink& sink) { return Checker(path, sink).run(); }

}  // namespace marevol
