/*
 * Plays one course under several wind histories and condenses the outcomes into a win share, a
 * median and a grade. solveCourse gives up early when the course model finds no passage; otherwise
 * worker threads draw history numbers from an atomic counter and write each result into its own
 * slot, while sharing one search memo and one set of course models. A history counts as won only
 * after its recorded keys and clock readings, replayed in the game, complete the course. The
 * summary methods read the slots once the threads have joined.
 */
#include "tools/search/course_solver.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "flow/run_game.hpp"
#include "platform/script.hpp"
#include "tools/search/replay_script.hpp"

namespace marevol {

namespace {

// 24 * 60 * 60 * 100. A remainder by it lies in 0..8,639,999, so a drawn start stays within one
// day.
constexpr std::int64_t kHundredthsPerDay = 8'640'000;

std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

TryResult playTry(const std::string& file, int course, int number, const SolveOptions& options,
                  const std::string& replayComment, SearchMemo& memo, CourseModels& models) {
  TryResult r;
  r.number = number;
  r.clockStart = windHistoryStart(options.seed, number);
  PlayerOptions po;
  po.headless.start = r.clockStart;
  po.beams = options.beams;
  po.limits = options.limits;
  po.onlyCourse = course;
  po.memo = &memo;
  po.models = &models;
  PlanPlayer player(po);
  Service svc(player, "");
  Game game(svc);
  game.defaultCourseFile = file;
  game.startCourse = course;
  player.game = &game;
  (void)runToEnd(game);
  // The player sets this just before it throws ProgramEnd, so it tells a search without a line
  // from other endings.
  if (player.failed) {
    r.stuck = player.stuck;
    return r;
  }
  // If Esc came in frame 901, this is 900, and the script adds frame 901 with its readings and the
  // Esc.
  const std::uint64_t last = player.lastCourseFrame();
  const std::string comment = replayComment + "# Wind history " + std::to_string(number) + " (clock start " +
                              timeOfDayText(r.clockStart) + ").\n";
  std::string script = replayScript(comment, player.clocks, player.keys, last, player.escFrame > 0);
  const RunSummary run = replayRun(file, course, script);
  r.crashes = run.crashes;
  if (run.completeFrames.empty()) {
    // The game lost its lives on lines the model thought safe.
    r.stuck = player.stuck;
    return r;
  }
  r.won = true;
  lineRoom(player.model(), player.path, r.room, r.roomFrom, r.roomTo);
  r.frames = run.completeFrames.front();
  r.replay = std::move(script);
  return r;
}

}  // namespace

TimeOfDay windHistoryStart(std::uint64_t seed, int n) {
  // Mixing the seed first keeps seeds and numbers apart: a plain XOR would give seed 1, history 2
  // and seed 2, history 1 the same value, 3.
  const std::uint64_t z = mix(mix(seed) ^ static_cast<std::uint64_t>(n));
  return TimeOfDay::fromHundredths(static_cast<std::int64_t>(z % static_cast<std::uint64_t>(kHundredthsPerDay)));
}

std::string timeOfDayText(const TimeOfDay& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hours % 100, t.minutes % 100, t.seconds % 100,
                t.hundredths % 100);
  return text;
}

int CourseSolution::won() const {
  return static_cast<int>(std::count_if(tries.begin(), tries.end(), [](const TryResult& t) { return t.won; }));
}

std::uint64_t CourseSolution::medianFrames() const {
  std::vector<std::uint64_t> frames;
  for (const TryResult& t : tries)
    if (t.won) frames.push_back(t.frames);
  if (frames.empty()) return 0;
  std::sort(frames.begin(), frames.end());
  // With 4 wins this takes index 1, with 5 index 2.
  return frames[(frames.size() - 1) / 2];
}

// The pointer leads into tries, so it lasts only as long as that vector is left unchanged.
const TryResult* CourseSolution::firstWon() const {
  for (const TryResult& t : tries)
    if (t.won) return &t;
  return nullptr;
}

const TryResult* CourseSolution::roomiest() const {
  const TryResult* best = nullptr;
  for (const TryResult& t : tries)
    if (t.won && (!best || t.room > best->room)) best = &t;
  return best;
}

double CourseSolution::share() const {
  return tries.empty() ? 0.0 : static_cast<double>(won()) / static_cast<double>(tries.size());
}

std::string CourseSolution::grade() const {
  const TryResult* r = roomiest();
  if (!r) return "";
  // Both limits of a grade must hold: room 25 with 15 of 20 won is "moderate", and room 25 with 8
  // of 20 is "very hard".
  const double s = share();
  if (r->room >= 20 && s >= 1.0) return "easy";
  if (r->room >= 8 && s >= 0.75) return "moderate";
  if (r->room >= 2 && s >= 0.5) return "hard";
  return "very hard";
}

void lineRoom(const CourseModel& model, const std::vector<Boat>& path, int& room, long& from, long& to) {
  // Stays -1, with from and to untouched, when no boat on the path has clear probes.
  room = -1;
  for (const Boat& b : path) {
    const long cx = static_cast<long>(b.scroll) + kBoatStartX;
    // Floor, not a plain cast, so that -0.5 falls in row -1 and not in row 0.
    const long y = static_cast<long>(std::floor(b.boatY));
    const int h = static_cast<int>(b.heading) & 7;
    if (model.probesHit(h, cx, y)) continue;  // (a crash's last frame)
    // Both counts stop at the first blocked row, or at the screen height where nothing blocks.
    int up = 0, down = 0;
    while (up < kScreenHeight && !model.probesHit(h, cx, y - up - 1)) ++up;
    while (down < kScreenHeight && !model.probesHit(h, cx, y + down + 1)) ++down;
    const int r = up + down;
    // A narrower spot restarts the span and an equal one widens it: rooms 9, 4, 6, 4 at x 100,
    // 110, 120, 130 give room 4 from 110 to 130, the wider 120 included.
    if (room < 0 || r < room) {
      room = r;
      from = to = cx;
    } else if (r == room) {
      to = std::max(to, cx);
      from = std::min(from, cx);
    }
  }
}

const TryResult* CourseSolution::closestFailure() const {
  const TryResult* best = nullptr;
  for (const TryResult& t : tries)
    if (!t.won && (!best || t.stuck.distance < best->stuck.distance)) best = &t;
  return best;
}

RaceState courseRaceState(const std::vector<CourseObstacle>& obstacles, float length) {
  RaceState st;
  const std::size_t n = std::min<std::size_t>(obstacles.size(), kArraySize);
  for (std::size_t k = 0; k < n; ++k) {
    // The state's obstacle arrays are filled from index 1.
    st.obstX1[k + 1] = obstacles[k].x1;
    st.obstY1[k + 1] = obstacles[k].y1;
    st.obstX2[k + 1] = obstacles[k].x2;
    st.obstY2[k + 1] = obstacles[k].y2;
    st.obstColor[k + 1] = obstacles[k].colour;
  }
  st.obstacleCount = static_cast<float>(n);
  st.courseLength = length;
  return st;
}

CourseSolution solveCourse(const std::string& file, int course, const std::vector<CourseObstacle>& obstacles,
                           float length, const SolveOptions& options, const std::string& replayComment) {
  CourseSolution s;
  s.course = course;
  s.length = length;
  const RaceState st = courseRaceState(obstacles, length);
  CourseModels models;
  s.passage = models.of(st)->passage;
  // The passage is already stored and tries stays empty, so the share is 0 and the grade "".
  if (!s.passage.startFree || !s.passage.reachesFinish) return s;

  // Sized before any thread starts, since a later reallocation would move slots that others are
  // writing.
  s.tries.resize(static_cast<std::size_t>(std::max(options.tries, 0)));
  std::atomic<std::size_t> next{0};
  // The histories share the course's first wind for a while: their first
  // searches share those frames (with the first beam, which most need alone).
  SearchMemo memo(options.beams.empty() ? 0 : options.beams.front());
  auto work = [&] {
    for (std::size_t n; (n = next++) < s.tries.size();)
      s.tries[n] = playTry(file, course, static_cast<int>(n + 1), options, replayComment, memo, models);
  };
  // The inner max keeps the upper bound at 1 or more, as std::clamp needs. Eight jobs for five
  // tries become five.
  const std::size_t jobs = std::clamp<std::size_t>(options.jobs, 1, std::max<std::size_t>(s.tries.size(), 1));
  std::vector<std::thread> threads;
  // Counts from 1 because the caller works too; one job therefore starts no thread, which the
  // browser page relies on.
  for (std::size_t j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  // The workers hold references to this function's locals, so they must end before it returns.
  for (std::thread& t : threads) t.join();
  return s;
}

}  // namespace marevol
