// The search shared by the pilot and the course tool's solve: its boat model
// against the game's own sailing step, its wind forecast against the game's
// own frames, and plans that the game itself then plays to the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "flow/run_game.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/script.hpp"
#include "sim/sailing.hpp"
#include "tests/game_harness.hpp"
#include "tools/search/beam_search.hpp"
#include "tools/search/boat_model.hpp"
#include "tools/search/course_model.hpp"
#include "tools/search/course_solver.hpp"
#include "tools/search/plan_player.hpp"
#include "tools/search/replay_script.hpp"
#include "tools/search/wind_forecast.hpp"

namespace marevol {
namespace {

// A course read into a RaceState as the game's loader leaves it.
RaceState courseState(const std::vector<std::array<float, 5>>& obstacles, float length) {
  RaceState st;
  st.obstacleCount = static_cast<float>(obstacles.size());
  for (std::size_t k = 0; k < obstacles.size(); ++k) {
    st.obstX1[k + 1] = obstacles[k][0];
    st.obstY1[k + 1] = obstacles[k][1];
    st.obstX2[k + 1] = obstacles[k][2];
    st.obstY2[k + 1] = obstacles[k][3];
    st.obstColor[k + 1] = obstacles[k][4];
  }
  st.courseLength = length;
  return st;
}

// The model's frame against the game's: the key applied as the key poll does,
// then sailingStep on the whole RaceState. Speeds come from easing runs, so
// they are the float sums the game produces.
TEST(BoatModel, MovesAsTheSailingStepDoes) {
  const CourseModel course = buildCourseModel(courseState({}, 2000));
  BoatModel model(course);
  std::vector<float> speeds = {0};
  for (int n = 0; n < 70; ++n) speeds.push_back(speeds.back() + 0.2f);
  speeds.push_back(-0.2f);
  int compared = 0, finished = 0;
  for (float windDir = 0; windDir <= 7; ++windDir)
    for (float strength : {1.0f, 6.0f, 10.0f})
      for (float heading = 0; heading <= 7; ++heading)
        for (float sail = 0; sail <= 3; ++sail)
          for (float motor : {0.0f, 1.0f})
            for (std::size_t s = 0; s < speeds.size(); s += 7)
              for (const auto& [scroll, y] : {std::pair{0.0f, 130.0f}, {1640.0f, 99.7f}, {1644.0f, 12.25f}}) {
                const Boat from{scroll, y, speeds[s], heading, sail, motor, 300};
                const Wind w{windDir, strength};
                Boat to;
                const StepEnd end = model.step(from, kNone, w, to);
                RaceState st;
                st.heading = heading, st.sail = sail, st.motorOn = motor, st.speed = speeds[s];
                st.scroll = scroll, st.boatY = y, st.windDir = windDir, st.windStrength = strength;
                st.courseLength = 2000;
                const bool done = sailingStep(st);
                ASSERT_EQ(end == StepEnd::Finished, done) << heading << " " << sail << " " << speeds[s];
                ASSERT_EQ(to.speed, st.speed);
                ASSERT_EQ(to.scroll, st.scroll);
                if (!done) {
                  ASSERT_EQ(to.boatY, st.boatY);
                }
                ++compared;
                finished += done;
              }
  EXPECT_GT(finished, 0);
  EXPECT_GT(compared - finished, 0);
}

TEST(BoatModel, KeysFuelAndProbes) {
  // A rock ahead of the boat at the start, from course x 360 on (beyond the
  // probes of every heading there).
  const CourseModel course = buildCourseModel(courseState({{{360, 100, 400, 160, 8}}}, 3000));
  BoatModel model(course);
  const Wind calm{2, 1};
  struct Case {
    Boat from;
    Action key;
    float heading, sail, motorOn, fuel;
  } cases[] = {
      {{0, 130, 0, 7, 0, 0, 500}, kRight, 0, 0, 0, 500},  // heading wraps 7 -> 0
      {{0, 130, 0, 0, 0, 0, 500}, kLeft, 7, 0, 0, 500},   // and 0 -> 7
      {{0, 130, 0, 0, 3, 0, 500}, kUp, 0, 3, 0, 500},     // the sail stops at 3
      {{0, 130, 0, 0, 0, 0, 500}, kDown, 0, 0, 0, 500},   // and at 0
      {{0, 130, 0, 0, 0, 0, 500}, kSpace, 0, 0, 1, 500},  // the motor starts; it burns from the next frame
      {{0, 130, 0, 0, 0, 1, 500}, kNone, 0, 0, 1, 499},   // a running motor burns one unit
      {{0, 130, 0, 0, 0, 1, 0}, kNone, 0, 0, 0, 0},       // an empty tank stops it first
  };
  for (const Case& c : cases) {
    Boat to;
    const StepEnd end = model.step(c.from, c.key, calm, to);
    EXPECT_EQ(end, StepEnd::Alive) << c.key;
    EXPECT_EQ(to.heading, c.heading);
    EXPECT_EQ(to.sail, c.sail);
    EXPECT_EQ(to.motorOn, c.motorOn);
    EXPECT_EQ(to.fuel, c.fuel);
  }
  // Scrolled on to the rock: the probes of the bow-up boat meet it.
  Boat to;
  EXPECT_EQ(model.step({60, 130, 0, 0, 0, 0, 500}, kNone, calm, to), StepEnd::Dead);
  // Off the top of the screen.
  EXPECT_EQ(model.step({0, 4, 0, 0, 0, 0, 500}, kNone, calm, to), StepEnd::Dead);
}

// children() is step() for each key, whether the boat takes the shared path
// (whole heading and sail, motor off or on, a cached speed, a whole scroll)
// or not; and the speed in fifths is lround(speed * 5). (A heading that is
// not whole takes the thrust of the frame before, in the game as in the
// model, so it has no motion of its own to compare.)
namespace {
// lround of the float product speed * 5, worked out in double (where
// p + 0.5 is exact), not by the C library's lround: the Windows build's
// rounds 0.49999997f up to 1.
long fifthsOf(float speed) {
  const double p = speed * 5;
  return static_cast<long>(p >= 0 ? std::floor(p + 0.5) : -std::floor(-p + 0.5));
}
}  // namespace

TEST(BoatModel, ChildrenAreTheStepOfEachKey) {
  // A rock in the way of the boats near x 700; the finish at 2000.
  const CourseModel course = buildCourseModel(courseState({{{640, 90, 700, 120, 8}}}, 2000));
  BoatModel model(course);
  std::vector<float> speeds = {0, -0.2f, 24.4f, 30, 1e-9f};
  for (int n = 0; n < 40; ++n) speeds.push_back(speeds.back() + 0.2f);
  const std::pair<float, float> places[] = {
      {0, 130},    {330, 100.5f}, {1639, 12.25f}, {1644, 99.7f},  // plain
      {2.5f, 130}, {70000, 100},  {-70000, 100},  {-3, 195.9f}};  // a scroll that is not
  int compared = 0, alive = 0;
  for (const Wind w : {Wind{0, 1}, Wind{2, 6}, Wind{5, 10}, Wind{7, 3}})
    for (float heading : {0.0f, 1.0f, 3.0f, 7.0f})
      for (float sail : {0.0f, 3.0f, 1.5f})
        for (float motor : {0.0f, 1.0f})
          for (float fuel : {0.0f, 1.0f, 300.0f})
            for (float speed : speeds)
              for (const auto& [scroll, y] : places) {
                const Boat from{scroll, y, speed, heading, sail, motor, fuel};
                std::array<BoatModel::Child, kActions> children;
                model.children(from, w, children);
                // Some keys only: the others are left alone.
                std::array<BoatModel::Child, kActions> some = children;
                some[kLeft].end = some[kSpace].end = StepEnd::Finished;
                some[kLeft].row = some[kSpace].row = -7;
                model.children(from, w, some, BoatModel::kEveryKey & ~(1u << kLeft | 1u << kSpace));
                for (int a = 0; a < kActions; ++a) {
                  const BoatModel::Child& x = some[static_cast<std::size_t>(a)];
                  const BoatModel::Child& y = children[static_cast<std::size_t>(a)];
                  if (a == kLeft || a == kSpace) {
                    ASSERT_EQ(x.end, StepEnd::Finished);
                    ASSERT_EQ(x.row, -7);
                  } else {
                    ASSERT_EQ(x.end, y.end);
                    if (y.end == StepEnd::Alive) {
                      ASSERT_TRUE(sameBoat(x.boat, y.boat));
                    }
                  }
                }
                for (int a = 0; a < kActions; ++a) {
                  Boat to;
                  long row = -1;
                  const StepEnd end = model.step(from, static_cast<Action>(a), w, to, row);
                  const BoatModel::Child& c = children[static_cast<std::size_t>(a)];
                  ASSERT_EQ(c.end, end) << a << " " << heading << " " << speed << " " << scroll;
                  ++compared;
                  if (end != StepEnd::Alive) continue;
                  ++alive;
                  ASSERT_TRUE(sameBoat(c.boat, to)) << a << " " << heading << " " << speed << " " << scroll;
                  ASSERT_EQ(c.row, row);
                  ASSERT_EQ(row, static_cast<long>(std::floor(to.boatY)));
                  ASSERT_EQ(c.speedFifths, fifthsOf(to.speed)) << to.speed;
                }
              }
  EXPECT_GT(alive, 0);
  EXPECT_GT(compared - alive, 0);
  // Speeds at and next to the halves of a fifth.
  for (float v : {0.1f, 0.099999994f, 0.10000001f, -0.1f, 0.3f, 2.7f, 1e7f, 0.0f, -0.0f})
    EXPECT_EQ(speedInFifths(v), fifthsOf(v)) << v;
}

// The probe bits give what the six probes give, at every heading and place,
// up to and beyond the ends of the course and the screen.
TEST(CourseModel, ProbeBitsAreTheProbes) {
  const CourseModel m = buildCourseModel(courseState(
      {{{0, 0, 40, 60, 8}}, {{300, 140, 363, 150, 6}}, {{700, 0, 702, 199, 2}}, {{1000, 20, 1100, 30, 8}}}, 900));
  ASSERT_FALSE(m.hits.empty());
  int hit = 0, checked = 0;
  for (int h = 0; h < 8; ++h)
    for (long cx = -70; cx < m.width + 70; ++cx)
      for (long y = -8; y < kScreenHeight + 8; ++y) {
        const bool slow = m.probesHitSlowly(h, cx, y);
        ASSERT_EQ(m.probesHit(h, cx, y), slow) << h << " " << cx << " " << y;
        hit += slow;
        ++checked;
      }
  EXPECT_GT(hit, 0);
  EXPECT_GT(checked - hit, 0);
}

// Records the wind of every frame of the real game next to the forecast made
// at the start of its attempt at the course (the first frame, and the first
// frame after each crash, which sets the strength back).
class WindWatch : public HeadlessBackend {
 public:
  WindWatch(TimeOfDay start) : HeadlessBackend(parseScript("wait Shift\n"), options(start)), start_(start) {}
  Game* game = nullptr;
  std::vector<std::pair<Wind, Wind>> pairs;  // forecast, real
  void beginFrame(std::uint64_t frame) override {
    // A crash sets the strength back after its frame: that frame is not compared.
    if (forecast_ && game->st.lives == lives_)
      pairs.emplace_back(forecast_->at(index_++), Wind{game->st.windDir, game->st.windStrength});
    if (game->st.lives != lives_) {
      forecast_ = std::make_unique<WindForecast>(*game, start_, elapsedNanoseconds());
      index_ = 0;
      lives_ = game->st.lives;
    }
    HeadlessBackend::beginFrame(frame);
  }

 private:
  static HeadlessOptions options(TimeOfDay start) {
    HeadlessOptions o = support::quietHeadless();
    o.start = start;
    return o;
  }
  TimeOfDay start_;
  std::unique_ptr<WindForecast> forecast_;
  std::size_t index_ = 0;
  float lives_ = -99;
};

TEST(WindForecast, GivesTheWindOfTheGamesOwnFrames) {
  testing::TempDir dir;
  // Open water (the one obstacle is water-coloured); the boat without keys
  // drifts off the screen now and then, until its lives are gone.
  dir.write("marevol.dat", "110,0,90000,1,9\r\n-1\r\n");
  int turns = 0, changes = 0;
  std::size_t frames = 0;
  for (const TimeOfDay start :
       {TimeOfDay{9, 30, 0, 0}, TimeOfDay{0, 0, 0, 0}, TimeOfDay{17, 45, 12, 34}, TimeOfDay{23, 59, 0, 0}}) {
    WindWatch backend(start);
    Service svc(backend, "");
    Game game(svc);
    backend.game = &game;
    EXPECT_EQ(runToEnd(game), 0);
    frames += backend.pairs.size();
    for (std::size_t n = 0; n < backend.pairs.size(); ++n) {
      const auto& [forecast, real] = backend.pairs[n];
      ASSERT_EQ(forecast.dir, real.dir) << "frame " << n + 1;
      ASSERT_EQ(forecast.strength, real.strength) << "frame " << n + 1;
      if (n > 0) {
        turns += real.dir != backend.pairs[n - 1].second.dir;
        changes += real.strength != backend.pairs[n - 1].second.strength;
      }
    }
  }
  EXPECT_GT(frames, 2000u);
  EXPECT_GT(turns, 2);  // about one in 350 frames, less the turns by 0
  EXPECT_GT(changes, 2);
}

TEST(CourseModel, PassageFromStartToFinish) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 5>> obstacles;
    bool startFree, reaches;
    long furthestBelow;  // the water ends before this course x
  } cases[] = {
      {"open water", {}, true, true, 0},
      {"a channel of 60 rows", {{{110, 0, 1500, 100, 2}}, {{110, 160, 1500, 199, 2}}}, true, true, 0},
      {"a wall across", {{{800, 0, 900, 199, 8}}}, true, false, 800},
      {"a gap of 8 rows", {{{800, 0, 900, 110, 8}}, {{800, 119, 900, 199, 8}}}, true, false, 800},
      // The probes are six points: a wall thinner than their span can be
      // straddled, as in the game.
      {"a thin wall with a gap of 8 rows", {{{800, 0, 810, 110, 8}}, {{800, 119, 810, 199, 8}}}, true, true, 0},
      {"a rock on the start", {{{280, 120, 340, 140, 6}}}, false, false, 0},
      {"a white wall is water", {{{800, 0, 900, 199, 15}}}, true, true, 0},
  };
  for (const Case& c : cases) {
    const CourseModel m = buildCourseModel(courseState(c.obstacles, 1500));
    const Passage& p = m.passage;
    EXPECT_EQ(p.startFree, c.startFree) << c.name;
    EXPECT_EQ(p.reachesFinish, c.reaches) << c.name;
    if (c.startFree && !c.reaches) {
      EXPECT_LT(p.furthestX, c.furthestBelow) << c.name;
      EXPECT_GT(p.furthestX, 700) << c.name;
    }
  }
}

// The players of one course's histories share its model; another course, or
// the same obstacles with another length, gets its own.
TEST(CourseModel, ModelsAreBuiltOncePerCourse) {
  CourseModels models;
  const RaceState a = courseState({{{800, 0, 900, 110, 8}}}, 1500);
  RaceState longer = a, moved = a;
  longer.courseLength = 1600;
  moved.obstY2[1] = 111;
  const auto first = models.of(a);
  EXPECT_EQ(models.of(a), first);
  EXPECT_NE(models.of(longer), first);
  EXPECT_NE(models.of(moved), first);
  EXPECT_EQ(models.of(a), first);
  EXPECT_EQ(first->solid, buildCourseModel(a).solid);
  EXPECT_EQ(models.of(longer)->length, 1600);
}

// Plays one course from the start of the program with the plan player.
struct Played {
  int status;
  PlanPlayer* player;
};

TEST(Search, PlansThatTheGamePlaysToTheFinish) {
  testing::TempDir dir;
  // A channel with a post in it, then a narrows of 30 rows.
  dir.write("course.dat",
            "110,0,1800,60,2\r\n110,170,1800,199,2\r\n700,100,720,169,6\r\n1200,61,1500,105,8\r\n"
            "1200,136,1500,169,8\r\n-1\r\n");
  std::vector<std::vector<Action>> plans;
  for (std::size_t threads : {1u, 3u}) {
    PlayerOptions options;
    options.headless.start = TimeOfDay{15, 0, 0, 0};
    options.onlyCourse = 1;
    options.limits.threads = threads;
    PlanPlayer player(options);
    Service svc(player, "");
    Game game(svc);
    game.defaultCourseFile = (dir.path() / "course.dat").string();
    player.game = &game;
    EXPECT_EQ(runToEnd(game), 0);
    ASSERT_FALSE(player.failed);
    // The file's only course: the run ends in victory, no Esc is needed.
    EXPECT_EQ(player.escFrame, 0u);
    const std::uint64_t last = player.lastCourseFrame();
    // The replay of the run completes the course in the game, without a crash.
    const std::string script = replayScript("# test\n", player.clocks, player.keys, last, false);
    const RunSummary run = replayRun(game.defaultCourseFile, 1, script);
    EXPECT_EQ(run.crashes, 0);
    ASSERT_EQ(run.completeFrames.size(), 1u);
    EXPECT_EQ(run.completeFrames[0], last);
    EXPECT_TRUE(run.victory);
    std::vector<Action> keys;
    for (std::uint64_t f = 1; f <= last; ++f) {
      auto it = player.keys.find(f);
      keys.push_back(it == player.keys.end() ? kNone : it->second);
    }
    plans.push_back(keys);
  }
  EXPECT_EQ(plans[0], plans[1]);  // the number of threads does not change the plan
}

// Wind histories share the course's first wind for a while, and with a memo
// their searches share those frames: the plans are the ones searched from
// scratch, whichever history came first, and with either grain (one memo
// keeps the searches of the two grains apart).
TEST(Search, AMemoLeavesThePlansAsTheyWere) {
  testing::TempDir dir;
  dir.write("course.dat",
            "110,0,1800,60,2\r\n110,170,1800,199,2\r\n700,100,720,169,6\r\n1200,61,1500,105,8\r\n"
            "1200,136,1500,169,8\r\n-1\r\n");
  const TimeOfDay starts[] = {{15, 0, 0, 0}, {9, 12, 30, 5}, {23, 1, 2, 3}, {4, 40, 0, 50}, {12, 0, 0, 1}};
  auto play = [&](const TimeOfDay& start, SearchMemo* memo, const MergeGrain& grain) {
    PlayerOptions options;
    options.headless.start = start;
    options.onlyCourse = 1;
    options.beams = {400};
    options.limits.grain = grain;
    options.memo = memo;
    PlanPlayer player(options);
    Service svc(player, "");
    Game game(svc);
    game.defaultCourseFile = (dir.path() / "course.dat").string();
    player.game = &game;
    (void)runToEnd(game);
    EXPECT_FALSE(player.failed);
    return player.keys;
  };
  const MergeGrain grains[] = {MergeGrain{}, solverLimits().grain};
  // The plans searched from scratch, by grain and start.
  std::vector<std::vector<std::map<std::uint64_t, Action>>> fromScratch(std::size(grains));
  for (std::size_t g = 0; g < std::size(grains); ++g)
    for (const TimeOfDay& start : starts) fromScratch[g].push_back(play(start, nullptr, grains[g]));
  // (Otherwise the memo's test of the grains would see one search twice.)
  EXPECT_NE(fromScratch[0], fromScratch[1]) << "the coarse grain gives other plans";
  for (bool backwards : {false, true}) {
    SearchMemo memo(400);
    for (std::size_t g = 0; g < std::size(grains); ++g)
      for (std::size_t n = 0; n < std::size(starts); ++n) {
        const std::size_t s = backwards ? std::size(starts) - 1 - n : n;
        EXPECT_EQ(play(starts[s], &memo, grains[g]), fromScratch[g][s]) << s << " scroll grain " << grains[g].scroll;
      }
    EXPECT_GT(memo.framesTakenOver(), 0u);
  }
  // A memo only takes searches of its beam or narrower.
  SearchMemo narrow(300);
  for (const TimeOfDay& start : starts) (void)play(start, &narrow, grains[0]);
  EXPECT_EQ(narrow.framesTakenOver(), 0u);
}

TEST(Search, ReportsHowFarTheBoatGotWhenNoLineFinishes) {
  // A wall across the water at course x 900: the search cannot pass it.
  testing::TempDir dir;
  dir.write("course.dat", "900,0,1000,199,8\r\n1500,0,1500,0,2\r\n-1\r\n");
  PlayerOptions options;
  options.onlyCourse = 1;
  options.beams = {500};
  options.limits.stallFrames = 300;
  PlanPlayer player(options);
  Service svc(player, "");
  Game game(svc);
  game.defaultCourseFile = (dir.path() / "course.dat").string();
  player.game = &game;
  EXPECT_EQ(runToEnd(game), kNoLineStatus);
  EXPECT_TRUE(player.failed);
  EXPECT_EQ(player.failedCourse, 1);
  // The best boat came up to the wall: its probes reach about 23 pixels ahead.
  EXPECT_GT(player.stuck.courseX, 840);
  EXPECT_LT(player.stuck.courseX, 900);
}

}  // namespace
}  // namespace marevol
