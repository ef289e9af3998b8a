/*
 * Turns the obstacle table of a race into the search's course model. The steps build on each
 * other: solid pixels, then the probe bits made from them, the open cells, the distances to the
 * finish and the passage from the start. If the start is free but the finish out of reach, the
 * distances are computed again, towards the furthest water reached. CourseModels keeps the
 * finished models under a lock and hands out the same one for an equal table.
 */
#include "tools/search/course_model.hpp"

#include <cmath>
#include <functional>
#include <queue>

#include "machine/numbers.hpp"
#include "sim/probes.hpp"

namespace marevol {

namespace {

// Dijkstra over the open cells (8 neighbours) from the `seeds`.
std::vector<float> distancesFrom(const CourseModel& m, const std::vector<int>& seeds) {
  std::vector<float> distance(m.open.size(), CourseModel::kUnreachable);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int c : seeds) {
    distance[static_cast<std::size_t>(c)] = 0;
    queue.push({0.0f, c});
  }
  while (!queue.empty()) {
    const auto [d, c] = queue.top();
    queue.pop();
    // A cell is queued again whenever a shorter way to it turns up; its older, longer entries are
    // dropped here.
    if (d > distance[static_cast<std::size_t>(c)]) continue;
    const int i = c % m.cellsX, j = c / m.cellsX;
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        if (di == 0 && dj == 0) continue;
        const int ni = i + di, nj = j + dj;
        if (ni < 0 || nj < 0 || ni >= m.cellsX || nj >= m.cellsY) continue;
        const int nc = nj * m.cellsX + ni;
        if (!m.open[static_cast<std::size_t>(nc)]) continue;
        // A straight step costs 2 pixels, a diagonal one about 2.83. A diagonal may pass between
        // two closed cells; passageFrom floods by the same rule, so that both agree on what is
        // reachable.
        const float nd = d + CourseModel::kCell * ((di != 0 && dj != 0) ? 1.41421356f : 1.0f);
        if (nd < distance[static_cast<std::size_t>(nc)]) {
          distance[static_cast<std::size_t>(nc)] = nd;
          queue.push({nd, nc});
        }
      }
  }
  return distance;
}

// The passage from the start; `reached` gets the cells reached from the start
// when the finish is out of reach.
Passage passageFrom(const CourseModel& m, std::vector<std::uint8_t>& reached) {
  Passage p;
  // The boat starts at course x 300 (scroll 0), bow up.
  p.furthestX = kBoatStartX;
  p.topRow = p.bottomRow = kBoatStartY;
  const int start = (kBoatStartY / CourseModel::kCell) * m.cellsX + kBoatStartX / CourseModel::kCell;
  // Both the exact start pixel, bow up, and its cell must be free. If not, `reached` stays empty,
  // so the caller checks startFree before reading it.
  p.startFree = !m.probesHit(0, kBoatStartX, kBoatStartY) && m.open[static_cast<std::size_t>(start)];
  if (!p.startFree) {
    p.reachesFinish = false;
    return p;
  }
  // Reads m.distance, which must already hold the distances to the finish.
  p.reachesFinish = m.distance[static_cast<std::size_t>(start)] < CourseModel::kUnreachable;
  if (p.reachesFinish) return p;
  // The finish is out of reach: flood the reachable water to find its end.
  reached.assign(m.open.size(), 0);
  std::vector<int> stack{start};
  reached[static_cast<std::size_t>(start)] = 1;
  int furthest = start % m.cellsX;
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    const int i = c % m.cellsX, j = c / m.cellsX;
    furthest = std::max(furthest, i);
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        const int ni = i + di, nj = j + dj;
        if (ni < 0 || nj < 0 || ni >= m.cellsX || nj >= m.cellsY) continue;
        const auto nc = static_cast<std::size_t>(nj * m.cellsX + ni);
        if (!m.open[nc] || reached[nc]) continue;
        reached[nc] = 1;
        stack.push_back(static_cast<int>(nc));
      }
  }
  p.furthestX = static_cast<long>(furthest) * CourseModel::kCell;
  // The limits start inverted so that the first reached cell sets both. Cells 10 to 12 of the
  // column give rows 20 to 25.
  p.topRow = kScreenHeight;
  p.bottomRow = -1;
  for (int j = 0; j < m.cellsY; ++j)
    if (reached[static_cast<std::size_t>(j * m.cellsX + furthest)]) {
      p.topRow = std::min(p.topRow, j * CourseModel::kCell);
      p.bottomRow = std::max(p.bottomRow, j * CourseModel::kCell + CourseModel::kCell - 1);
    }
  return p;
}

// The bits of probesHit (see CourseModel::hits), from the solid pixels a
// row of 64 at a time. Probes further than 64 pixels across leave it empty.
void buildHits(CourseModel& m) {
  for (const auto& heading : m.probes)
    for (const auto& [ox, oy] : heading)
      if (ox <= -64 || ox >= 64) return;
  const auto words = static_cast<std::size_t>((m.width + 63) / 64);
  // Each row of solid pixels as bits, with a word of water either side.
  const std::size_t padded = words + 2;
  std::vector<std::uint64_t> rows(padded * kScreenHeight, 0);
  for (std::size_t y = 0; y < kScreenHeight; ++y)
    for (std::size_t x = 0; x < static_cast<std::size_t>(m.width); ++x)
      if (m.solid[y * static_cast<std::size_t>(m.width) + x]) rows[y * padded + 1 + x / 64] |= 1ull << (x % 64);
  // The 64 bits of row y from bit `from` on (0 is the first bit of the pad).
  auto bitsAt = [&](std::size_t y, std::size_t from) {
    // With offsets between -63 and 63, `from` runs from 1 to words * 64 + 63, so r[w + 1] is at
    // most the last pad word. Shift 0 is handled apart because shifting a 64-bit value by 64 is
    // undefined.
    const std::uint64_t* r = &rows[y * padded];
    const std::size_t w = from / 64, shift = from % 64;
    return shift == 0 ? r[w] : (r[w] >> shift | r[w + 1] << (64 - shift));
  };
  m.hitWords = static_cast<int>(words);
  m.hits.assign(8 * kScreenHeight * words, 0);
  for (std::size_t h = 0; h < 8; ++h)
    for (long y = 0; y < kScreenHeight; ++y) {
      std::uint64_t* out = &m.hits[static_cast<std::size_t>(y) * words * 8 + h];
      for (const auto& [ox, oy] : m.probes[h]) {
        const long py = y + oy;
        // Bit x of word w stands for the pixel at 64 * w + x + ox. For w 0 and ox -3 the read
        // starts at bit 61, so bits 0 to 2 are water from the pad and bit 3 is pixel 0, as solidAt
        // would answer.
        for (std::size_t w = 0; w < words; ++w)
          out[w * 8] |=
              py < 0 || py >= kScreenHeight  // off the screen is solid
                  ? ~0ull
                  : bitsAt(static_cast<std::size_t>(py), static_cast<std::size_t>(64 + static_cast<long>(w * 64) + ox));
      }
    }
}

}  // namespace

CourseModel buildCourseModel(const RaceState& st) {
  CourseModel m;
  m.probes = support::probeOffsets();
  m.length = st.courseLength;
  long right = static_cast<long>(std::ceil(st.courseLength));
  for (int k = 1; k <= static_cast<int>(st.obstacleCount); ++k) {
    const auto n = static_cast<std::size_t>(k);
    right = std::max({right, static_cast<long>(std::ceil(st.obstX1[n])), static_cast<long>(std::ceil(st.obstX2[n]))});
  }
  // Length 3000.5 with no obstacle beyond it gives 3001 + 400 = 3401 columns. Whatever lies past
  // the upper limit is left out of the model.
  m.width = static_cast<int>(std::clamp<long>(right + 400, 640, 40000));
  m.solid.assign(static_cast<std::size_t>(m.width) * kScreenHeight, 0);
  Screen race;
  race.setColours(4, 11);
  for (int k = 1; k <= static_cast<int>(st.obstacleCount); ++k) {
    const auto n = static_cast<std::size_t>(k);
    if (passable(race.colourArgument(roundHalfEven(st.obstColor[n])))) continue;
    // The two corners may come in any order, and both belong to the rectangle. The loop bounds
    // below cut off what lies outside the model.
    const long x1 = static_cast<long>(roundHalfEven(std::min(st.obstX1[n], st.obstX2[n])));
    const long x2 = static_cast<long>(roundHalfEven(std::max(st.obstX1[n], st.obstX2[n])));
    const long y1 = static_cast<long>(roundHalfEven(std::min(st.obstY1[n], st.obstY2[n])));
    const long y2 = static_cast<long>(roundHalfEven(std::max(st.obstY1[n], st.obstY2[n])));
    for (long y = std::max(0L, y1); y <= std::min(199L, y2); ++y)
      for (long x = std::max(0L, x1); x <= std::min<long>(m.width - 1, x2); ++x)
        m.solid[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) + static_cast<std::size_t>(x)] = 1;
  }

  // Needs probes, width and solid to be complete. A later change to solid would not show in
  // probesHit, which reads these bits.
  buildHits(m);

  m.cellsX = (m.width + CourseModel::kCell - 1) / CourseModel::kCell;
  m.cellsY = kScreenHeight / CourseModel::kCell;
  m.open.assign(static_cast<std::size_t>(m.cellsX * m.cellsY), 0);
  for (int j = 0; j < m.cellsY; ++j)
    for (int i = 0; i < m.cellsX; ++i)
      for (int h = 0; h < 8; ++h)
        if (!m.probesHit(h, i * CourseModel::kCell, j * CourseModel::kCell)) {
          // Only the top left pixel of the cell is probed, and one heading that fits is enough.
          m.open[static_cast<std::size_t>(j * m.cellsX + i)] = 1;
          break;
        }
  // Course x is scroll + 300, so the test becomes x >= length - 55. Length 3000.5 gives 2946:
  // scroll 2646 + 355 = 3001 is enough, while x 2945 gives 3000 and is not.
  const long goal = static_cast<long>(std::ceil(st.courseLength)) - 55;  // scroll + 355 >= length
  std::vector<int> finish;
  for (int j = 0; j < m.cellsY; ++j)
    for (int i = 0; i < m.cellsX; ++i)
      if (m.open[static_cast<std::size_t>(j * m.cellsX + i)] && i * CourseModel::kCell >= goal)
        finish.push_back(j * m.cellsX + i);
  m.distance = distancesFrom(m, finish);
  std::vector<std::uint8_t> reached;
  m.passage = passageFrom(m, reached);
  if (m.passage.startFree && !m.passage.reachesFinish) {
    std::vector<int> end;
    for (int j = 0; j < m.cellsY; ++j) {
      // This column holds at least one reached cell, so `end` is not empty. reachesFinish stays
      // false and tells that the distances now lead to the end of the water.
      const int c = j * m.cellsX + static_cast<int>(m.passage.furthestX / CourseModel::kCell);
      if (reached[static_cast<std::size_t>(c)]) end.push_back(c);
    }
    m.distance = distancesFrom(m, end);
  }
  return m;
}

std::shared_ptr<const CourseModel> CourseModels::of(const RaceState& st) {
  // The lock is held through the build, so a second thread asking for the same course waits and
  // gets the finished model instead of building its own. Requests for other courses wait as well.
  const std::lock_guard<std::mutex> lock(mutex_);
  // Whole arrays are compared, entries past the count included, so tables that differ only there
  // get separate models.
  for (const Built& b : built_)
    if (b.length == st.courseLength && b.count == st.obstacleCount && b.x1 == st.obstX1 && b.y1 == st.obstY1 &&
        b.x2 == st.obstX2 && b.y2 == st.obstY2 && b.colour == st.obstColor)
      return b.model;
  auto model = std::make_shared<const CourseModel>(buildCourseModel(st));
  built_.push_back(
      Built{st.courseLength, st.obstacleCount, st.obstX1, st.obstY1, st.obstX2, st.obstY2, st.obstColor, model});
  return model;
}

}  // namespace marevol
