// marevol-pilot: plays a course file from the start of the program to its end
// and writes the winning replays: the whole run (all.script) and, for every
// course K, the run up to the completion of course K followed by Esc
// (course-K.script). Each replay holds every key press and every clock reading
// of the run, so playing it back gives exactly the same race.
//
//   build/marevol-pilot data/marevol.dat data/replays
//
// How it plays: the plan player (tools/search/plan_player.hpp) runs the game
// headless and chooses the keys of every frame. At the start of every attempt
// at a course it searches the whole course at once, in the wind its clock
// readings give; the real game then plays the plan, and whenever the game's
// state differs from the plan (a crash, a new course) it searches again.
// Every replay is played back before the pilot reports success.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "flow/run_game.hpp"
#include "os/file_replace.hpp"
#include "program/trace.hpp"
#include "tools/search/plan_player.hpp"
#include "tools/search/replay_script.hpp"

namespace {

using namespace marevol;

// The comment at the top of every replay, after its first line.
const char* const kScriptHeader =
    "# Play it with:  marevol --headless --script THIS_FILE --trace t.jsonl   (in the directory of marevol.dat)\n"
    "# or in the window with --replay THIS_FILE.\n"
    "#\n"
    "# Input script format, one event per line, '#' starts a comment:\n"
    "#   frame N KEY...       keys that go down before the key poll of race frame N\n"
    "#                        (frames count 1, 2, 3, ... over the whole run)\n"
    "#   wait KEY...          keys for the next blocking point (title, crash wait, pause)\n"
    "#   clock N SECONDS...   the clock readings of frame N, in the order the frame takes them\n"
    "# KEY: Right Left Up Down Esc Space Enter Backspace F10 Shift Ctrl Alt, or one character.\n"
    "# The clock readings decide the wind (it is reseeded from the clock in every frame),\n"
    "# so with them the replay is exact.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The plan does not depend on the number of threads. One by default: the
  // threads meet once per searched frame, which costs more than it gains on a
  // machine whose cores are all busy (--threads 4 helps on an idle one).
  std::size_t threads = 1;
  if (args.size() >= 2 && args[0] == "--threads") {
    threads = std::clamp<std::size_t>(std::strtoul(args[1].c_str(), nullptr, 10), 1, 64);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) {
    std::cerr << "usage: marevol-pilot [--threads N] COURSEFILE OUTDIR\n";
    return 3;
  }
  const std::filesystem::path courseFile = std::filesystem::absolute(args[0]);
  const std::filesystem::path outDir = std::filesystem::absolute(args[1]);
  std::error_code made;
  std::filesystem::create_directories(outDir, made);
  if (!std::filesystem::is_directory(outDir)) {
    std::cerr << "pilot: cannot make the folder " << outDir.string() << ": "
              << (made ? made.message() : std::string("it is not a folder")) << "\n";
    return 3;
  }

  PlayerOptions options;
  options.limits.threads = threads;
  options.log = [](const std::string& line) { std::cerr << "pilot: " << line << "\n"; };
  PlanPlayer player(options);
  std::ostringstream traceText;
  Trace trace(traceText);
  Service svc(player, "");
  svc.setTrace(&trace);
  Game game(svc);
  game.defaultCourseFile = courseFile.string();
  player.game = &game;
  const int status = runToEnd(game);
  trace.flush();
  const RunSummary run = summariseTrace(traceText.str(), status);
  std::cerr << "pilot: " << run.completeFrames.size() << " courses completed, " << run.crashes << " crashes, "
            << (run.victory ? "victory" : "no victory") << ", " << player.searches << " plans\n";
  if (!run.victory || player.failed) return 1;

  int bad = 0;
  const std::size_t courses = run.completeFrames.size();
  std::uint64_t previous = 0;
  for (std::size_t k = 1; k <= courses + 1; ++k) {
    const bool all = k > courses;
    const std::uint64_t last = all ? run.completeFrames.back() : run.completeFrames[k - 1];
    const std::string title =
        all ? "The whole file: every course completed, ending in victory (\"SIEG\"); " + std::to_string(last) +
                  " race frames."
            : "Courses 1 to " + std::to_string(k) +
                  (k == courses ? std::string(", the last one, ending in victory (\"SIEG\")")
                                : ", then Esc in the first frame of course " + std::to_string(k + 1)) +
                  "; course " + std::to_string(k) + " is frames " + std::to_string(previous + 1) + ".." +
                  std::to_string(last) + " (" + std::to_string(last - previous) + " frames).";
    const bool lastCourse = !all && k == courses;
    const std::string comment = "# Replay of the courses of " + courseFile.filename().string() +
                                ", written by tools/pilot/pilot.cpp.\n" + kScriptHeader + "#\n# " + title + "\n";
    // The last course ends the file: its replay ends in victory like all.script.
    const std::string text = replayScript(comment, player.clocks, player.keys, last, !all && !lastCourse);
    const std::string name = all ? "all.script" : "course-" + std::to_string(k) + ".script";
    const std::filesystem::path target = outDir / name;
    // Through a temporary file renamed into place: a failure leaves the old replay.
    const std::string reason =
        replaceFile(target.string(), [&text](std::FILE* out) { return writeBytes(out, text.data(), text.size()); });
    if (!reason.empty()) {
      std::cerr << "pilot: cannot write " << target.string() << ": " << reason << "\n";
      return 1;
    }
    const RunSummary check = replayRun(courseFile.string(), 1, text);
    const bool ok = check.crashes == 0 && check.completeFrames.size() == (all ? courses : k) &&
                    check.victory == (all || lastCourse) &&
                    std::equal(check.completeFrames.begin(), check.completeFrames.end(), run.completeFrames.begin());
    std::cout << name << ": " << (all ? last : last - previous) << " frames"
              << (all ? "" : " (course " + std::to_string(k) + ")") << ", replay " << (ok ? "completes" : "FAILS")
              << "\n";
    if (!ok) ++bad;
    if (!all) previous = last;
  }
  for (const std::string& l : run.loads) std::cout << l << "\n";
  return bad == 0 ? 0 : 1;
}
