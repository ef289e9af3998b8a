// Root causes first: when one fault of a course file explains the others
// (LF-only line ends make every later number read wrong; blanks after the last
// course, or a last course without -1, make the last load fail), the report
// says that fault first and once and groups under it what follows from it.
//
// Which problems follow from a fault is not guessed: the fault is mended (see
// mends.hpp) and the mended file checked again; a problem that is gone then
// followed from it. Problems of two readings can only be the same when they
// belong to the same course, so the readings are compared course by course.
//
// Every reading is kept in files of a private temporary folder (see
// report_spool.hpp), never whole in memory: a file of any number of courses
// is diagnosed in the memory of a few courses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "tools/course/course_check.hpp"
#include "tools/course/report_spool.hpp"

namespace marevol {

struct RootCause {
  std::string kind;          // a kMendKinds entry
  std::string message;       // the fault, said once
  std::uint64_t offset = 0;  // where it first shows
  std::uint64_t line = 0, column = 0;
  std::string mend;         // what `fix` does about it
  std::size_t follows = 0;  // problems that follow from it, its own included
  std::uint8_t step = 0;    // the mend that takes them away (1-based)
};

class Diagnosis {
 public:
  // Checks the file at `path` and finds its root causes. Throws
  // std::runtime_error when its temporary files cannot be written.
  explicit Diagnosis(const std::string& path);

  const CheckSummary& report() const { return readings_.front()->summary(); }  // as the game reads it
  const CheckSummary& mended() const { return mended_; }                       // with every mend that applies
  const std::vector<RootCause>& causes() const { return causes_; }
  const std::vector<std::string>& mends() const { return mends_; }  // what each mend that applies changed
  // The file with every mend that applies, when one does.
  const std::optional<std::filesystem::path>& mendedFile() const { return mendedFile_; }

  // The text report: the causes first, each with what follows from it, then
  // the other problems and what the file reads as with the mends (the plain
  // check report when no cause explains more than itself).
  void writeText(std::ostream& out) const;
  // The check's JSON object for the file; when it has causes, with
  // "causes":[{"kind":..,"offset":..,"message":..,"mend":..,"problems":[indices
  // into "problems"]},..] and "mended":{"courses":N,"errors":N,"warnings":N,
  // "status":N} added at its end.
  void writeJson(std::ostream& out) const;

 private:
  void mendAll(const std::string& path);
  // For each problem of the file: the mend that takes it away (0: none).
  void explain();
  // The problems of the file in order with that mend.
  template <typename F>
  void eachExplained(F f) const;

  support::TempDir dir_;
  std::vector<std::unique_ptr<ReportSpool>> readings_;  // the file, then after each mend that applies
  std::vector<RootCause> steps_;                        // each mend that applies, in order
  std::vector<RootCause> causes_;                       // the steps that take something away
  std::vector<std::string> mends_;
  CheckSummary mended_;
  std::optional<std::filesystem::path> mendedFile_;
  std::filesystem::path explainedPath_;                // a byte per problem: its step, 0 for none
  std::map<std::size_t, std::uint8_t> explainedLate_;  // for problems compared at the end
};

}  // namespace marevol
