// Shared machinery of the benchmarks: courses (read from the default course
// file or made up), a game brought to its first race frame, snapshots that put
// the game back to that point, an autopilot that keeps the boat clear of the
// obstacles, and the geometric count of the pixels a frame paints.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/game.hpp"
#include "platform/headless/headless_backend.hpp"

namespace marevol::bench {

// Heap allocations made by the process so far (counted by the benchmark's own
// operator new).
std::uint64_t allocationCount();

// --- courses ---

struct Obstacle {
  float x1, y1, x2, y2, colour;
};
using Course = std::vector<Obstacle>;

// The course file the benchmarks take their default courses from:
// $MAREVOL_BENCH_COURSES, else data/marevol.dat of the source tree.
std::string defaultCourseFilePath();
// Every course of a course file, read with the game's own reader and by the
// game's record rules. Reading stops at the first fatal error of the reader.
std::vector<Course> readCourses(const std::string& path);
// Pixels of the course's boxes that lie on the screen's rows (x clipped at 110).
std::int64_t courseArea(const Course& course);
// The course with the most obstacles, of those the one with the largest area.
// Empty when the file holds no course with an obstacle.
std::optional<std::size_t> heaviestCourse(const std::vector<Course>& courses);
// 30 large obstacles: 15 boxes along the top and 15 along the bottom of the
// water, overlapping, with a free lane through the middle for the boat.
Course syntheticCourse30();
// 29 obstacles of 30..90 pixels, alternately on the upper and the lower half
// of the water: a stand-in for a designed course while the default course
// file holds none that can be raced.
Course standInCourse();
// Course file text of one course: records of five numbers, CR LF line ends;
// with `terminator` the course ends with -1, else at the end of the file.
std::string courseText(const Course& course, bool terminator);

// A course the frame benchmarks run on, with its course file text (the course
// alone, as the last course of the file, so that it may hold 30 obstacles).
struct CourseCase {
  std::string name;   // heaviest, synthetic30, sparse
  std::string label;  // where it comes from
  Course course;
  std::string fileText;
};
// "heaviest": the course of the default course file with the most obstacles
// (then the largest area), chosen when first asked for; the stand-in when the
// file has no course long enough to race (its right end under x 600).
// "synthetic30": syntheticCourse30. "sparse": one 10 x 10 obstacle.
const CourseCase& courseCase(const std::string& name);

// A fresh temporary directory, removed with its contents at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// --- a game in race state ---

// The headless backend with keys handed over by a function at each frame's key
// poll (instead of from a script), so that a driver can decide them from the
// game state or replay them by frame index.
class BenchBackend : public HeadlessBackend {
 public:
  using KeySource = std::function<void(std::vector<KeyDown>& keys)>;
  BenchBackend();
  void beginFrame(std::uint64_t frame) override;
  void deliverKeys(KeySink& sink) override;
  void setKeySource(KeySource source) { source_ = std::move(source); }
  // The keys handed over in the current frame.
  const std::vector<KeyDown>& frameKeys() const { return keys_; }

 private:
  KeySource source_;
  std::vector<KeyDown> keys_;
  bool delivered_ = true;
};

// Everything a race frame reads or writes, so that a game can be put back.
struct Snapshot {
  RaceState st;
  Screen screen;
  Keyboard keyboard;
  RandomGenerator random;
  HeadlessBackend backend;
  FrameRecord frame;
};

// A game started headless on one course file (title wait ended by a key) and
// brought to its first race frame.
class Session {
 public:
  explicit Session(const std::string& courseFileText);
  Game& game() { return *game_; }
  Service& svc() { return *svc_; }
  BenchBackend& backend() { return *backend_; }
  Snapshot snapshot() const;
  void restore(const Snapshot& s);
  // One frame as the frame loop runs it (begin, steps, present, trace).
  FrameEnd frame();
  bool racing() const { return racing_; }

 private:
  ScratchDir dir_;
  std::unique_ptr<BenchBackend> backend_;
  std::unique_ptr<Service> svc_;
  std::unique_ptr<Game> game_;
  bool racing_ = false;
};

// --- autopilot ---

// Keys for every race frame of a run, in order (index 0 is frame 1).
struct PilotPlan {
  std::vector<std::vector<KeyDown>> keys;
  int crashes = 0;          // crashes the autopilot could not avoid
  std::uint64_t simulated = 0;  // frames simulated while searching
  bool gameEnded = false;   // the game ended (game over or victory) before the last frame
};

// Steers the boat through the course for `frames` race frames without crashing
// and without finishing: it sails along the course and turns back before the
// finish, moving the boat only straight across (with the wind) or straight up
// and down (with the wind, or the motor while fuel lasts), always with the sail
// fully set, which gives no drift; it waits with the bow up or down. A depth-first search over 8-frame segments,
// simulated on the real game, finds the moves that stay clear.
PilotPlan pilot(const std::string& courseFileText, std::uint64_t frames);
// The plan as an input script ("wait Shift" for the title, then frame lines).
std::string planScript(const PilotPlan& plan);

// --- pixels painted by a frame ---

struct PaintCount {
  std::int64_t course = 0, finish = 0, panel = 0, text = 0, wind = 0, boat = 0;
  std::int64_t total() const { return course + finish + panel + text + wind + boat; }
};

// Pixel writes of one frame, from the geometry of what it draws: `before` is
// the state when the frame began, `after` the state when it ended.
PaintCount framePaint(const RaceState& before, const RaceState& after, const FrameRecord& record);
// Pixel writes of drawCourse for a state.
std::int64_t coursePaint(const RaceState& st);

// Time per frame of writing the same numbers of pixels with plain memset rows
// of 640 bytes into a buffer of the screen's size, in nanoseconds (averaged
// over the sequence, repeated for at least `seconds`).
double memsetBoundNs(const std::vector<std::int64_t>& pixelsPerFrame, double seconds);

}  // namespace marevol::bench
