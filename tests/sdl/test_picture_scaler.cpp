// The window's scaler: its output, written straight into a surface and only
// where the source changed, is the two-step scaling computed pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/picture_scaler.hpp"

namespace marevol::sdl {
namespace {

// The definition: each output pixel from the taps of its column and row.
std::vector<std::uint32_t> reference(const std::vector<std::uint32_t>& src, int sw, int sh, int dw, int dh) {
  const std::vector<ScaleTap> xt = scaleTaps(sw, dw), yt = scaleTaps(sh, dh);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh);
  auto at = [&](int x, int y) { return src[static_cast<std::size_t>(y) * sw + x]; };
  for (int y = 0; y < dh; ++y) {
    const ScaleTap& ty = yt[static_cast<std::size_t>(y)];
    for (int x = 0; x < dw; ++x) {
      const ScaleTap& tx = xt[static_cast<std::size_t>(x)];
      auto row = [&](int sy) { return tx.weightB == 0 ? at(tx.a, sy) : blend(at(tx.a, sy), at(tx.b, sy), tx.weightB); };
      const std::uint32_t a = row(ty.a), b = row(ty.b);
      out[static_cast<std::size_t>(y) * dw + x] = ty.weightB == 0 || a == b ? a : blend(a, b, ty.weightB);
    }
  }
  return out;
}

std::vector<std::uint32_t> randomPicture(int w, int h, std::mt19937& rng) {
  // A few colours in runs, like the game's screen.
  const std::uint32_t colours[] = {0x5555FF, 0xAA0000, 0xFFFFFF, 0x55FFFF, 0x00AA00};
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
  std::uint32_t c = colours[0];
  for (auto& v : p) {
    if (rng() % 7 == 0) c = colours[rng() % 5];
    v = c;
  }
  return p;
}

struct Size {
  int w, h;
};

bool inside(const std::vector<DrawnRect>& rects, int x, int y) {
  for (const DrawnRect& r : rects)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

TEST(PictureScaler, WritesTheTwoStepScalingIntoTheSurfaceAndOnlyWhereTheSourceChanged) {
  constexpr int sw = 64, sh = 20;
  const Size sizes[] = {{64, 20}, {128, 40}, {64, 48}, {96, 72}, {640, 480}, {383, 291}, {50, 13}};
  std::mt19937 rng(7);
  for (const Size& d : sizes) {
    SCOPED_TRACE(std::to_string(d.w) + " x " + std::to_string(d.h));
    PictureScaler scaler;
    scaler.resize(sw, sh, d.w, d.h);
    // The surface is wider than the picture and holds other pixels: they stay.
    const int pitch = d.w + 5;
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(pitch) * d.h, 0xDEADBEEF);
    std::vector<std::uint32_t> src = randomPicture(sw, sh, rng);
    std::vector<Span> changed(sh);
    std::vector<DrawnRect> rects;
    scaler.draw(src.data(), changed.data(), true, surface.data(), pitch, 0xFF000000u, rects);
    auto check = [&] {
      const std::vector<std::uint32_t> want = reference(src, sw, sh, d.w, d.h);
      for (int y = 0; y < d.h; ++y) {
        for (int x = 0; x < d.w; ++x)
          ASSERT_EQ(surface[static_cast<std::size_t>(y) * pitch + x],
                    want[static_cast<std::size_t>(y) * d.w + x] | 0xFF000000u)
              << "at " << x << ", " << y;
        for (int x = d.w; x < pitch; ++x) ASSERT_EQ(surface[static_cast<std::size_t>(y) * pitch + x], 0xDEADBEEFu);
      }
    };
    check();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].w, d.w);
    EXPECT_EQ(rects[0].h, d.h);

    // A few pixels change in two rows: only the output pixels that depend on
    // them are written, and the picture is the whole scaling again.
    struct Change {
      int row, first, last;
    };
    const Change changes[] = {{3, 10, 13}, {11, 40, 41}, {12, 0, 2}, {19, 60, 64}};
    for (const Change& c : changes) {
      changed[static_cast<std::size_t>(c.row)] = Span{c.first, c.last};
      for (int x = c.first; x < c.last; ++x) src[static_cast<std::size_t>(c.row) * sw + x] ^= 0x00FFFFFF;
    }
    const std::vector<std::uint32_t> before = surface;
    rects.clear();
    scaler.draw(src.data(), changed.data(), false, surface.data(), pitch, 0xFF000000u, rects);
    check();
    const std::vector<ScaleTap> xt = scaleTaps(sw, d.w), yt = scaleTaps(sh, d.h);
    long written = 0, needed = 0;
    for (int y = 0; y < d.h; ++y) {
      for (int x = 0; x < pitch; ++x) {
        const bool in = x < d.w && inside(rects, x, y);
        if (!in) {
          ASSERT_EQ(surface[static_cast<std::size_t>(y) * pitch + x], before[static_cast<std::size_t>(y) * pitch + x]);
        }
        written += in ? 1 : 0;
        if (x >= d.w) continue;
        const ScaleTap& tx = xt[static_cast<std::size_t>(x)];
        const ScaleTap& ty = yt[static_cast<std::size_t>(y)];
        bool depends = false;
        for (const Change& c : changes)
          for (int sy : {ty.a, ty.b})
            for (int sx : {tx.a, tx.b}) depends = depends || (sy == c.row && sx >= c.first && sx < c.last);
        if (depends) {
          ++needed;
          ASSERT_TRUE(in) << "a pixel that depends on a change was not written: " << x << ", " << y;
        }
      }
    }
    // Rows that blend two source rows take the columns of both: a little more
    // than needed (when shrinking, rows far apart can share an output row),
    // never the whole picture.
    if (d.w >= sw && d.h >= sh) {
      EXPECT_LE(written, 3 * needed);
    }
    EXPECT_LT(written, static_cast<long>(d.w) * d.h / 4);
  }
}

TEST(PictureScaler, NothingChangedWritesNothing) {
  PictureScaler scaler;
  scaler.resize(8, 4, 16, 12);
  std::vector<std::uint32_t> src(32, 0x123456), surface(16 * 12, 0);
  std::vector<Span> changed(4);
  std::vector<DrawnRect> rects;
  scaler.draw(src.data(), changed.data(), false, surface.data(), 16, 0, rects);
  EXPECT_TRUE(rects.empty());
  for (std::uint32_t v : surface) ASSERT_EQ(v, 0u);
}

}  // namespace
}  // namespace marevol::sdl
