// A course file's check report as text for people and as JSON for scripts.
#pragma once

#include <string>

#include "tools/course/course_check.hpp"

namespace marevol {

// "error" or "warning".
std::string severityName(Severity s);
// One problem as the text report writes it, without indent or line end:
// "warning: course 1, record 2, offset 40: message".
std::string problemLine(const CourseProblem& p);

// Human-readable report: a header line, one line per course, one per problem,
// and a closing count.
std::string formatReport(const CourseFileReport& report);
// One JSON object per file:
// {"file":..,"courses":[{"course":1,"offset":0,"obstacles":3,"length":1400,
//  "terminated":true},..],"problems":[{"severity":"warning","kind":"trail",
//  "course":1,"record":2,"offset":40,"message":".."},..],"victory":true,
//  "errors":0,"warnings":1,"status":1}
std::string formatReportJson(const CourseFileReport& report);

}  // namespace marevol
