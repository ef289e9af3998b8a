/*
 * Reads a course file record by record with the game's reader while the game's loader takes it a
 * course at a time, and turns the findings into courses and sorted problems. run() opens the file,
 * walks it, then settles what the walk left open; each complete course passes through
 * courseDone(). Problems wait in pending_ and leave through release() one course behind the walk,
 * because checkLeftovers() needs the following course before the earlier one is finished with. The
 * functions at the end gather the same findings into a report in memory or reduce them to an exit
 * status.
 */
#include "tools/course/course_check.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "machine/fatal.hpp"
#include "state/course_file.hpp"
#include "state/race_rules.hpp"
#include "state/race_state.hpp"
#include "support/course_records.hpp"
#include "tools/course/checker.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/file_bytes.hpp"

namespace marevol {

namespace checker {

// Moves the problems that are due to the front, sorts only those and hands them over. Problems of
// course 0 wait for release(-1): with problems of courses 0, 1 and 2 pending, release(1) lets go
// of course 1's alone.
void Checker::release(int course) {
  const auto upTo = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& q) {
    return course < 0 || (q.p.course != 0 && q.p.course <= course);
  });
  std::sort(pending_.begin(), upTo, [](const Pending& a, const Pending& b) {
    if (a.p.offset != b.p.offset) return a.p.offset < b.p.offset;
    if (a.source != b.source) return a.source < b.source;
    // seq is different for each problem, so this last comparison settles every tie and the plain
    // sort gives a fixed order.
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
    // Nothing else can be checked without the file, so the summary returned here holds this one
    // error.
    fail("open", 0, 0, 0, *loader_->openError() + ": the game cannot open " + path_);
    release(-1);
    return summary_;
  }
  {
    CourseFile opened;  // the same name matching as the game's
    try {
      // The bytes are opened under the path this reader settled on, which may differ from the name
      // given.
      opened.open(path_);
      bytes_.open(opened.path());
    } catch (const FatalError&) {
      // walk() reports why the file cannot be opened
    }
  }
  readable_ = bytes_.find(kCtrlZ, 0);

  walk();
  // A line the reading stopped in is not complete: the error says why.
  if (walkFailed_)
    lineValues_.count = 0;
  else
    finishLineValues();
  // A course the walk broke off in never reached courseDone(), so its text problems are still held
  // back. After a blank-at-end they have already been dropped and this adds nothing.
  commitCourseText(true);
  finishLineEnds();
  // The loader must have made its last load before its victory and error are compared with the
  // walk's below.
  finishLoader();
  if (loader_->victory() != summary_.endsInVictory || loader_->error().has_value() != walkFailed_)
    sameAsLoader_ = false;
  checkCtrlZ();
  if (summary_.courses == 0 && summary_.endsInVictory)
    warn(kNoCourse, "no-course", 0, 0, 0, "the file holds no course: the game ends in victory before the first frame");
  if (!sameAsLoader_) {
    CourseProblem mismatch{Severity::Error,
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
      // This problem bypasses pending_, so it has to be counted here; release() counts the others.
      count(mismatch);
      sink_.problemFirst(mismatch);
    } else {
      problem(kLoader, mismatch);
    }
  }
  // Also lets go of the problems of course 0, which no earlier release takes.
  release(-1);
  return summary_;
}

// Takes over a complete course. The sink gets the course before its problems, and the problems of
// the course before it go out only after checkLeftovers() has seen both. When course 3 is done,
// course 2's problems are handed over and course 3's wait.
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
  // The copy comes first because the next line moves the course away.
  summary_.last = c;
  previous_ = std::move(c);
}

void Checker::compareWithLoader(const CheckedCourse& w) {
  // The walk and the game's loader read the same file with the same reader in
  // the same order; any difference would make this report untrustworthy.
  const std::optional<support::LoadedCourse> l = loader_->next();
  // When the loader has no course, same is false at once and the loop below never touches l. The
  // floats are compared exactly, since both sides should come from identical reads.
  bool same = l && l->obstacles.size() == w.obstacles.size() && l->length == w.length;
  for (std::size_t k = 0; same && k < w.obstacles.size(); ++k) {
    const support::CourseObstacle& a = l->obstacles[k];
    const CheckedObstacle& b = w.obstacles[k];
    same = a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.colour == b.colour;
  }
  if (!same) sameAsLoader_ = false;
}

void Checker::finishLoader() {
  // The walk calls this early to get the loader's message for a full table; the guard keeps run()
  // from loading once more.
  if (loaderFinished_) return;
  loaderFinished_ = true;
  // After the walk's last course the loader's next load ends the file too.
  if (loader_->next()) sameAsLoader_ = false;
}

// The outer loop takes a course, the inner one a record. With "10 20 30 40 4" and then "-1", each
// on its own line, record 1 becomes an obstacle, record 2 ends course 1 with length 30, and course
// 2 finds the end of the file at once: victory. A full table or a reading error leaves the walk
// with walkFailed_ set, and the unfinished course is not handed over.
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
    // Taken before blanks are skipped, so that the blank-at-end test below sees all the bytes this
    // load began with.
    const std::uint64_t rawStart = file.offset();  // where the previous course's reading stopped
    cc.offset = skipLeading(rawStart);
    // Starting from 0 keeps the length at 0 when all x2 are negative.
    float maxX2 = 0;
    int i = 0;
    RecordSpan record;
    // Declared outside the try so that the catch can see how far the record got; null means that
    // no record was begun.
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
        // Tested before any number is read, so once an obstacle has filled the last slot even a -1
        // behind it is refused.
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
        // Only the first number of a record can end the course; a -1 in the other four is an
        // ordinary value.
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
        // The course ends here without a -1, so terminated stays false. The next load then finds
        // the end as its first record.
        if (file.atEndOfFile()) break;
      }
    } catch (const FatalError& e) {
      walkFailed_ = true;
      const std::string message = e.what();
      // readNumber() notes the span before it reads, so a failure in y2 gives 4 here, and the
      // message for a file that ends there lists the three numbers before it: x1, y1, x2.
      const std::size_t read = rec ? rec->numbers.size() : 0;  // numbers begun, the failing one included
      const std::uint64_t at = rec && !rec->numbers.empty() ? rec->numbers.back().start : cc.offset;
      if (message == "Input past end of file") {
        // Separators alone up to the readable end mean that the load met no text. In course 1
        // there is no earlier course to blame the blanks on, so that case falls to input-past-end.
        const bool onlySeparators = bytes_.skip(rawStart, readable_, isSeparatorByte) >= readable_;
        if (i == 1 && onlySeparators && course > 1) {
          blankAtEndCourse_ = course;
          // Drops what was noted about the text of these blanks, which are no course, so that the
          // one error stands for them.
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

void Checker::checkCtrlZ() {
  if (readable_ >= bytes_.size()) return;
  // The Ctrl-Z itself is not counted: 100 bytes with the Ctrl-Z at offset 90 leave 9. As the last
  // byte of the file it gives no warning.
  const std::uint64_t after = bytes_.size() - readable_ - 1;
  if (after == 0) return;
  // The course the reading had reached at the Ctrl-Z.
  const int course = summary_.last.number;
  warn(kAfterCtrlZ, "after-ctrl-z", course, 0, readable_,
       "a Ctrl-Z (character 26) ends the file for the game: the " + plural(after, "byte", "bytes") +
           " after it are never read");
}

}  // namespace checker

using checker::Checker;

std::size_t CourseFileReport::errorCount() const {
  return static_cast<std::size_t>(std::count_if(problems.begin(), problems.end(),
                                                [](const CourseProblem& p) { return p.severity == Severity::Error; }));
}

// There are only two severities, so whatever is not an error is a warning.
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
  // Puts the problem at the front and shifts the others back, which keeps the list in report
  // order.
  void problemFirst(const CourseProblem& p) override { report_.problems.insert(report_.problems.begin(), p); }

 private:
  CourseFileReport& report_;
};

}  // namespace

// The summary's counts are not copied, because the report counts its own problems when asked.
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
