/*
 * Drives the game's loadCourse on a private, silent Game and copies what each load leaves in the
 * state into plain records. next() hands out one course per call until a load reports victory or
 * throws; either sets ended_, as a failed open does, and later calls then return at once.
 * loadCourseFile drains a loader this way and keeps its outcome.
 */
#include "support/course_records.hpp"

#include "flow/course_loading.hpp"
#include "machine/fatal.hpp"
#include "state/game.hpp"
#include "support/quiet_headless.hpp"

namespace marevol::support {

// A quiet game that only loads courses.
struct CourseLoader::Run {
  // Members are built in declaration order: svc takes backend and game takes svc, so their order
  // must stay.
  Run() : backend(Script{}, quietHeadless()), svc(backend, ""), game(svc) { game.st.arraySize = kArraySize; }
  HeadlessBackend backend;
  Service svc;
  Game game;
};

CourseLoader::CourseLoader(const std::string& path) : run_(std::make_unique<Run>()) {
  try {
    run_->game.courseFile.open(path);
  } catch (const FatalError& e) {
    openError_ = e.what();
    ended_ = true;
  }
}

CourseLoader::~CourseLoader() = default;

std::optional<LoadedCourse> CourseLoader::next() {
  if (ended_) return std::nullopt;
  Game& game = run_->game;
  try {
    if (loadCourse(game) == Transfer::Victory) {
      victory_ = true;
      ended_ = true;
      return std::nullopt;
    }
  } catch (const FatalError& e) {
    error_ = e.what();
    ended_ = true;
    return std::nullopt;
  }
  LoadedCourse c;
  c.length = game.st.courseLength;
  // Entries start at index 1, so an obstacleCount of 2 copies indices 1 and 2.
  for (int k = 1; k <= static_cast<int>(game.st.obstacleCount); ++k) {
    const auto n = static_cast<std::size_t>(k);
    c.obstacles.push_back(CourseObstacle{game.st.obstX1[n], game.st.obstY1[n], game.st.obstX2[n], game.st.obstY2[n],
                                         game.st.obstColor[n]});
  }
  ++loaded_;
  return c;
}

LoadedCourseFile loadCourseFile(const std::string& path) {
  LoadedCourseFile out;
  CourseLoader loader(path);
  out.openError = loader.openError();
  while (std::optional<LoadedCourse> c = loader.next()) out.courses.push_back(std::move(*c));
  out.victory = loader.victory();
  out.error = loader.error();
  return out;
}

}  // namespace marevol::support
