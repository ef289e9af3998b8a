#include "tools/course/report_format.hpp"

#include <cstdint>
#include <sstream>

#include "platform/trace.hpp"
#include "tools/course/course_text.hpp"

namespace marevol {

namespace {

std::string place(const CourseProblem& p) {
  std::string s;
  if (p.course > 0) s += "course " + std::to_string(p.course);
  if (p.record > 0) s += (s.empty() ? "" : ", ") + std::string("record ") + std::to_string(p.record);
  s += (s.empty() ? "" : ", ") + std::string("offset ") + std::to_string(p.offset);
  return s;
}

}  // namespace

std::string severityName(Severity s) { return s == Severity::Error ? "error" : "warning"; }

std::string problemLine(const CourseProblem& p) { return severityName(p.severity) + ": " + place(p) + ": " + p.message; }

std::string formatReport(const CourseFileReport& r) {
  std::ostringstream out;
  out << r.file << ": " << plural(r.courses.size(), "course", "courses");
  if (r.errorCount() == 0) out << (r.endsInVictory ? ", then the end of the file (victory)" : "");
  out << "\n";
  for (const CheckedCourse& c : r.courses) {
    out << "  course " << c.number << ": " << plural(c.obstacles.size(), "obstacle", "obstacles") << ", length "
        << numberText(c.length) << ", offset " << c.offset << (c.terminated ? "" : ", no -1") << "\n";
  }
  for (const CourseProblem& p : r.problems)
    out << "  " << problemLine(p) << "\n";
  out << r.file << ": ";
  if (r.problems.empty()) {
    out << "no problems\n";
  } else {
    out << plural(r.errorCount(), "error", "errors") << ", " << plural(r.warningCount(), "warning", "warnings")
        << "\n";
  }
  return out.str();
}

std::string formatReportJson(const CourseFileReport& r) {
  std::string courses = "[";
  for (const CheckedCourse& c : r.courses) {
    if (courses.size() > 1) courses += ',';
    courses += JsonLine()
                   .fieldInt("course", c.number)
                   .fieldInt("offset", static_cast<std::int64_t>(c.offset))
                   .fieldInt("obstacles", static_cast<std::int64_t>(c.obstacles.size()))
                   .fieldFloat("length", c.length)
                   .fieldRaw("terminated", c.terminated ? "true" : "false")
                   .finish();
  }
  courses += "]";
  std::string problems = "[";
  for (const CourseProblem& p : r.problems) {
    if (problems.size() > 1) problems += ',';
    problems += JsonLine()
                    .field("severity", severityName(p.severity))
                    .field("kind", p.kind)
                    .fieldInt("course", p.course)
                    .fieldInt("record", p.record)
                    .fieldInt("offset", static_cast<std::int64_t>(p.offset))
                    .field("message", p.message)
                    .finish();
  }
  problems += "]";
  return JsonLine()
      .field("file", r.file)
      .fieldRaw("courses", courses)
      .fieldRaw("problems", problems)
      .fieldRaw("victory", r.endsInVictory ? "true" : "false")
      .fieldInt("errors", static_cast<std::int64_t>(r.errorCount()))
      .fieldInt("warnings", static_cast<std::int64_t>(r.warningCount()))
      .fieldInt("status", r.exitStatus())
      .finish();
}

}  // namespace marevol
