// A course file's check report as text for people and as JSON for scripts.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "tools/course/course_check.hpp"

namespace marevol {

// "error" or "warning".
std::string severityName(Severity s);
// One problem as the text report writes it, without indent or line end:
// "warning: course 1, record 2, offset 40: message".
std::string problemLine(const CourseProblem& p);
// One course as the text report lists it, without indent or line end:
// "course 1: 3 obstacles, length 1400, offset 0".
std::string courseLine(const CheckedCourse& c);

// What a report is written from: a check's summary, and its courses and
// problems handed out in order, as often as asked (from memory, or from a
// file for a check too large to hold).
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  virtual const CheckSummary& summary() const = 0;
  virtual void eachCourse(const std::function<void(const CheckedCourse&)>& f) const = 0;
  virtual void eachProblem(const std::function<void(const CourseProblem&)>& f) const = 0;
};

// Human-readable report: a header line, one line per course, one per problem,
// and a closing count.
void writeReport(std::ostream& out, const ReportSource& report);
std::string formatReport(const CourseFileReport& report);
// One JSON object per file:
// {"file":..,"courses":[{"course":1,"offset":0,"obstacles":3,"length":1400,
//  "terminated":true},..],"problems":[{"severity":"warning","kind":"trail",
//  "course":1,"record":2,"offset":40,"message":".."},..],"victory":true,
//  "errors":0,"warnings":1,"status":1}
// `more` writes further fields (",\"name\":value...") before its closing brace.
void writeReportJson(std::ostream& out, const ReportSource& report,
                     const std::function<void(std::ostream&)>& more = nullptr);
std::string formatReportJson(const CourseFileReport& report);

}  // namespace marevol
