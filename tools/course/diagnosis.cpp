#include "tools/course/diagnosis.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/trace.hpp"
#include "support/temp_dir.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/report_format.hpp"

namespace marevol {

namespace {

// Larger files are reported without their causes: each mend is checked on a
// copy of the whole file.
constexpr std::uintmax_t kMaxDiagnosedBytes = 16u << 20;

// A problem is the same in two readings when all but its offset agree (the
// offsets move as bytes are added).
bool sameProblem(const CourseProblem& a, const CourseProblem& b) {
  return a.kind == b.kind && a.severity == b.severity && a.course == b.course && a.record == b.record &&
         a.message == b.message;
}

bool present(const CourseFileReport& r, const CourseProblem& p) {
  return std::any_of(r.problems.begin(), r.problems.end(), [&](const CourseProblem& q) { return sameProblem(p, q); });
}

// The cause's own statement, from the problems of its kind in the reading it
// was found in.
std::string causeMessage(const std::string& kind, const CourseFileReport& r, std::string_view bytes,
                         std::uint64_t& offset) {
  const auto first = std::find_if(r.problems.begin(), r.problems.end(), [&](const CourseProblem& p) {
    return p.kind == kind || (kind == "blank-at-end" && p.kind == "input-past-end");
  });
  offset = first != r.problems.end() ? first->offset : 0;
  if (kind == "lf-line-end") {
    std::size_t lone = 0, all = 0;
    for (std::size_t p = 0; p < bytes.size() && bytes[p] != 26; ++p) {
      if (bytes[p] != '\n') continue;
      ++all;
      if (p == 0 || bytes[p - 1] != '\r') ++lone;
    }
    return "the line ends are LF only (" + std::to_string(lone) + " of " + plural(all, "line end", "line ends") +
           "): the game takes only CR LF as a line end and joins the numbers on both sides of an LF into one "
           "(\"30\" LF \"40\" reads as 3040), so everything after the first one is read wrongly";
  }
  if (kind == "blank-at-end")
    return "the file does not end directly after its last number and line end: the next load reads the blanks "
           "or empty lines there as a number 0 and stops with \"Input past end of file\" instead of \"SIEG\"";
  return "the last course is not ended by -1: the end of the file ends it, so a course added after it would "
         "become part of it";
}

}  // namespace

Diagnosis diagnoseCourseFile(const std::string& path) {
  Diagnosis d;
  d.report = checkCourseFile(path);
  d.mended = d.report;
  std::string bytes;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size <= kMaxDiagnosedBytes && std::filesystem::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      d.readable = !in.bad();
    }
  }
  d.mendedBytes = bytes;
  const bool opened = std::none_of(d.report.problems.begin(), d.report.problems.end(),
                                   [](const CourseProblem& p) { return p.kind == "open"; });
  std::vector<bool> explained(d.report.problems.size(), false);
  if (d.readable && opened) {
    support::TempDir dir("marevol-course");
    CourseFileReport current = d.report;
    for (const std::string& kind : kMendKinds) {
      const std::optional<MendStep> step = mendStep(kind, d.mendedBytes, current);
      if (!step) continue;
      const std::filesystem::path file = dir.write("mended-" + kind + ".dat", step->bytes);
      const CourseFileReport next = checkCourseFile(file.string());
      RootCause cause;
      cause.kind = kind;
      cause.message = causeMessage(kind, current, d.mendedBytes, cause.offset);
      cause.mend = step->description;
      for (std::size_t n = 0; n < d.report.problems.size(); ++n) {
        const CourseProblem& p = d.report.problems[n];
        if (explained[n] || !present(current, p) || present(next, p)) continue;
        explained[n] = true;
        cause.follows.push_back(n);
      }
      // A cause is said first only when the mend takes something away.
      if (!cause.follows.empty()) d.causes.push_back(std::move(cause));
      d.mendedBytes = step->bytes;
      d.mends.push_back(step->description);
      current = next;
    }
    d.mended = current;
    d.mended.file = path;
  }
  for (std::size_t n = 0; n < d.report.problems.size(); ++n)
    if (!explained[n]) d.others.push_back(n);
  return d;
}

std::string formatDiagnosis(const Diagnosis& d) {
  const bool explainsSome =
      std::any_of(d.causes.begin(), d.causes.end(), [](const RootCause& c) { return c.follows.size() > 1; });
  if (!explainsSome) return formatReport(d.report);
  const CourseFileReport& r = d.report;
  std::ostringstream out;
  out << r.file << ": " << plural(r.courses.size(), "course", "courses") << " as the game reads it\n";
  for (const CheckedCourse& c : r.courses)
    out << "  course " << c.number << ": " << plural(c.obstacles.size(), "obstacle", "obstacles") << ", length "
        << numberText(c.length) << ", offset " << c.offset << (c.terminated ? "" : ", no -1") << "\n";
  std::size_t followed = 0;
  for (const RootCause& cause : d.causes) {
    out << "  cause: offset " << cause.offset << ": " << cause.message << "; marevol-course fix mends it ("
        << cause.mend << ")\n";
    for (std::size_t n : cause.follows) {
      const CourseProblem& p = r.problems[n];
      if (p.kind == cause.kind) continue;  // the cause itself, said above
      out << "    follows from it: " << problemLine(p) << "\n";
    }
    followed += cause.follows.size();
  }
  for (std::size_t n : d.others) {
    const CourseProblem& p = r.problems[n];
    out << "  " << problemLine(p) << "\n";
  }
  out << "  mended, the file reads as " << plural(d.mended.courses.size(), "course", "courses");
  if (d.mended.problems.empty()) {
    out << ", with no problems";
  } else {
    out << ", with " << plural(d.mended.errorCount(), "error", "errors") << " and "
        << plural(d.mended.warningCount(), "warning", "warnings") << ":";
  }
  out << "\n";
  for (const CourseProblem& p : d.mended.problems)
    out << "    " << problemLine(p) << "\n";
  out << r.file << ": " << plural(r.errorCount(), "error", "errors") << ", "
      << plural(r.warningCount(), "warning", "warnings") << ", " << followed << " of them from "
      << plural(d.causes.size(), "cause", "causes") << "\n";
  return out.str();
}

std::string formatDiagnosisJson(const Diagnosis& d) {
  // A file without a cause keeps the plain check object.
  if (d.causes.empty()) return formatReportJson(d.report);
  std::string causes = "[";
  for (const RootCause& c : d.causes) {
    if (causes.size() > 1) causes += ',';
    std::string follows = "[";
    for (std::size_t n : c.follows) {
      if (follows.size() > 1) follows += ',';
      follows += std::to_string(n);
    }
    follows += "]";
    causes += JsonLine()
                  .field("kind", c.kind)
                  .fieldInt("offset", static_cast<std::int64_t>(c.offset))
                  .field("message", c.message)
                  .field("mend", c.mend)
                  .fieldRaw("problems", follows)
                  .finish();
  }
  causes += "]";
  const std::string mended = JsonLine()
                                 .fieldInt("courses", static_cast<std::int64_t>(d.mended.courses.size()))
                                 .fieldInt("errors", static_cast<std::int64_t>(d.mended.errorCount()))
                                 .fieldInt("warnings", static_cast<std::int64_t>(d.mended.warningCount()))
                                 .fieldInt("status", d.mended.exitStatus())
                                 .finish();
  std::string json = formatReportJson(d.report);
  json.pop_back();  // the closing brace: the two fields go inside the file's object
  return json + ",\"causes\":" + causes + ",\"mended\":" + mended + "}";
}

}  // namespace marevol
