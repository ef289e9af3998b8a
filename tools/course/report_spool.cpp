/*
 * Streams a check's courses and problems into two binary files and reads them back for the report.
 * check() opens both files, lets checkCourseFile call course() and problem() for each find, stores
 * the summary and closes the files; only then is the spool ready to be read. Problems passed to
 * problemFirst() stay in memory and are handed out before those in the file. The read functions
 * must take the fields in exactly the order and types in which they were written, as the records
 * carry no tags.
 */
#include "tools/course/report_spool.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "os/file_replace.hpp"
#include "os/stop_signals.hpp"

namespace marevol {

namespace {

// Records are written in this process's own layout: the spool is read back
// by the process that wrote it.
void put(std::FILE* f, const std::filesystem::path& path, const void* data, std::size_t n) {
  if (std::string r = writeBytes(f, data, n); !r.empty())
    throw std::runtime_error("cannot write the temporary file " + path.string() + ": " + r);
}
// Copies the object's raw bytes, so T must be a plain value such as a number, bool or enum. A
// std::string would store its pointer rather than its characters, which is why putText exists.
template <typename T>
void putValue(std::FILE* f, const std::filesystem::path& path, const T& v) {
  put(f, path, &v, sizeof v);
}
// The length goes first, as 8 bytes, so the text may hold any byte and needs no end mark: "trail"
// takes 8 + 5 = 13 bytes.
void putText(std::FILE* f, const std::filesystem::path& path, const std::string& s) {
  putValue(f, path, static_cast<std::uint64_t>(s.size()));
  put(f, path, s.data(), s.size());
}

// False when fewer bytes than a whole value are left, which is how the reading loops notice the
// end of the file.
template <typename T>
bool getValue(std::FILE* f, T& v) {
  return std::fread(&v, sizeof v, 1, f) == 1;
}
bool getText(std::FILE* f, std::string& s) {
  std::uint64_t n = 0;
  if (!getValue(f, n)) return false;
  s.resize(static_cast<std::size_t>(n));
  return n == 0 || std::fread(s.data(), 1, s.size(), f) == s.size();
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
  std::FILE* f = std::fopen(path.string().c_str(), mode);
  if (f == nullptr)
    throw std::runtime_error("cannot open the temporary file " + path.string() + ": " + std::strerror(errno));
  return f;
}

// Flushing first brings out errors of data still in the buffer, such as a full disk. The pointer
// is taken by reference and cleared before the throw, so the destructor does not close the same
// file twice.
void closeWritten(std::FILE*& f, const std::filesystem::path& path) {
  if (f == nullptr) return;
  const bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
  const int err = errno;
  const bool closeFailed = std::fclose(f) != 0;
  f = nullptr;
  if (failed || closeFailed)
    throw std::runtime_error("cannot write the temporary file " + path.string() + ": " + std::strerror(err));
}

}  // namespace

ReportSpool::ReportSpool(const std::filesystem::path& folder, const std::string& stem, bool withCourses)
    : coursesPath_(folder / (stem + ".courses")),
      problemsPath_(folder / (stem + ".problems")),
      withCourses_(withCourses) {}

// Files are still open here only when check() was left by an exception. They are closed but not
// deleted.
ReportSpool::~ReportSpool() {
  if (courses_ != nullptr) std::fclose(courses_);
  if (problems_ != nullptr) std::fclose(problems_);
}

void ReportSpool::check(const std::string& path) {
  // Both files are created even when withCourses_ is false, so eachCourse() then finds an empty
  // file instead of failing to open one.
  courses_ = openFile(coursesPath_, "wb");
  problems_ = openFile(problemsPath_, "wb");
  summary_ = checkCourseFile(path, *this);
  finishWriting();
}

void ReportSpool::finishWriting() {
  // If this throws, the problems file stays open and the destructor closes it.
  closeWritten(courses_, coursesPath_);
  closeWritten(problems_, problemsPath_);
}

void ReportSpool::course(const CheckedCourse& c) {
  // Tested before withCourses_, so a stop signal also ends a check whose courses are not kept. The
  // exception leaves through checkCourseFile and check().
  if (stopRequested()) throw CheckStopped{};
  if (!withCourses_) return;
  putValue(courses_, coursesPath_, c.number);
  putValue(courses_, coursesPath_, c.offset);
  putValue(courses_, coursesPath_, static_cast<std::uint64_t>(c.obstacles.size()));
  putValue(courses_, coursesPath_, c.length);
  putValue(courses_, coursesPath_, c.terminated);
}

void ReportSpool::problem(const CourseProblem& p) {
  if (stopRequested()) throw CheckStopped{};
  putValue(problems_, problemsPath_, p.severity);
  putText(problems_, problemsPath_, p.kind);
  putValue(problems_, problemsPath_, p.course);
  putValue(problems_, problemsPath_, p.record);
  putValue(problems_, problemsPath_, p.offset);
  putValue(problems_, problemsPath_, p.line);
  putValue(problems_, problemsPath_, p.column);
  putText(problems_, problemsPath_, p.message);
}

void ReportSpool::eachCourse(const std::function<void(const CheckedCourse&)>& f) const {
  std::FILE* in = openFile(coursesPath_, "rb");
  CheckedCourse c;
  std::uint64_t obstacles = 0;
  // The order mirrors course(): number, offset, obstacle count, length, terminated. A new field
  // has to be added at the same place in both.
  while (getValue(in, c.number) && getValue(in, c.offset) && getValue(in, obstacles) && getValue(in, c.length) &&
         getValue(in, c.terminated)) {
    // Only the count of the obstacles is kept: the report says no more.
    c.obstacles.assign(static_cast<std::size_t>(obstacles), CheckedObstacle{});
    f(c);
  }
  std::fclose(in);
}

void ReportSpool::eachProblem(const std::function<void(const CourseProblem&)>& f) const {
  // A fresh Reader starts again at the first problem, which is what lets a report be read as often
  // as asked.
  Reader reader(*this);
  for (CourseProblem p; reader.next(p);) f(p);
}

ReportSpool::Reader::Reader(const ReportSpool& spool) : spool_(spool), file_(openFile(spool.problemsPath_, "rb")) {}

ReportSpool::Reader::~Reader() { std::fclose(file_); }

bool ReportSpool::Reader::next(CourseProblem& p) {
  // The problems in memory come first; front_ counts those already handed out, and the file is not
  // touched until they are used up.
  if (front_ < spool_.front_.size()) {
    p = spool_.front_[front_++];
    return true;
  }
  // At the end of the file the first read fails and && skips the rest. After a false result p may
  // be partly overwritten and must not be used.
  return getValue(file_, p.severity) && getText(file_, p.kind) && getValue(file_, p.course) &&
         getValue(file_, p.record) && getValue(file_, p.offset) && getValue(file_, p.line) &&
         getValue(file_, p.column) && getText(file_, p.message);
}

}  // namespace marevol
