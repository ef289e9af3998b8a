/*
 * Steers the game along a searched plan, one decision per frame. When a frame begins, the boat is
 * compared with the one the plan predicted; a mismatch brings a new search, and the chosen key is
 * stored under the frame number until the game asks for keys. Those stored keys and the recorded
 * clock readings make up the replay. Without a game pointer nothing is decided, and a search
 * without a line ends the run by throwing ProgramEnd.
 */
#include "tools/search/plan_player.hpp"

#include <array>
#include <string>

#include "machine/fatal.hpp"
#include "platform/script.hpp"

namespace marevol {

// The base is built before options_, so options.headless is read before the move.
PlanPlayer::PlanPlayer(PlayerOptions options)
    : HeadlessBackend(parseScript("wait Shift\n"), options.headless), options_(std::move(options)) {}

void PlanPlayer::beginFrame(std::uint64_t frame) {
  frame_ = frame;
  delivered_ = false;
  // Must precede the base call: the forecast needs the clock as it stood before this frame.
  decide(frame);
  HeadlessBackend::beginFrame(frame);
}

void PlanPlayer::deliverKeys(KeySink& sink) {
  // Frame 0 means no frame has begun; the flag limits a frame to one delivery however often keys
  // are asked for.
  if (frame_ == 0 || delivered_) return;
  delivered_ = true;
  if (esc_) {
    sink.keyDown(KeyDown::character(27));
    return;
  }
  auto it = keys.find(frame_);
  if (it == keys.end()) return;
  // Indexed by Action, so the order must match that enum.
  static constexpr std::array<KeyDown, kActions> kKeys = {KeyDown{},
                                                          KeyDown::extended(KeyDown::kScanRight),
                                                          KeyDown::extended(KeyDown::kScanLeft),
                                                          KeyDown::extended(KeyDown::kScanUp),
                                                          KeyDown::extended(KeyDown::kScanDown),
                                                          KeyDown::character(' ')};
  sink.keyDown(kKeys[it->second]);
}

TimeOfDay PlanPlayer::timeOfDay() {
  const TimeOfDay t = HeadlessBackend::timeOfDay();
  clocks[frame_].push_back(t);
  return t;
}

void PlanPlayer::decide(std::uint64_t frame) {
  if (!game) return;
  // Returns before the boat is recorded, which keeps the next course out of path.
  if (options_.onlyCourse != 0 && game->coursesLoaded != options_.onlyCourse) {
    esc_ = true;  // the course is won: end in the first frame of the next one
    escFrame = frame;
    return;
  }
  const Boat now = boatOf(game->st);
  path.push_back(now);
  bool onPlan = false;
  if (planStart_ > 0 && frame > planStart_ && course_ == game->coursesLoaded) {
    // For a plan made at frame 100, frame 103 takes action 3 and expects the boat left by action
    // 2, after[2].
    const std::uint64_t idx = frame - planStart_;
    onPlan = idx < plan_.actions.size() && sameBoat(plan_.after[idx - 1], now);
    if (!onPlan && options_.log)
      options_.log("frame " + std::to_string(frame) + ": off the plan made at frame " + std::to_string(planStart_));
  }
  if (!onPlan) search(frame);
  // A new search has set planStart_ to this frame, so its first action is used.
  const Action a = plan_.actions[frame - planStart_];
  if (a != kNone) keys[frame] = a;
}

void PlanPlayer::search(std::uint64_t frame) {
  course_ = game->coursesLoaded;
  // A crash leaves the course number unchanged, so the new attempt reuses the model.
  if (course_ != modelCourse_) {
    model_ = options_.models ? options_.models->of(game->st)
                             : std::make_shared<const CourseModel>(buildCourseModel(game->st));
    modelCourse_ = course_;
  }
  WindForecast wind(*game, options_.headless.start, elapsedNanoseconds());
  for (std::size_t beam : options_.beams) {
    SearchLimits limits = options_.limits;
    limits.beam = beam;
    plan_ = searchPlan(*model_, boatOf(game->st), wind, limits, options_.memo);
    if (plan_.finishes) break;
    if (options_.log)
      options_.log("course " + std::to_string(course_) + ": no way found with a beam of " + std::to_string(beam) +
                   " (" + std::to_string(plan_.framesSearched) + " frames searched)");
  }
  ++searches;
  planStart_ = frame;
  if (!plan_.finishes) {
    if (options_.log)
      options_.log("course " + std::to_string(course_) + " (frame " + std::to_string(frame) +
                   "): no plan reaches the finish");
    // Stored before the throw, because the caller reads them after the run has unwound.
    failed = true;
    failedCourse = course_;
    stuck = plan_.best;
    throw ProgramEnd{kNoLineStatus};
  }
  if (options_.log)
    options_.log("course " + std::to_string(course_) + " from frame " + std::to_string(frame) + ": plan of " +
                 std::to_string(plan_.actions.size()) + " frames");
}

}  // namespace marevol
