#include "tools/course/mends.hpp"

#include <algorithm>

#include "flow/race_state.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/line_ends.hpp"

namespace marevol {

namespace {

constexpr char kCtrlZ = 26;

bool hasProblem(const CourseFileReport& r, const char* kind) {
  return std::any_of(r.problems.begin(), r.problems.end(), [&](const CourseProblem& p) { return p.kind == kind; });
}

bool isSeparator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t' || c == 0; }

// The end of what the game reads: the first Ctrl-Z or the end of the bytes.
std::size_t readableEnd(std::string_view bytes) {
  const std::size_t z = bytes.find(kCtrlZ);
  return z == std::string_view::npos ? bytes.size() : z;
}

// The end of the last number's text (the first separator after it).
std::size_t lastTextEnd(std::string_view bytes, std::size_t end) {
  while (end > 0 && isSeparator(bytes[end - 1])) --end;
  return end;
}

}  // namespace

std::optional<MendStep> mendStep(const std::string& kind, std::string_view bytes, const CourseFileReport& report) {
  const std::size_t end = readableEnd(bytes);
  if (kind == "lf-line-end") {
    if (!hasProblem(report, "lf-line-end")) return std::nullopt;
    LineEndFix fix = withCrLfLineEnds(bytes);
    return MendStep{kind, std::move(fix.bytes),
                    "rewrote " + plural(fix.changed, "LF-only line end", "LF-only line ends") + " as CR LF"};
  }
  if (kind == "blank-at-end") {
    // Only when the reading fails at the end of the file.
    if (!hasProblem(report, "blank-at-end") && !hasProblem(report, "input-past-end")) return std::nullopt;
    const std::size_t text = lastTextEnd(bytes, end);
    if (text == 0) return std::nullopt;
    const std::string_view tail = bytes.substr(text, end - text);
    if (tail.empty() || tail == "\r\n" || tail == "\r") return std::nullopt;
    std::string out(bytes.substr(0, text));
    out += "\r\n";
    out.append(bytes.substr(end));
    return MendStep{kind, std::move(out),
                    "replaced the " + plural(tail.size(), "byte", "bytes") +
                        " of blanks and line ends after the last number (offset " + std::to_string(text) +
                        ") by one line end"};
  }
  if (kind == "no-terminator") {
    if (report.errorCount() > 0 || report.courses.empty()) return std::nullopt;
    const CheckedCourse& last = report.courses.back();
    // A last course of 30 obstacles has no slot left for a -1.
    if (last.terminated || last.obstacles.size() >= static_cast<std::size_t>(kArraySize)) return std::nullopt;
    const std::size_t text = lastTextEnd(bytes, end);
    std::string out(bytes.substr(0, text));
    out += "\r\n-1\r\n";
    out.append(bytes.substr(end));
    return MendStep{kind, std::move(out), "ended course " + std::to_string(last.number) + " with -1"};
  }
  return std::nullopt;
}

}  // namespace marevol
