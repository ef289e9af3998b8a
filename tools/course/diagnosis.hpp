// Root causes first: when one fault of a course file explains the others
// (LF-only line ends make every later number read wrong; blanks after the last
// course, or a last course without -1, make the last load fail), the report
// says that fault first and once and groups under it what follows from it.
//
// Which problems follow from a fault is not guessed: the fault is mended (see
// mends.hpp) and the mended file checked again; a problem that is gone then
// followed from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/course/course_check.hpp"
#include "tools/course/mends.hpp"

namespace marevol {

struct RootCause {
  std::string kind;                 // a kMendKinds entry
  std::string message;              // the fault, said once
  std::uint64_t offset = 0;         // where it first shows
  std::string mend;                 // what `fix` does about it
  std::vector<std::size_t> follows;  // indices into report.problems that follow from it
};

struct Diagnosis {
  CourseFileReport report;         // the file as the game reads it
  std::vector<RootCause> causes;   // in the order of the mends
  std::vector<std::size_t> others;  // problems that no cause explains
  std::string mendedBytes;         // the file with every mend that applies
  std::vector<std::string> mends;  // what each mend that applies changed, in order
  CourseFileReport mended;         // and how the game reads that
  bool readable = false;           // the file's bytes could be read
};

// Checks the file at `path` and finds its root causes.
Diagnosis diagnoseCourseFile(const std::string& path);

// The text report: the causes first, each with what follows from it, then the
// other problems and what the file reads as with the mends.
std::string formatDiagnosis(const Diagnosis& d);
// The check's JSON object for the file; when it has causes, with
// "causes":[{"kind":..,"offset":..,"message":..,"mend":..,"problems":[indices
// into "problems"]},..] and "mended":{"courses":N,"errors":N,"warnings":N,
// "status":N} added at its end.
std::string formatDiagnosisJson(const Diagnosis& d);

}  // namespace marevol
