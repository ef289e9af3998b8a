// A check's courses and problems kept in files instead of memory, so that a
// report of any length is written with the memory of one course: the check
// hands them over as it goes, the report reads them back in order, as often
// as it needs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/course/course_check.hpp"
#include "tools/course/report_format.hpp"

namespace marevol {

// Thrown by a spool when a stop signal arrived (while a StopSignals object
// lives): the check ends there and its temporary files are removed on the way
// out.
struct CheckStopped {};

class ReportSpool : public CheckSink, public ReportSource {
 public:
  // Keeps its files in `folder` (a private temporary folder) under names
  // starting with `stem`; `withCourses` false keeps only the problems.
  ReportSpool(const std::filesystem::path& folder, const std::string& stem, bool withCourses);
  ~ReportSpool() override;
  ReportSpool(const ReportSpool&) = delete;
  ReportSpool& operator=(const ReportSpool&) = delete;

  // Checks the file at `path` into the spool. Throws std::runtime_error when
  // a spool file cannot be written.
  void check(const std::string& path);

  void course(const CheckedCourse& c) override;
  void problem(const CourseProblem& p) override;
  void problemFirst(const CourseProblem& p) override { front_.push_back(p); }

  const CheckSummary& summary() const override { return summary_; }
  void eachCourse(const std::function<void(const CheckedCourse&)>& f) const override;
  void eachProblem(const std::function<void(const CourseProblem&)>& f) const override;

  // Reads the problems back one at a time, each reader on its own.
  class Reader {
   public:
    explicit Reader(const ReportSpool& spool);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool next(CourseProblem& p);

   private:
    const ReportSpool& spool_;
    std::FILE* file_ = nullptr;
    std::size_t front_ = 0;
  };

 private:
  void finishWriting();

  std::filesystem::path coursesPath_, problemsPath_;
  std::FILE* courses_ = nullptr;
  std::FILE* problems_ = nullptr;
  bool withCourses_;
  std::vector<CourseProblem> front_;  // problems that go before the spooled ones
  CheckSummary summary_;
};

}  // namespace marevol
