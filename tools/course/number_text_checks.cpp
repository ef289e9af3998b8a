// The checks of each number's text as the file holds it: tabs that join
// digits, empty numbers, text the reader ignores, and LF-only line ends.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "state/number_reader.hpp"
#include "tools/course/checker.hpp"
#include "tools/course/course_text.hpp"

namespace marevol::checker {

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
        bareLf_ = true;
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

std::uint64_t Checker::lineOf(LineCursor& c, std::uint64_t offset) {
  if (offset < c.offset) c = LineCursor{};
  for (;;) {
    const std::uint64_t lf = bytes_.find('\n', c.offset);
    if (lf >= offset || lf >= bytes_.size()) break;
    ++c.line;
    c.lineStart = c.offset = lf + 1;
  }
  c.offset = std::max(c.offset, std::min<std::uint64_t>(offset, bytes_.size()));
  return c.line;
}

void Checker::placeInLines(CourseProblem& p) {
  p.line = lineOf(placed_, p.offset);
  p.column = p.offset - placed_.lineStart + 1;
}

void Checker::noteLineValue(const RecordSpan& rec, std::uint64_t start, float value) {
  const std::uint64_t line = lineOf(valueCursor_, start);
  if (line != lineValues_.line) {
    finishLineValues();
    lineValues_ = LineValues{line, start, rec.course, rec.record, 0, 0, value};
  }
  ++lineValues_.count;
  const unsigned char first = bytes_.at(start);
  if (!isSeparatorByte(first)) ++lineValues_.written;
}

void Checker::finishLineValues() {
  const LineValues v = lineValues_;
  lineValues_.count = 0;
  // A line of empty numbers only is an empty line (its own warning); after
  // an LF-only line end the lines no longer hold what the game reads.
  if (v.count == 0 || v.written == 0 || bareLf_) return;
  if ((v.count == 5 && v.first != -1) || (v.count == 1 && v.first == -1)) return;
  warn(kLines, "line-values", v.course, v.record, v.start,
       "line " + std::to_string(v.line) + " holds " +
           (v.first == -1 && v.count > 1
                ? "the -1 that ends a course and " + plural(v.count - 1, "value", "values") + " more"
                : plural(v.count, "value", "values")) +
           ": a line holds an obstacle's five (x1, y1, x2, y2, colour) or the -1 that ends a course; the game "
           "reads five values a record whatever the lines, so the values after this line fall into other places "
           "than the lines show");
}

}  // namespace marevol::checker
