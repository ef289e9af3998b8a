#include "support/course_records.hpp"

#include "flow/course_loading.hpp"
#include "flow/game.hpp"
#include "platform/fatal.hpp"
#include "support/quiet_headless.hpp"

namespace marevol::support {

LoadedCourseFile loadCourseFile(const std::string& path) {
  LoadedCourseFile out;
  HeadlessBackend backend(Script{}, quietHeadless());
  Service svc(backend, "");
  Game game(svc);
  game.st.arraySize = kArraySize;
  try {
    game.courseFile.open(path);
  } catch (const FatalError& e) {
    out.openError = e.what();
    return out;
  }
  try {
    for (;;) {
      if (loadCourse(game) == Transfer::Victory) {
        out.victory = true;
        return out;
      }
      LoadedCourse c;
      c.length = game.st.courseLength;
      for (int k = 1; k <= static_cast<int>(game.st.obstacleCount); ++k) {
        const auto n = static_cast<std::size_t>(k);
        c.obstacles.push_back(CourseObstacle{game.st.obstX1[n], game.st.obstY1[n], game.st.obstX2[n],
                                             game.st.obstY2[n], game.st.obstColor[n]});
      }
      out.courses.push_back(std::move(c));
    }
  } catch (const FatalError& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace marevol::support
