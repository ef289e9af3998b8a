// A headless backend that plays the game by search: at the start of every
// attempt at a course it searches a winning line from the game's own state and
// the wind forecast of its clock, then presses that line's keys frame by frame.
// Whenever the game's state differs from the plan (a crash, a new course), it
// searches again from there. It keeps every key it pressed and every clock
// reading the game took, so that the run can be written as a replay.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.hpp"
#include "state/game.hpp"
#include "support/quiet_headless.hpp"
#include "tools/search/beam_search.hpp"
#include "tools/search/course_model.hpp"

namespace marevol {

struct PlayerOptions {
  HeadlessOptions headless = support::quietHeadless();   // no echo; the clock's start
  std::vector<std::size_t> beams = {3000, 8000, 20000};  // tried in turn until one finds a line
  SearchLimits limits;                                   // beam is taken from `beams`
  // Stop (Esc in the first frame of the next course) once this course is won;
  // 0: play to the end.
  int onlyCourse = 0;
  std::function<void(const std::string&)> log;  // one line per search
  // Shared by the players of one course's wind histories (none: every search
  // from scratch); the plans are the same either way.
  SearchMemo* memo = nullptr;
  // Where the course models come from (none: each player builds its own).
  CourseModels* models = nullptr;
};

class PlanPlayer : public HeadlessBackend {
 public:
  explicit PlanPlayer(PlayerOptions options);

  // The game played; set before it runs.
  Game* game = nullptr;

  // The run so far.
  std::map<std::uint64_t, std::vector<TimeOfDay>> clocks;  // frame -> its clock readings
  std::map<std::uint64_t, Action> keys;                    // frame -> its key
  std::vector<Boat> path;                                  // the boat at each decision on the course played
  int searches = 0;
  bool failed = false;  // a search found no line: the run was ended (status 3)
  int failedCourse = 0;
  SearchProgress stuck;        // the best boat of the failed search
  std::uint64_t escFrame = 0;  // the frame whose Esc ended the run (onlyCourse)
  // The last frame of the course played (onlyCourse): the frame before the Esc,
  // or the last frame of the run when the course was the file's last.
  std::uint64_t lastCourseFrame() const { return escFrame > 0 ? escFrame - 1 : frame_; }

  // The model of the course last searched.
  const CourseModel& model() const { return *model_; }

  void beginFrame(std::uint64_t frame) override;
  void deliverKeys(KeySink& sink) override;
  TimeOfDay timeOfDay() override;

 private:
  void decide(std::uint64_t frame);
  void search(std::uint64_t frame);

  PlayerOptions options_;
  std::uint64_t frame_ = 0;
  bool delivered_ = false;
  bool esc_ = false;
  std::shared_ptr<const CourseModel> model_;
  int modelCourse_ = -1;
  int course_ = -1;
  Plan plan_;
  std::uint64_t planStart_ = 0;
};

// The status a run ends with when a search found no line.
inline constexpr int kNoLineStatus = 3;

}  // namespace marevol
