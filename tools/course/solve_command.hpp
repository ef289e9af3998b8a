// marevol-course solve: is each course of a file winnable, and how hard is it?
#pragma once

#include <string>
#include <vector>

namespace marevol {

// The arguments after "solve". Exit status: 0 every course solved was won in
// at least one wind history, 1 some course never was, 2 the file has errors
// (the game cannot read it through), 3 usage or a file that cannot be written.
int solveCommand(const std::vector<std::string>& args);

extern const char* const kSolveUsage;

struct CourseSolution;
// One course's object of solve's JSON ("replay" names `replayPath`, or null).
std::string courseSolutionJson(const CourseSolution& s, const std::string& replayPath);

}  // namespace marevol
