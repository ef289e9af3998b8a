/*
 * Keeps one best run per course as a copy of its recording with a summary line near the top.
 * keep() reads the old best, compares, and hands the new text to replaceFile; list() and best() go
 * through read(), which looks for the summary line and parses it. bestRunLine and parseBestRunLine
 * must agree on every character, because a file whose line does not parse is renamed aside. So
 * even the const lookups can change the folder. Trouble with old files comes back in notes, a
 * failed write in Kept::error.
 */
#include "program/records_store.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "os/file_replace.hpp"
#include "os/os_file.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBestRun = "# best run: ";
constexpr std::string_view kRecordingHeaderStart = "# recorded session";
constexpr std::string_view kCourseFileLine = "# course file: ";
// The best-run line is among a record file's first lines; nothing further is read.
constexpr int kHeaderLines = 4;
// fgets stores at most 4095 bytes here; a longer line comes back in pieces, and each piece uses up
// one of the kHeaderLines reads.
constexpr std::size_t kMaxHeaderLine = 4096;

// A mismatch leaves `text` untouched and a match shortens it, so a chain of calls walks along a
// line from left to right.
bool takePrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A decimal number without a sign or leading zeros.
template <class T>
bool takeNumber(std::string_view& text, T& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // "0" passes but "07" does not: each number has one spelling, so courseOfName accepts just the
  // names that pathOf builds.
  if (text[0] == '0' && text.size() > 1 && text[1] >= '0' && text[1] <= '9') return false;
  // A number too large for T fails here as well, with `text` left as it was.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{}) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool isDate(std::string_view d) {
  // YYYY-MM-DDTHH:MM:SSZ
  static constexpr std::string_view kShape = "0000-00-00T00:00:00Z";
  if (d.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < d.size(); ++i) {
    const bool digit = d[i] >= '0' && d[i] <= '9';
    // A '0' in the shape stands for any digit, other characters for themselves. Only the form is
    // checked, so a month 99 passes.
    if (kShape[i] == '0' ? !digit : d[i] != kShape[i]) return false;
  }
  return true;
}

// "course-K.script" gives K; 0 for any other name.
int courseOfName(const std::string& name) {
  std::string_view n = name;
  int course = 0;
  // The rest must be exactly ".script", which keeps files set aside, such as
  // course-3.script.damaged, out of the list.
  if (!takePrefix(n, "course-") || !takeNumber(n, course) || n != ".script" || course < 1) return 0;
  return course;
}

// The line keeps its '\n', so the pieces joined again give the text byte for byte. At the end of
// the text it returns "" and `at` stays there.
std::string lineAt(std::string_view text, std::size_t& at) {
  const std::size_t end = text.find('\n', at);
  const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
  std::string line(text.substr(at, stop - at));
  at = stop;
  return line;
}

}  // namespace

std::string bestRunLine(const CourseRun& run, const std::string& date) {
  return std::string(kBestRun) + "course " + std::to_string(run.course) + ", " + std::to_string(run.frames()) +
         " frames (" + std::to_string(run.firstFrame) + ".." + std::to_string(run.finishFrame) + "), " +
         std::to_string(run.livesLost) + " lives lost, " + date;
}

std::optional<BestRun> parseBestRunLine(std::string_view line) {
  // The caller has removed the LF; this lets a file with CR LF line ends parse too.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  BestRun best;
  CourseRun& r = best.run;
  std::uint64_t frames = 0;
  if (!takePrefix(line, kBestRun) || !takePrefix(line, "course ") || !takeNumber(line, r.course) ||
      !takePrefix(line, ", ") || !takeNumber(line, frames) || !takePrefix(line, " frames (") ||
      !takeNumber(line, r.firstFrame) || !takePrefix(line, "..") || !takeNumber(line, r.finishFrame) ||
      !takePrefix(line, "), ") || !takeNumber(line, r.livesLost) || !takePrefix(line, " lives lost, ") || !isDate(line))
    return std::nullopt;
  // The frame count must agree with the two frame numbers: 50..169 needs 120 (169 - 50 + 1). The
  // order is tested first because frames() is unsigned and would wrap.
  if (r.course < 1 || r.firstFrame < 1 || r.finishFrame < r.firstFrame || r.frames() != frames) return std::nullopt;
  best.date = std::string(line);
  return best;
}

std::string recordFileText(std::string_view recording, const CourseRun& run, const std::string& date) {
  std::string out;
  out.reserve(recording.size() + 128);
  std::size_t at = 0;
  // The recording's first line and its course file line stay first.
  for (const std::string_view lead : {kRecordingHeaderStart, kCourseFileLine}) {
    std::size_t next = at;
    const std::string line = lineAt(recording, next);
    // `at` has not moved yet, so a line that does not match is left for the copy loop below.
    if (line.compare(0, lead.size(), lead) != 0) break;
    out += line;
    at = next;
  }
  // A recording that ends within its lead lines may lack the last line end; the best-run line
  // would then be glued to that line.
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += bestRunLine(run, date) + "\n";
  while (at < recording.size()) {
    const std::string line = lineAt(recording, at);
    // Old best-run lines are dropped wherever they stand in the rest, so read() cannot meet an
    // outdated one.
    if (line.compare(0, kBestRun.size(), kBestRun) != 0) out += line;
  }
  return out;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  // The program reads the time on one thread only.
  const std::tm* parts = std::gmtime(&now);
  // Stays as the result when gmtime fails; it has the form isDate asks for, so the record can
  // still be read back.
  char text[32] = "1970-01-01T00:00:00Z";
  if (parts != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", parts);
  return text;
}

std::string RecordsStore::defaultFolder() {
  const std::string data = os::dataFolder();
  if (data.empty()) return "";
  return (fs::path(data) / "marevol" / "records").string();
}

std::string RecordsStore::pathOf(const std::string& sha256, int course) const {
  return (fs::path(folder_) / sha256 / ("course-" + std::to_string(course) + ".script")).string();
}

std::optional<BestRun> RecordsStore::read(const std::string& path, int course, std::vector<std::string>& notes) const {
  std::string reason;
  std::optional<BestRun> best;
  const os::OpenedFile opened = os::openRegularFile(path);
  if (opened.file == nullptr) {
    // Only a missing file is a normal absence. Other failures to open go on to the renaming below.
    if (opened.error == ENOENT && !opened.notRegular) return std::nullopt;  // none kept
    reason = opened.notRegular ? "not a regular file" : "cannot be read";
  } else {
    char buffer[kMaxHeaderLine];
    for (int n = 0; n < kHeaderLines && !best; ++n) {
      if (std::fgets(buffer, sizeof buffer, opened.file) == nullptr) break;
      std::string_view line(buffer);
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      // Lines ahead of the best-run line, such as the recording's first, just fail to parse and
      // the loop goes on.
      best = parseBestRunLine(line);
    }
    // Closed before the renaming below, which Windows can refuse for an open file.
    std::fclose(opened.file);
    if (!best)
      reason = "it has no line \"" + std::string(kBestRun) + "...\"";
    else if (best->run.course != course)
      reason = "it holds course " + std::to_string(best->run.course);
  }
  // No reason means that `best` holds a value, so it may be dereferenced.
  if (reason.empty()) {
    best->path = path;
    return best;
  }
  // Set aside under a free name, so that a new best can take its place and
  // nothing of it is lost.
  std::string aside = path + ".damaged";
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as a name in use. The
  // names tried are .damaged, .damaged-2, .damaged-3 and so on.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = path + ".damaged-" + std::to_string(n);
  std::string note = "records file " + printableText(path) + " is damaged (" + reason + ")";
  if (os::renameReplacing(path, aside) == 0)
    note += "; set aside as " + printableText(aside);
  else
    note += " and could not be set aside";
  notes.push_back(note);
  return std::nullopt;
}

std::vector<BestRun> RecordsStore::list(const std::string& sha256, std::vector<std::string>& notes) const {
  std::vector<int> courses;
  std::error_code ec;
  // A missing folder sets ec and gives an empty list without a note. The names are gathered before
  // any file is read, because read() can rename files in the folder being walked.
  for (fs::directory_iterator it(fs::path(folder_) / sha256, ec), end; !ec && it != end; it.increment(ec)) {
    if (const int course = courseOfName(it->path().filename().string())) courses.push_back(course);
  }
  // Directory order is unspecified; sorting numbers instead of names puts course 2 before course
  // 10.
  std::sort(courses.begin(), courses.end());
  std::vector<BestRun> runs;
  for (const int course : courses) {
    if (std::optional<BestRun> best = read(pathOf(sha256, course), course, notes)) runs.push_back(*best);
  }
  return runs;
}

std::optional<BestRun> RecordsStore::best(const std::string& sha256, int course,
                                          std::vector<std::string>& notes) const {
  return read(pathOf(sha256, course), course, notes);
}

RecordsStore::Kept RecordsStore::keep(const std::string& sha256, const CourseRun& run, const std::string& date,
                                      std::string_view recording, std::vector<std::string>& notes) const {
  Kept result;
  // A damaged old file counts as none, so the new run is then kept whatever its time.
  result.previous = best(sha256, run.course, notes);
  // A full tie keeps the older run. `kept` is then false and `error` empty, which tells this case
  // from a failed write.
  if (result.previous && !run.beats(result.previous->run)) return result;
  const std::string path = pathOf(sha256, run.course);
  std::error_code ec;
  // A folder that already exists is no error here.
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    result.error =
        "cannot make the folder " + printableText(fs::path(path).parent_path().string()) + ": " + ec.message();
    return result;
  }
  const std::string text = recordFileText(recording, run, date);
  const std::string reason = replaceFile(path, [&](std::FILE* f) { return writeBytes(f, text.data(), text.size()); });
  if (!reason.empty()) {
    result.error = "cannot write " + printableText(path) + ": " + reason;
    return result;
  }
  result.kept = true;
  return result;
}

}  // namespace marevol
