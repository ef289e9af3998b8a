// The window's icon: the game's boat, red hull and white sail on the water,
// carried into an SDL surface colour for colour.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/boat_icon.hpp"
#include "platform/sdl/window_icon.hpp"

namespace marevol::sdl {
namespace {

bool same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(WindowIcon, IsTheBoatOnTheWaterAtEverySize) {
  const Rgb water = kDisplayColours[9], hull = kDisplayColours[4], sail = kDisplayColours[15];
  for (int size : {kBoatIconMinSize, 48, 64, 256}) {
    SCOPED_TRACE(size);
    const std::vector<Rgb> picture = drawBoatIcon(size);
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(size * size));
    auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y * size + x)]; };
    // Water all round the margin.
    for (int i = 0; i < size; ++i) {
      EXPECT_TRUE(same(at(i, 0), water) && same(at(i, size - 1), water) && same(at(0, i), water) &&
                  same(at(size - 1, i), water));
    }
    // Only the three colours; the hull's outline (its long sides span about
    // two thirds of the icon, much thinned by the scaling at small sizes) and the sail both there,
    // the hull's middle near the icon's middle.
    long hullCount = 0, sailCount = 0, hullX = 0, hullY = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const Rgb c = at(x, y);
        if (same(c, hull))
          ++hullCount, hullX += x, hullY += y;
        else if (same(c, sail))
          ++sailCount;
        else
          EXPECT_TRUE(same(c, water)) << x << "," << y;
      }
    EXPECT_GT(hullCount, size / 4);
    EXPECT_GT(sailCount, 0);
    ASSERT_GT(hullCount, 0);
    EXPECT_NEAR(static_cast<double>(hullX) / hullCount, size / 2.0, size / 6.0);
    EXPECT_NEAR(static_cast<double>(hullY) / hullCount, size / 2.0, size / 6.0);
  }
}

TEST(WindowIcon, OutOfRangeSizesDrawNothing) {
  EXPECT_TRUE(drawBoatIcon(kBoatIconMinSize - 1).empty());
  EXPECT_TRUE(drawBoatIcon(kBoatIconMaxSize + 1).empty());
}

TEST(WindowIcon, SurfaceHoldsThePictureColourForColour) {
  constexpr int kSize = 64;
  const std::vector<Rgb> picture = drawBoatIcon(kSize);
  const UniqueSurface surface = iconSurface(picture, kSize);
  ASSERT_TRUE(surface) << SDL_GetError();
  EXPECT_EQ(surface->w, kSize);
  EXPECT_EQ(surface->h, kSize);
  int differing = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      std::uint8_t r, g, b;
      const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 3;
      Uint32 value = 0;
      for (int i = 0; i < 3; ++i) value |= static_cast<Uint32>(p[i]) << (8 * i);  // little-endian 24-bit
      SDL_GetRGB(value, surface->format, &r, &g, &b);
      if (!same({r, g, b}, picture[static_cast<std::size_t>(y * kSize + x)])) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST(WindowIcon, APictureOfTheWrongSizeGivesNoSurface) {
  const std::vector<Rgb> picture = drawBoatIcon(32);
  EXPECT_FALSE(iconSurface(picture, 31));
  EXPECT_FALSE(iconSurface(picture, 0));
  EXPECT_FALSE(iconSurface({}, 32));
}

}  // namespace
}  // namespace marevol::sdl
