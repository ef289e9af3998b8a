// The numbers of the race's rules that more than one step (or a tool) uses.
#pragma once

namespace marevol {

// The boat's place on the screen at the start of every attempt: x stays there
// for the whole race (the course scrolls under it), y is reset after a crash.
inline constexpr int kBoatStartX = 300;
inline constexpr int kBoatStartY = 130;
// The motor's fuel for each attempt at a course: frames of running motor.
inline constexpr int kFuelPerAttempt = 500;
// A course is finished once scroll + kFinishReach reaches its length.
inline constexpr int kFinishReach = 355;
// The wind dice (a number 0..349 each frame): this value turns the wind,
// these two weaken and freshen it by one.
inline constexpr int kDiceWindTurns = 75;
inline constexpr int kDiceWindWeakens = 80;
inline constexpr int kDiceWindFreshens = 90;

// The turtle turn angle of a heading 0..7 (0 up, clockwise in steps of 45
// degrees): the turtle turns anticlockwise, so heading h is (8 - h) x 45.
inline long double headingTurnDegrees(float heading) { return (8.0L - heading) * 45.0L; }

}  // namespace marevol
