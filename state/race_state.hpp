// All of the game's own state: one record for the whole run. Every number is a
// single-precision value; whole numbers are kept as floats holding whole values.
#pragma once

#include <array>
#include <string>

namespace marevol {

inline constexpr int kArraySize = 30;

struct RaceState {
  // Course progress and program run.
  float lives = 0;
  float levelDone = 0;
  std::string courseFileName;
  float arraySize = 0;
  float levelsPerLoad = 0;
  float levelLoop = 0, levelLoopEnd = 0;
  float delayCount = 0;
  float delayEnd = 0;
  float i = 0;

  // Obstacle table: nine parallel tables; index 0 exists and is unused.
  std::array<float, kArraySize + 1> obstX1{}, obstY1{}, obstX2{}, obstY2{}, obstColor{};
  std::array<float, kArraySize + 1> drawnX1{}, drawnY1{}, drawnX2{}, drawnY2{};

  // Course.
  float obstacleCount = 0;
  float obstacleLoopEnd = 0;
  float courseLength = 0;
  float maxX2 = 0;
  float scroll = 0;
  float finishX = 0;
  float rx1 = 0, rx2 = 0, ry1 = 0, ry2 = 0;

  // Wind.
  float windDir = 0;
  float windStrength = 0;
  float dice = 0;
  float windShift = 0;
  std::array<std::string, 11> windNames;

  // Boat and controls.
  float boatX = 0;
  float boatY = 0;
  float heading = 0;
  float sail = 0;
  float speed = 0;
  float motorOn = 0;
  float fuel = 0;
  std::string keyText;
  float poll = 0;
  float thrust = 0, driftA = 0, driftB = 0;
  float sailShape = 0;
  float drift = 0, dx = 0, dy = 0;
  float probeDir = 0, headingCase = 0;
  std::array<float, 11> probeX{}, probeY{};

  // Drawing strings.
  std::string moveToCmd, hullCmd, boatCmd, sailCmd, sailCmdFull, lastBoatCmd;
  std::string turnCmd;
};

}  // namespace marevol
