// The best times: for each course file (known by the SHA-256 of its bytes) and
// each course in it, the best run, with its date and the recording that
// proves it. One file a course:
//
//   FOLDER/<sha256 of the course file>/course-<K>.script
//
// Each file is the recording itself (it replays and verifies as it is), with
// one comment line that says what it holds:
//
//   # best run: course K, F frames (A..B), L lives lost, YYYY-MM-DDTHH:MM:SSZ
//
// where A and B are the session's frame numbers of the course's first and
// last frame. The line goes after the recording's first line and its course
// file line. Files are replaced whole and atomically; a file that cannot be
// read as a record is named in a note and set aside (renamed to
// course-K.script.damaged, or .damaged-2, ...), never fatal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/run_log.hpp"

namespace marevol {

struct BestRun {
  CourseRun run;
  std::string date;  // UTC, YYYY-MM-DDTHH:MM:SSZ
  std::string path;  // the file that holds it
};

// The line that names a best run in its file, and its reading (nullopt for
// any other line).
std::string bestRunLine(const CourseRun& run, const std::string& date);
std::optional<BestRun> parseBestRunLine(std::string_view line);

// The recording with its best-run line put in (after the recording's first
// line and its course file line; a best-run line already there is dropped).
std::string recordFileText(std::string_view recording, const CourseRun& run, const std::string& date);

// The time now, UTC, as YYYY-MM-DDTHH:MM:SSZ.
std::string utcNow();

class RecordsStore {
 public:
  // `folder` holds one folder per course file.
  explicit RecordsStore(std::string folder) : folder_(std::move(folder)) {}
  // $XDG_DATA_HOME/marevol/records (~/.local/share/...), on Windows
  // %APPDATA%\marevol\records; "" when the system names no such folder.
  static std::string defaultFolder();

  const std::string& folder() const { return folder_; }
  // The file of course `course` of the course file `sha256`.
  std::string pathOf(const std::string& sha256, int course) const;

  // The best runs kept for the course file, by course number. A damaged file
  // is set aside, and a note (a whole sentence) added for it.
  std::vector<BestRun> list(const std::string& sha256, std::vector<std::string>& notes) const;
  std::optional<BestRun> best(const std::string& sha256, int course, std::vector<std::string>& notes) const;

  struct Kept {
    bool kept = false;                // the run is the best now
    std::optional<BestRun> previous;  // the best before, when there was one
    std::string error;                // why it could not be written ("" when it was, or was not better)
  };
  // Keeps `run` with its recording when it beats the kept best (or none is
  // kept).
  Kept keep(const std::string& sha256, const CourseRun& run, const std::string& date, std::string_view recording,
            std::vector<std::string>& notes) const;

 private:
  std::optional<BestRun> read(const std::string& path, int course, std::vector<std::string>& notes) const;

  std::string folder_;
};

}  // namespace marevol
