/*
 * Turns a check's result into text or JSON. The two writers take a ReportSource, so the same code
 * serves a report in memory and one read back from files; they ask it for the summary, then the
 * courses, then the problems. The two format functions wrap a CourseFileReport in a MemoryReport
 * and collect the writer's output in a string.
 */
#include "tools/course/report_format.hpp"

#include <cstdint>
#include <sstream>

#include "program/trace.hpp"
#include "tools/course/course_text.hpp"

namespace marevol {

namespace {

std::string place(const CourseProblem& p) {
  std::string s;
  if (p.course > 0) s += "course " + std::to_string(p.course);
  if (p.record > 0) s += (s.empty() ? "" : ", ") + std::string("record ") + std::to_string(p.record);
  if (p.line > 0)
    s += (s.empty() ? "" : ", ") + std::string("line ") + std::to_string(p.line) + ", column " +
         std::to_string(p.column);
  s += (s.empty() ? "" : ", ") + std::string("offset ") + std::to_string(p.offset);
  return s;
}

// A report held in memory as a source.
class MemoryReport : public ReportSource {
 public:
  // The counts are taken once, here, while the courses and problems stay in the caller's report.
  // That report must outlive this object and should not change meanwhile, or the summary and the
  // lists would disagree.
  explicit MemoryReport(const CourseFileReport& r) : r_(r) {
    summary_.file = r.file;
    summary_.courses = r.courses.size();
    summary_.errors = r.errorCount();
    summary_.warnings = r.warningCount();
    summary_.endsInVictory = r.endsInVictory;
  }
  const CheckSummary& summary() const override { return summary_; }
  void eachCourse(const std::function<void(const CheckedCourse&)>& f) const override {
    for (const CheckedCourse& c : r_.courses) f(c);
  }
  void eachProblem(const std::function<void(const CourseProblem&)>& f) const override {
    for (const CourseProblem& p : r_.problems) f(p);
  }

 private:
  const CourseFileReport& r_;
  CheckSummary summary_;
};

}  // namespace

std::string severityName(Severity s) { return s == Severity::Error ? "error" : "warning"; }

std::string problemLine(const CourseProblem& p) {
  return severityName(p.severity) + ": " + place(p) + ": " + p.message;
}

std::string courseLine(const CheckedCourse& c) {
  // ", no -1" marks a course whose terminated flag is false; a terminated one gets no remark.
  return "course " + std::to_string(c.number) + ": " + plural(c.obstacles.size(), "obstacle", "obstacles") +
         ", length " + numberText(c.length) + ", offset " + std::to_string(c.offset) + (c.terminated ? "" : ", no -1");
}

void writeReport(std::ostream& out, const ReportSource& report) {
  const CheckSummary& r = report.summary();
  out << r.file << ": " << plural(r.courses, "course", "courses");
  // With errors present the header says nothing about victory, whatever endsInVictory holds. The
  // JSON report writes the flag in both cases.
  if (r.errors == 0) out << (r.endsInVictory ? ", then the end of the file (victory)" : "");
  out << "\n";
  report.eachCourse([&](const CheckedCourse& c) { out << "  " << courseLine(c) << "\n"; });
  report.eachProblem([&](const CourseProblem& p) { out << "  " << problemLine(p) << "\n"; });
  out << r.file << ": ";
  if (r.errors + r.warnings == 0) {
    out << "no problems\n";
  } else {
    out << plural(r.errors, "error", "errors") << ", " << plural(r.warnings, "warning", "warnings") << "\n";
  }
}

std::string formatReport(const CourseFileReport& report) {
  std::ostringstream out;
  // The temporary MemoryReport lives until writeReport returns, which is as long as its reference
  // to the report is used.
  writeReport(out, MemoryReport(report));
  return out.str();
}

void writeReportJson(std::ostream& out, const ReportSource& report, const std::function<void(std::ostream&)>& more) {
  const CheckSummary& r = report.summary();
  out << "{\"file\":" << JsonLine::quoted(r.file) << ",\"courses\":[";
  // True until an element has been written, so that commas stand only between elements and an
  // empty list comes out as []. The problems list needs it set to true again.
  bool first = true;
  report.eachCourse([&](const CheckedCourse& c) {
    out << (first ? "" : ",")
        << JsonLine()
               .fieldInt("course", c.number)
               .fieldInt("offset", static_cast<std::int64_t>(c.offset))
               .fieldInt("obstacles", static_cast<std::int64_t>(c.obstacles.size()))
               .fieldFloat("length", c.length)
               .fieldRaw("terminated", c.terminated ? "true" : "false")
               .finish();
    first = false;
  });
  out << "],\"problems\":[";
  first = true;
  report.eachProblem([&](const CourseProblem& p) {
    out << (first ? "" : ",")
        << JsonLine()
               .field("severity", severityName(p.severity))
               .field("kind", p.kind)
               .fieldInt("course", p.course)
               .fieldInt("record", p.record)
               .fieldInt("offset", static_cast<std::int64_t>(p.offset))
               .fieldInt("line", static_cast<std::int64_t>(p.line))
               .fieldInt("column", static_cast<std::int64_t>(p.column))
               .field("message", p.message)
               .finish();
    first = false;
  });
  out << "],\"victory\":" << (r.endsInVictory ? "true" : "false") << ",\"errors\":" << r.errors
      << ",\"warnings\":" << r.warnings << ",\"status\":" << r.exitStatus();
  // Called while the object is still open, so whatever it writes must begin with its own comma. An
  // empty function is skipped, since calling one would throw.
  if (more) more(out);
  out << "}";
}

std::string formatReportJson(const CourseFileReport& report) {
  std::ostringstream out;
  writeReportJson(out, MemoryReport(report));
  return out.str();
}

}  // namespace marevol
