/*
 * Fills the obstacle table with one course at a time, each load overwriting slots of the one
 * before. The file position carries over between calls, so courses come strictly in file order and
 * a later starting course is reached by loading those before it.
 */
#include "flow/course_loading.hpp"

#include <string>

#include "machine/fatal.hpp"
#include "program/trace.hpp"

namespace marevol {

Transfer loadCourse(Game& game) {
  RaceState& st = game.st;
  CourseFile& file = game.courseFile;
  const int course = game.coursesLoaded + 1;
  st.i = 0;
  for (;;) {
    st.i += 1;
    // Can be true only at the first record, since the check after each full record ends the loop.
    if (file.atEndOfFile()) return Transfer::Victory;
    if (st.i > st.arraySize) {
      // The table has no slot for this record: refuse the course instead of
      // writing past the table.
      throw FatalError("Course " + std::to_string(course) + " exceeds " + std::to_string(kArraySize) +
                       " obstacle slots");
    }
    const auto k = static_cast<std::size_t>(st.i);
    st.obstX1[k] = file.readCourseNumber();
    // The terminator takes a slot of its own: after 3 obstacles it is read at i = 4, giving a
    // count of 3. A course ended by the end of the file needs no such slot.
    if (st.obstX1[k] == -1) {
      game.svc.soundBell();
      st.obstacleCount = st.i - 1;
      break;
    }
    st.obstY1[k] = file.readCourseNumber();
    st.obstX2[k] = file.readCourseNumber();
    st.obstY2[k] = file.readCourseNumber();
    st.obstColor[k] = file.readCourseNumber();
    if (st.obstX2[k] > st.maxX2) st.maxX2 = st.obstX2[k];
    if (file.atEndOfFile()) {
      st.obstacleCount = st.i;
      break;
    }
  }
  st.courseLength = st.maxX2;
  // Reset so that a shorter next course does not inherit this length.
  st.maxX2 = 0;
  game.coursesLoaded = course;
  if (game.runLog) game.runLog->courseLoaded(course);
  if (Trace* trace = game.svc.trace()) {
    trace->write(JsonLine()
                     .field("event", "load")
                     .fieldFloat("obstacleCount", st.obstacleCount)
                     .fieldFloat("courseLength", st.courseLength));
  }
  return Transfer::Run;
}

Transfer loadFirstCourses(Game& game) {
  RaceState& st = game.st;
  st.levelsPerLoad = static_cast<float>(game.startCourse);
  st.levelLoopEnd = st.levelsPerLoad;
  // With startCourse 3, the third course stays in the table and levelLoop ends at 4.
  for (st.levelLoop = 1; st.levelLoop <= st.levelLoopEnd; st.levelLoop += 1) {
    if (loadCourse(game) == Transfer::Victory) return Transfer::Victory;
  }
  return Transfer::Run;
}

}  // namespace marevol
