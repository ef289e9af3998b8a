// The search for a winning line that marevol-course solve and marevol-pilot
// share: solving a default course under a few wind histories (the search,
// the memo shared by the histories, the replay of each won line in the
// game), and one boat's frame by every key.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/courses.hpp"
#include "support/course_records.hpp"
#include "tools/search/boat_model.hpp"
#include "tools/search/course_model.hpp"
#include "tools/search/course_solver.hpp"

namespace marevol::bench {
namespace {

// Course K (1-based) of the default course file as solve reads it; empty
// when the file has no course K.
bool defaultCourse(std::size_t k, std::vector<CourseObstacle>& obstacles, float& length) {
  const support::LoadedCourseFile file = support::loadCourseFile(defaultCourseFilePath());
  if (k == 0 || k > file.courses.size()) return false;
  const support::LoadedCourse& c = file.courses[k - 1];
  obstacles.clear();
  for (const support::CourseObstacle& o : c.obstacles)
    obstacles.push_back(CourseObstacle{o.x1, o.y1, o.x2, o.y2, o.colour});
  length = c.length;
  return true;
}

// Args: course, wind histories. One thread, as on one core.
void BM_SolveCourse(benchmark::State& state) {
  const auto course = static_cast<std::size_t>(state.range(0));
  std::vector<CourseObstacle> obstacles;
  float length = 0;
  if (!defaultCourse(course, obstacles, length)) {
    state.SkipWithError("the default course file has no such course");
    return;
  }
  SolveOptions options;
  options.tries = static_cast<int>(state.range(1));
  options.jobs = 1;
  int won = 0;
  for (auto _ : state) {
    const CourseSolution s =
        solveCourse(defaultCourseFilePath(), static_cast<int>(course), obstacles, length, options, "# bench\n");
    won = s.won();
    benchmark::DoNotOptimize(won);
  }
  state.counters["won"] = won;
}
BENCHMARK(BM_SolveCourse)->Args({1, 5})->Args({4, 3})->Args({7, 3})->Unit(benchmark::kMillisecond);

// One boat moved by every key, over boats spread across course 7's water,
// headings, sails, motor and speeds (the wind of the course's start).
void BM_BoatChildren(benchmark::State& state) {
  std::vector<CourseObstacle> obstacles;
  float length = 0;
  if (!defaultCourse(7, obstacles, length)) {
    state.SkipWithError("the default course file has no course 7");
    return;
  }
  const CourseModel course = buildCourseModel(courseRaceState(obstacles, length));
  BoatModel model(course);
  std::vector<Boat> boats;
  for (int n = 0; n < 4096; ++n) {
    const auto speed = static_cast<float>(n % 13) * 0.2f;
    boats.push_back(Boat{static_cast<float>((n * 37) % 1800), static_cast<float>(20 + (n * 53) % 160) + 0.25f, speed,
                         static_cast<float>(n % 8), static_cast<float>((n / 8) % 4), static_cast<float>((n / 32) % 2),
                         static_cast<float>(500 - n % 300)});
  }
  const Wind wind{2, 6};
  std::array<BoatModel::Child, kActions> children{};
  std::size_t i = 0;
  for (auto _ : state) {
    model.children(boats[i], wind, children);
    benchmark::DoNotOptimize(children);
    i = (i + 1) % boats.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kActions);
}
BENCHMARK(BM_BoatChildren);

}  // namespace
}  // namespace marevol::bench
