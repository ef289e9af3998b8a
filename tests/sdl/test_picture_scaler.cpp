// The window's scaler: its output, written straight into a surface and only
// for the rows that changed, is the two-step scaling computed pixel by pixel.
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
      auto row = [&](int sy) {
        return tx.weightB == 0 ? at(tx.a, sy) : blend(at(tx.a, sy), at(tx.b, sy), tx.weightB);
      };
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

TEST(PictureScaler, WritesTheTwoStepScalingIntoTheSurfaceAndOnlyTheRowsThatChanged) {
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
    std::vector<std::uint8_t> changed(sh, 0);
    std::vector<RowBand> bands;
    scaler.draw(src.data(), changed.data(), true, surface.data(), pitch, 0xFF000000u, bands);
    auto check = [&] {
      const std::vector<std::uint32_t> want = reference(src, sw, sh, d.w, d.h);
      for (int y = 0; y < d.h; ++y) {
        for (int x = 0; x < d.w; ++x)
          ASSERT_EQ(surface[static_cast<std::size_t>(y) * pitch + x], want[static_cast<std::size_t>(y) * d.w + x] | 0xFF000000u)
              << "at " << x << ", " << y;
        for (int x = d.w; x < pitch; ++x) ASSERT_EQ(surface[static_cast<std::size_t>(y) * pitch + x], 0xDEADBEEFu);
      }
    };
    check();
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].first, 0);
    EXPECT_EQ(bands[0].last, d.h);

    // Two source rows change: only the output rows that depend on them are
    // written (the rest of the surface is scribbled over to prove it).
    for (int y = 0; y < d.h; ++y) surface[static_cast<std::size_t>(y) * pitch] ^= 0;
    const int rows[] = {3, 11};
    for (int r : rows) {
      changed[static_cast<std::size_t>(r)] = 1;
      for (int x = 0; x < sw; ++x) src[static_cast<std::size_t>(r) * sw + x] = (x % 3 == 0) ? 0xFFFF55 : 0x000000;
    }
    const std::vector<std::uint32_t> before = surface;
    bands.clear();
    scaler.draw(src.data(), changed.data(), false, surface.data(), pitch, 0xFF000000u, bands);
    check();
    int written = 0;
    for (const RowBand& b : bands) {
      EXPECT_LT(b.first, b.last);
      written += b.last - b.first;
    }
    const std::vector<ScaleTap> yt = scaleTaps(sh, d.h);
    int depending = 0;
    for (const ScaleTap& t : yt) depending += (t.a == 3 || t.b == 3 || t.a == 11 || t.b == 11) ? 1 : 0;
    EXPECT_EQ(written, depending);
    // Rows outside the bands are untouched.
    for (int y = 0; y < d.h; ++y) {
      bool inBand = false;
      for (const RowBand& b : bands) inBand = inBand || (y >= b.first && y < b.last);
      if (inBand) continue;
      for (int x = 0; x < pitch; ++x)
        ASSERT_EQ(surface[static_cast<std::size_t>(y) * pitch + x], before[static_cast<std::size_t>(y) * pitch + x]);
    }
  }
}

TEST(PictureScaler, NothingChangedWritesNothing) {
  PictureScaler scaler;
  scaler.resize(8, 4, 16, 12);
  std::vector<std::uint32_t> src(32, 0x123456), surface(16 * 12, 0);
  std::vector<std::uint8_t> changed(4, 0);
  std::vector<RowBand> bands;
  scaler.draw(src.data(), changed.data(), false, surface.data(), 16, 0, bands);
  EXPECT_TRUE(bands.empty());
  for (std::uint32_t v : surface) ASSERT_EQ(v, 0u);
}

}  // namespace
}  // namespace marevol::sdl
