// The checks of each course's obstacles (colours, coordinates, the boat's
// start) and of what a finished course leaves on the screen for the next.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "display/course_view.hpp"
#include "machine/numbers.hpp"
#include "sim/probes.hpp"
#include "state/race_rules.hpp"
#include "support/probe_offsets.hpp"
#include "tools/course/checker.hpp"
#include "tools/course/course_screen.hpp"
#include "tools/course/course_text.hpp"

namespace marevol::checker {

namespace {

// The largest horizontal movement of one frame (target speed 12).
constexpr int kMaxStep = 12;
// The water's left edge: the course's x left of it is cut to it before drawing.
constexpr int kWaterLeft = 110;

const char* const kColourNames[16] = {"black (shows as light cyan in the race)",
                                      "blue",
                                      "green",
                                      "cyan",
                                      "red",
                                      "magenta",
                                      "brown",
                                      "light grey",
                                      "dark grey",
                                      "light blue, the water",
                                      "light green",
                                      "light cyan",
                                      "light red",
                                      "light magenta",
                                      "yellow",
                                      "white"};

// ---------------------------------------------------------------------------
// The boat at its start: the probe points of every heading and the hull's
// pixels, placed and drawn by the game's own code.

struct StartFootprint {
  std::array<std::array<std::pair<int, int>, 6>, 8> probes{};
  int hullX1 = 0, hullY1 = 0, hullX2 = 0, hullY2 = 0;  // bounding box of the hull's pixels
  int reachX = 0;  // the furthest screen x of a probe point or the hull, whatever the heading
};

const StartFootprint& startFootprint() {
  static const StartFootprint fp = [] {
    StartFootprint f;
    const support::ProbeOffsets& offsets = support::probeOffsets();
    for (std::size_t h = 0; h < 8; ++h)
      for (std::size_t n = 0; n < 6; ++n)
        f.probes[h][n] = {kBoatStartX + offsets[h][n].first, kBoatStartY + offsets[h][n].second};
    Screen screen;
    drawStartBoat(screen, kBoatStartX, kBoatStartY);
    f.hullX1 = kScreenWidth, f.hullY1 = kScreenHeight, f.hullX2 = -1, f.hullY2 = -1;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (screen.pixelColour(x, y) == 4) {
          f.hullX1 = std::min(f.hullX1, x), f.hullX2 = std::max(f.hullX2, x);
          f.hullY1 = std::min(f.hullY1, y), f.hullY2 = std::max(f.hullY2, y);
        }
    f.reachX = f.hullX2;
    for (const auto& heading : f.probes)
      for (const auto& point : heading) f.reachX = std::max(f.reachX, point.first);
    return f;
  }();
  return fp;
}

// The pixels at the boat's start that what a finished course leaves behind
// must not cover: every probe point and the hull's box, and their bounds.
struct LeftoverProbe {
  std::vector<std::pair<int, int>> points;
  int x1 = kScreenWidth, x2 = -1, y1 = kScreenHeight, y2 = -1;
};

const LeftoverProbe& leftoverProbe() {
  static const LeftoverProbe probe = [] {
    const StartFootprint& fp = startFootprint();
    LeftoverProbe p;
    for (const auto& heading : fp.probes)
      for (const auto& point : heading) p.points.push_back(point);
    for (int y = fp.hullY1; y <= fp.hullY2; ++y)
      for (int x = fp.hullX1; x <= fp.hullX2; ++x) p.points.emplace_back(x, y);
    for (const auto& [x, y] : p.points) {
      p.x1 = std::min(p.x1, x), p.x2 = std::max(p.x2, x);
      p.y1 = std::min(p.y1, y), p.y2 = std::max(p.y2, y);
    }
    return p;
  }();
  return probe;
}

// The obstacle alone on open water at the given scroll, drawn by the game.
Screen drawAlone(const CheckedObstacle& o, float scroll) {
  Screen screen = waterScreen();
  RaceState st;
  putCourse(st, {o}, -30000);
  suppressErasing(st);
  st.scroll = scroll;
  drawCourse(screen, st);
  return screen;
}

bool solidAt(const Screen& screen, int x, int y) { return !passable(screen.pixelColour(x, y)); }

// The colour an obstacle's colour number draws in during the race.
int drawnColour(float colour) {
  static const Screen race = waterScreen();
  return race.colourArgument(roundHalfEven(colour));
}

}  // namespace

void Checker::checkObstacles(const CheckedCourse& c) {
  const StartFootprint& fp = startFootprint();
  for (std::size_t k = 0; k < c.obstacles.size(); ++k) {
    const CheckedObstacle& o = c.obstacles[k];
    const int record = static_cast<int>(k) + 1;
    const std::string who = "obstacle " + std::to_string(record) + " (" + numberText(o.x1) + "," + numberText(o.y1) +
                            " to " + numberText(o.x2) + "," + numberText(o.y2) + ")";
    if (o.x1 > o.x2)
      warn(kObstacle, "trail", c.number, record, o.offset,
           who +
               ": x1 is larger than x2; it is drawn, but as it scrolls it leaves a trail of its colour on the "
               "water (give the left edge first)");

    const int colour = drawnColour(o.colour);
    if (o.colour != std::floor(o.colour) || o.colour < 0 || o.colour > 15)
      warn(kObstacle, "colour-range", c.number, record, o.offset,
           who + ": colour " + numberText(o.colour) + " is not a colour number 0..15; it draws as " +
               std::to_string(colour) + " (" + kColourNames[colour] + ")" +
               (o.colour == -1 ? ", the text colour of the race" : ""));
    if (passable(colour))
      warn(kObstacle, "passable", c.number, record, o.offset,
           who + ": it draws in colour " + std::to_string(colour) + " (" + kColourNames[colour] +
               "), which the boat sails through" +
               (colour == kWaterColour ? " and which does not show on the water" : ""));

    // The scrolled x of an obstacle's edges: left of the water they are cut
    // to x 110 before they are drawn, so only a value beyond the right end of
    // the 16-bit range reaches the screen unclamped... and is clamped there.
    auto outside = [](long double v) { return v < -32768.0L || v > 32767.0L; };
    for (float x : {o.x1, o.x2}) {
      if (x > 32767.0f) {
        warn(kObstacle, "coordinate-range", c.number, record, o.offset,
             who + ": x " + numberText(x) + " is beyond 32767, the end of the screen's 16-bit coordinates: " +
                 "while its scrolled x stays beyond it, the game clamps it to 32767 (courses should keep x " +
                 "within 0..32767)");
        break;
      }
    }
    bool outside16 = false;
    for (float y : {o.y1, o.y2}) {
      if (outside(y)) {
        outside16 = true;
        warn(kObstacle, "coordinate-range", c.number, record, o.offset,
             who + ": y " + numberText(y) + " is outside the screen's 16-bit coordinates -32768..32767; the " +
                 "game clamps it there");
        break;
      }
    }

    // Parts the boat can never meet: rows off the screen, the water left of
    // x 110 (under the panel), and the course beyond where the race ends.
    const float top = std::min(o.y1, o.y2), bottom = std::max(o.y1, o.y2);
    if (outside16) {
      // said above
    } else if (bottom < 0 || top > kScreenHeight - 1)
      warn(kObstacle, "rows-outside", c.number, record, o.offset,
           who + ": it lies wholly outside the screen's rows 0.." + std::to_string(kScreenHeight - 1) +
               ": it is never seen and never touched");
    else if (top < 0 || bottom > kScreenHeight - 1)
      warn(kObstacle, "rows-outside", c.number, record, o.offset,
           who + ": its rows beyond 0.." + std::to_string(kScreenHeight - 1) + " are off the screen: only rows " +
               numberText(std::max(top, 0.0f)) + ".." +
               numberText(std::min(bottom, static_cast<float>(kScreenHeight - 1))) + " are seen or touched");
    if (std::max(o.x1, o.x2) <= kWaterLeft)
      warn(kObstacle, "under-panel", c.number, record, o.offset,
           who + ": it lies wholly left of x " + std::to_string(kWaterLeft) +
               ", under the panel: the game shows it only as a one-pixel column at x " + std::to_string(kWaterLeft) +
               ", the water's left edge, and the boat never reaches it");
    // The boat's probes meet course x up to about the last scroll before the
    // finish plus reachX (one more for the rounding of the drawn edge).
    const long double reach = static_cast<long double>(c.length) - kFinishReach + fp.reachX + 1;
    // (An obstacle that reaches the finish line marks it, as the default
    // courses' buoys do: it is meant to be seen there, not met.)
    if (static_cast<long double>(std::min(o.x1, o.x2)) > reach && std::max(o.x1, o.x2) < c.length)
      warn(kObstacle, "behind-finish", c.number, record, o.offset,
           who + ": it lies behind the finish: the course is finished once the boat's start has come within " +
               std::to_string(kFinishReach) + " of its length " + numberText(c.length) +
               ", before any part of the boat can meet course x beyond " + numberText(static_cast<float>(reach)) +
               ": it is drawn but can never be touched (start it at x " + numberText(static_cast<float>(reach)) +
               " or before for the boat to meet it, or let it reach the finish line to mark it)");

    if (!passable(colour)) {
      const Screen alone = drawAlone(o, 0);
      std::string covered;
      for (const auto& [x, y] : fp.probes[0])
        if (covered.empty() && solidAt(alone, x, y))
          covered = "the probe point (" + std::to_string(x) + "," + std::to_string(y) +
                    ") of the boat's start: the boat crashes in its first frame";
      if (covered.empty()) {
        for (int y = fp.hullY1; y <= fp.hullY2 && covered.empty(); ++y)
          for (int x = fp.hullX1; x <= fp.hullX2 && covered.empty(); ++x)
            if (solidAt(alone, x, y))
              covered = "the boat's hull at its start (x " + std::to_string(fp.hullX1) + ".." +
                        std::to_string(fp.hullX2) + ", y " + std::to_string(fp.hullY1) + ".." +
                        std::to_string(fp.hullY2) + "): the boat crashes as soon as it turns or moves";
      }
      for (int h = 1; h < 8 && covered.empty(); ++h)
        for (const auto& [x, y] : fp.probes[static_cast<std::size_t>(h)])
          if (covered.empty() && solidAt(alone, x, y))
            covered.append("the probe point (")
                .append(std::to_string(x))
                .append(",")
                .append(std::to_string(y))
                .append(") of heading ")
                .append(std::to_string(h))
                .append(" at the boat's start: the boat crashes if it turns there");
      if (!covered.empty())
        warn(kObstacle, "start-covered", c.number, record, o.offset,
             std::string(who).append(" covers ").append(covered));
    }
  }
  if (c.length <= kFinishReach)
    warn(kObstacle, "finished-at-once", c.number, 0, c.offset,
         "course " + std::to_string(c.number) + " has length " + numberText(c.length) + " (its largest x2), which is " +
             std::to_string(kFinishReach) + " or less: it is finished in its first frame");
  if (!c.terminated)
    warn(kObstacle, "no-terminator", c.number, static_cast<int>(c.obstacles.size()), c.obstacles.back().offset,
         "course " + std::to_string(c.number) +
             " is not ended by -1: the end of the file ends it, so it must stay the last course (a course "
             "added after it would become part of it)");
}

void Checker::checkLeftovers(const CheckedCourse& now, const CheckedCourse& next) {
  // The game never clears the water between courses: what a course shows at
  // its finish stays on the screen, except where the next course's obstacles
  // of the same slots erase the strips they moved away from. Here the end of
  // each course is drawn with the game's course drawing at every scroll the
  // finish can be reached with, then the first picture of the next course, and
  // the boat's start is looked at.
  const LeftoverProbe& probe = leftoverProbe();
  const std::vector<std::pair<int, int>>& points = probe.points;
  const int px1 = probe.x1, px2 = probe.x2, py1 = probe.y1, py2 = probe.y2;
  // Only the boxes of this course's obstacles, and the next course's finish
  // line, can be solid below where the next course's own picture is not
  // (this course's finish line is erased by the next course's first
  // drawing): when none of them, at any of the scrolls below, comes near
  // the boat's start, nothing is left there.
  const float firstScroll = now.length <= kFinishReach ? -3.0f : std::ceil(now.length - kFinishReach);
  const long double lastScroll = static_cast<long double>(firstScroll) + kMaxStep + 3;
  bool near = next.length >= static_cast<float>(px1 - 2) && next.length <= static_cast<float>(px2 + 2);
  for (const CheckedObstacle& o : now.obstacles) {
    const long double left = std::max(110.0L, static_cast<long double>(std::min(o.x1, o.x2)) - lastScroll) - 2;
    const long double right = std::max(110.0L, static_cast<long double>(std::max(o.x1, o.x2)) - firstScroll) + 2;
    const long double top = static_cast<long double>(std::min(o.y1, o.y2)) - 2;
    const long double bottom = static_cast<long double>(std::max(o.y1, o.y2)) + 2;
    if (!(right < px1 || left > px2 || bottom < py1 || top > py2)) near = true;
  }
  if (!near) return;
  // The next course's own first picture, to tell its own obstacles apart.
  Screen own = waterScreen();
  {
    RaceState st;
    putCourse(st, next.obstacles, -30000);
    suppressErasing(st);
    drawCourse(own, st);
  }
  const float first = now.length <= kFinishReach ? -3.0f : std::ceil(now.length - kFinishReach);
  bool reported = false;
  for (int step = 0; step <= kMaxStep + 3 && !reported; ++step) {
    Screen screen = waterScreen();
    RaceState st;
    putCourse(st, now.obstacles, now.length);
    st.scroll = first + static_cast<float>(step);
    drawCourse(screen, st);
    drawCourse(screen, st);
    const RaceState atFinish = st;
    putCourse(st, next.obstacles, next.length);
    st.scroll = 0;
    drawCourse(screen, st);
    for (const auto& [x, y] : points) {
      if (!solidAt(screen, x, y) || solidAt(own, x, y)) continue;
      int slot = 0;
      for (int k = 1; k <= kArraySize && slot == 0; ++k) {
        const auto n = static_cast<std::size_t>(k);
        const float x1 = std::min(atFinish.drawnX1[n], atFinish.drawnX2[n]);
        const float x2 = std::max(atFinish.drawnX1[n], atFinish.drawnX2[n]);
        const float y1 = std::min(atFinish.drawnY1[n], atFinish.drawnY2[n]);
        const float y2 = std::max(atFinish.drawnY1[n], atFinish.drawnY2[n]);
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (k <= static_cast<int>(now.obstacles.size()) && fx >= x1 && fx <= x2 && fy >= y1 && fy <= y2) slot = k;
      }
      const std::uint64_t offset = slot > 0 ? now.obstacles[static_cast<std::size_t>(slot - 1)].offset : now.offset;
      warn(kLeftover, "leftover", now.number, slot, offset,
           "what course " + std::to_string(now.number) + " shows at its finish" +
               (slot > 0 ? " (obstacle " + std::to_string(slot) + ")" : std::string()) +
               " stays on the screen into course " + std::to_string(next.number) + " and covers (" + std::to_string(x) +
               "," + std::to_string(y) +
               ") at the boat's start: the boat can crash at once there (keep the last 250 pixels before a "
               "finish free of obstacles in rows the boat uses)");
      reported = true;
      break;
    }
  }
}

}  // namespace marevol::checker
