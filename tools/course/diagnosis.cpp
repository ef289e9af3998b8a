/*
 * Finds which problems of a course file share a cause by mending a temporary copy one step at a
 * time and checking it again after each step. The constructor does all this work: readings_[0] is
 * the file as given, readings_[k] the copy after step k, and explain() notes for each problem of
 * the first reading the step that made it vanish, or 0. These notes lie in a temporary file, one
 * byte per problem, and writeText() and writeJson() read them back beside the first reading, so
 * both must keep the same order.
 */
#include "tools/course/diagnosis.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "os/file_replace.hpp"
#include "program/trace.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/file_bytes.hpp"
#include "tools/course/mends.hpp"
#include "tools/course/report_format.hpp"

namespace marevol {

namespace {

// A problem is the same in two readings when all but its offset agree (the
// offsets move as bytes are added).
bool sameProblem(const CourseProblem& a, const CourseProblem& b) {
  return a.kind == b.kind && a.severity == b.severity && a.course == b.course && a.record == b.record &&
         a.message == b.message;
}

// A reading's problems come in course order, except these few, which are
// compared once every reading has been read to its end: those of no course,
// and the bytes after a Ctrl-Z (which name the last course, after the error
// of the load that follows it).
bool comparedAtEnd(const CourseProblem& p) { return p.course == 0 || p.kind == "after-ctrl-z"; }

// One reading's problems of one course at a time, for course numbers asked
// for in rising order.
class CourseGroups {
 public:
  // Holds one problem read ahead; ahead_ counts only while more_ is true.
  explicit CourseGroups(const ReportSpool& spool) : reader_(spool) { more_ = reader_.next(ahead_); }
  // Reads on to the end of `course` and keeps that course's problems in now_. Going from course 1
  // to 3 drops course 2's problems, and the first one of course 4 waits in ahead_. The reader
  // cannot go back, so a smaller number would find nothing.
  void advanceTo(int course) {
    if (course != course_) {
      now_.clear();
      course_ = course;
    }
    // The problems compared at the end are taken aside whatever their course number, so they never
    // hold up the reading.
    while (more_ && (comparedAtEnd(ahead_) || ahead_.course <= course)) {
      if (comparedAtEnd(ahead_))
        atEnd_.push_back(ahead_);
      else if (ahead_.course == course)
        now_.push_back(ahead_);
      more_ = reader_.next(ahead_);
    }
  }
  // Answers for the course last advanced to. For the problems compared at the end the answer is
  // complete only once the whole reading has been passed.
  bool has(const CourseProblem& p) const {
    const std::vector<CourseProblem>& in = comparedAtEnd(p) ? atEnd_ : now_;
    return std::any_of(in.begin(), in.end(), [&](const CourseProblem& q) { return sameProblem(p, q); });
  }

 private:
  ReportSpool::Reader reader_;
  CourseProblem ahead_;
  bool more_ = false;
  int course_ = -1;
  std::vector<CourseProblem> now_, atEnd_;
};

// The cause's own statement, from the reading it was found in.
std::string causeMessage(const std::string& kind, const CheckSummary& r, FileBytes& bytes, std::uint64_t& offset) {
  const auto first = r.firstOffset.find(kind);
  const auto past = r.firstOffset.find("input-past-end");
  // Blanks at the end can also show up as a plain input-past-end, as in a file without a complete
  // course, so that problem's offset stands in. With neither found the offset is 0.
  offset = first != r.firstOffset.end()                            ? first->second
           : kind == "blank-at-end" && past != r.firstOffset.end() ? past->second
                                                                   : 0;
  if (kind == "lf-line-end") {
    const LineEndCount n = countLineEnds(bytes);
    return "the line ends are LF only (" + std::to_string(n.lone) + " of " + plural(n.all, "line end", "line ends") +
           "): the game takes only CR LF as a line end and joins the numbers on both sides of an LF into one "
           "(\"30\" LF \"40\" reads as 3040), so everything after the first one is read wrongly";
  }
  if (kind == "blank-at-end")
    return "the file does not end directly after its last number and line end: the next load reads the blanks "
           "or empty lines there as a number 0 and stops with \"Input past end of file\" instead of \"SIEG\"";
  // Every other kind ends up here, so a new kind of mend needs a branch of its own above.
  return "the last course is not ended by -1: the end of the file ends it, so a course added after it would "
         "become part of it";
}

// Never returns null; the caller closes the file.
std::FILE* openTemporary(const std::filesystem::path& path, const char* mode) {
  std::FILE* f = std::fopen(path.string().c_str(), mode);
  if (f == nullptr)
    throw std::runtime_error("cannot open the temporary file " + path.string() + ": " + std::strerror(errno));
  return f;
}

}  // namespace

// The order matters: the mends work from the first reading, explain() needs all readings, and the
// causes are picked by the counts that explain() fills in.
Diagnosis::Diagnosis(const std::string& path) : dir_("marevol-course"), explainedPath_(dir_.path() / "explained") {
  readings_.push_back(std::make_unique<ReportSpool>(dir_.path(), "reading-0", true));
  readings_.front()->check(path);
  mended_ = report();
  if (!report().has("open")) {
    try {
      mendAll(path);
    } catch (const MendReadError&) {
      // A file that cannot be read through is reported without its causes.
      readings_.resize(1);
      steps_.clear();
      mends_.clear();
      mendedFile_.reset();
      mended_ = report();
    }
  }
  // The summary of a mended copy carries the temporary file's name; the user's path replaces it.
  mended_.file = path;
  explain();
  for (const RootCause& step : steps_)
    if (step.follows > 0) causes_.push_back(step);  // a cause is said only when its mend takes something away
}

// Tries the kinds in the order of kMendKinds. Each one works on the bytes and the summary left by
// the last mend that applied, so the mends add up.
void Diagnosis::mendAll(const std::string& path) {
  // The file as it is named (a regular file that can be read), then each
  // mended copy in turn.
  auto bytes = std::make_unique<FileBytes>();
  // With the first reading alone there are no steps, and so no causes.
  if (!bytes->open(path)) return;
  for (const std::string& kind : kMendKinds) {
    const CheckSummary& current = readings_.back()->summary();
    const std::filesystem::path file = dir_.path() / ("mended-" + kind + ".dat");
    const std::optional<std::string> mend = mendFile(kind, *bytes, current, file);
    // This kind does not apply; the next one starts from the same bytes.
    if (!mend) continue;
    RootCause step;
    step.kind = kind;
    // Must come before `bytes` moves on to the new copy: offset, line and column are places in the
    // file this step started from, which after the first step is a mended copy.
    step.message = causeMessage(kind, current, *bytes, step.offset);
    bytes->lineAndColumn(step.offset, step.line, step.column);
    step.mend = *mend;
    // Counted from 1, because 0 stands for a problem that no step takes away.
    step.step = static_cast<std::uint8_t>(steps_.size() + 1);
    steps_.push_back(step);
    mends_.push_back(*mend);
    readings_.push_back(std::make_unique<ReportSpool>(dir_.path(), "reading-" + std::to_string(steps_.size()), false));
    readings_.back()->check(file.string());
    mended_ = readings_.back()->summary();
    // The next step starts from this copy; the one before it is no longer needed.
    bytes = std::make_unique<FileBytes>();
    if (!bytes->open(file.string())) throw std::runtime_error("cannot read the temporary file " + file.string());
    std::error_code ignored;
    // The old copy goes only after the new one has been opened. A failed removal is ignored, as it
    // changes nothing in the findings.
    if (mendedFile_) std::filesystem::remove(*mendedFile_, ignored);
    mendedFile_ = file;
  }
}

void Diagnosis::explain() {
  // Problem n follows from the first step after which it is gone, when it
  // was there before that step.
  std::vector<std::unique_ptr<CourseGroups>> groups;
  // groups[k - 1] follows readings_[k]; the first reading needs no group, since its problems are
  // the ones asked about.
  for (std::size_t k = 1; k < readings_.size(); ++k) groups.push_back(std::make_unique<CourseGroups>(*readings_[k]));
  auto stepFor = [&](const CourseProblem& p) -> std::uint8_t {
    for (std::size_t k = 1; k < readings_.size(); ++k) {
      // A problem still present in reading 1 but gone from reading 2 gets step 2. For k = 1 it was
      // there before by definition, as it comes from reading 0.
      const bool before = k == 1 || groups[k - 2]->has(p);
      if (before && !groups[k - 1]->has(p)) return static_cast<std::uint8_t>(k);
    }
    return 0;
  };
  std::FILE* out = openTemporary(explainedPath_, "wb");
  std::vector<std::pair<std::size_t, CourseProblem>> late;
  std::size_t n = 0;
  std::string failed;
  readings_.front()->eachProblem([&](const CourseProblem& p) {
    std::uint8_t step = 0;
    if (comparedAtEnd(p)) {
      // Its byte is written as 0 for now to keep byte n with problem n; the real step goes into
      // explainedLate_ under the same n.
      late.emplace_back(n, p);
    } else {
      for (auto& g : groups) g->advanceTo(p.course);
      step = stepFor(p);
    }
    // After a failure nothing more is written, and the first error is the one reported.
    if (failed.empty()) failed = writeBytes(out, &step, 1);
    ++n;
  });
  // Runs every reading to its end, which completes the lists that the late problems are compared
  // with.
  for (auto& g : groups) g->advanceTo(INT_MAX);
  for (const auto& [index, p] : late)
    if (const std::uint8_t step = stepFor(p); step > 0) explainedLate_[index] = step;
  // Buffered bytes may be written only on closing, so a full disk can first show here.
  if (std::fclose(out) != 0 && failed.empty()) failed = std::strerror(errno);
  if (!failed.empty())
    throw std::runtime_error("cannot write the temporary file " + explainedPath_.string() + ": " + failed);
  // Counted from the finished notes, so that the late problems are included.
  eachExplained([&](const CourseProblem&, std::size_t, std::uint8_t step) {
    if (step > 0) ++steps_[step - 1].follows;
  });
}

template <typename F>
void Diagnosis::eachExplained(F f) const {
  // Reads one byte for each problem in step with the first reading. A step in explainedLate_
  // overrides the byte, and a missing byte counts as 0.
  std::FILE* in = openTemporary(explainedPath_, "rb");
  std::size_t n = 0;
  readings_.front()->eachProblem([&](const CourseProblem& p) {
    std::uint8_t step = 0;
    if (std::fread(&step, 1, 1, in) != 1) step = 0;
    if (const auto late = explainedLate_.find(n); late != explainedLate_.end()) step = late->second;
    f(p, n++, step);
  });
  std::fclose(in);
}

void Diagnosis::writeText(std::ostream& out) const {
  // follows also counts problems of the cause's own kind, so when no cause takes away more than
  // one problem, the plain report is enough.
  const bool explainsSome =
      std::any_of(causes_.begin(), causes_.end(), [](const RootCause& c) { return c.follows > 1; });
  const ReportSpool& file = *readings_.front();
  if (!explainsSome) {
    writeReport(out, file);
    return;
  }
  const CheckSummary& r = report();
  out << r.file << ": " << plural(r.courses, "course", "courses") << " as the game reads it\n";
  file.eachCourse([&](const CheckedCourse& c) { out << "  " << courseLine(c) << "\n"; });
  std::size_t followed = 0;
  for (const RootCause& cause : causes_) {
    out << "  cause: line " << cause.line << ", column " << cause.column << ", offset " << cause.offset << ": "
        << cause.message << "; marevol-course fix mends it (" << cause.mend << ")\n";
    // One pass over all problems for each cause puts them under the cause whose step removed them;
    // those with step 0 follow after the last cause.
    eachExplained([&](const CourseProblem& p, std::size_t, std::uint8_t step) {
      // The cause itself is said above.
      if (step == cause.step && p.kind != cause.kind) out << "    follows from it: " << problemLine(p) << "\n";
    });
    followed += cause.follows;
  }
  eachExplained([&](const CourseProblem& p, std::size_t, std::uint8_t step) {
    if (step == 0) out << "  " << problemLine(p) << "\n";
  });
  out << "  mended, the file reads as " << plural(mended_.courses, "course", "courses");
  if (mended_.errors + mended_.warnings == 0) {
    out << ", with no problems";
  } else {
    out << ", with " << plural(mended_.errors, "error", "errors") << " and "
        << plural(mended_.warnings, "warning", "warnings") << ":";
  }
  out << "\n";
  // The last reading's problems are those left after all mends, with places in the mended copy and
  // not in the user's file.
  readings_.back()->eachProblem([&](const CourseProblem& p) { out << "    " << problemLine(p) << "\n"; });
  out << r.file << ": " << plural(r.errors, "error", "errors") << ", " << plural(r.warnings, "warning", "warnings")
      << ", " << followed << " of them from " << plural(causes_.size(), "cause", "causes") << "\n";
}

void Diagnosis::writeJson(std::ostream& out) const {
  // A file without a cause keeps the plain check object.
  if (causes_.empty()) {
    writeReportJson(out, *readings_.front());
    return;
  }
  writeReportJson(out, *readings_.front(), [&](std::ostream& o) {
    // The comma comes first because these members are added to the report's object, behind the
    // ones it already has.
    o << ",\"causes\":[";
    for (std::size_t c = 0; c < causes_.size(); ++c) {
      const RootCause& cause = causes_[c];
      o << (c ? "," : "") << "{\"kind\":" << JsonLine::quoted(cause.kind) << ",\"offset\":" << cause.offset
        << ",\"line\":" << cause.line << ",\"column\":" << cause.column
        << ",\"message\":" << JsonLine::quoted(cause.message) << ",\"mend\":" << JsonLine::quoted(cause.mend)
        << ",\"problems\":[";
      bool first = true;
      eachExplained([&](const CourseProblem&, std::size_t n, std::uint8_t step) {
        if (step != cause.step) return;
        // n is the problem's place in the first reading, from 0: [0,2] names the first and the
        // third. Problems of the cause's own kind are listed as well.
        o << (first ? "" : ",") << n;
        first = false;
      });
      o << "]}";
    }
    o << "],\"mended\":"
      << JsonLine()
             .fieldInt("courses", static_cast<std::int64_t>(mended_.courses))
             .fieldInt("errors", static_cast<std::int64_t>(mended_.errors))
             .fieldInt("warnings", static_cast<std::int64_t>(mended_.warnings))
             .fieldInt("status", mended_.exitStatus())
             .finish();
  });
}

}  // namespace marevol
