// Scales the 640 x 200 picture to the window without blur: the picture is
// taken up by whole factors with nearest neighbour (to the first multiple at
// or above the final size), and only the remaining step to the final size is
// linear. So every screen pixel becomes an even block, and a seam between two
// blocks shows at most one output pixel blended from the two.
//
// The scaler computes that result directly, one output row from at most two
// horizontally scaled source rows, and writes it straight into the caller's
// pixels (the window surface). Only the output rows that depend on a changed
// source row are written. Pixels are 0x00RRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marevol::sdl {

// One output position along an axis: source index `a`, and the share (0..256)
// of the next source index `b` blended in.
struct ScaleTap {
  int a = 0, b = 0;
  int weightB = 0;  // 0: pure a
};

// Taps for `dst` output pixels from `src` source pixels: nearest neighbour to
// the smallest whole multiple of `src` not below `dst`, then linear to `dst`.
std::vector<ScaleTap> scaleTaps(int src, int dst);

// Blends two 0x00RRGGBB colours; `weightB` 0..256.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weightB) {
  const auto w = static_cast<std::uint32_t>(weightB), v = 256u - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

// A band of output rows written by one draw: [first, last).
struct RowBand {
  int first = 0, last = 0;
};

class PictureScaler {
 public:
  // Prepares for a source of srcW x srcH pixels shown at dstW x dstH.
  void resize(int srcW, int srcH, int dstW, int dstH);
  int width() const { return dstW_; }
  int height() const { return dstH_; }

  // Scales the source rows flagged in `changed` (srcH flags; every row when
  // `all`) and writes each output row that depends on one of them to
  // out + y * pitch (in pixels), every pixel ORed with `orMask`. The written
  // rows are appended to `bands` as runs of adjacent rows.
  void draw(const std::uint32_t* source, const std::uint8_t* changed, bool all, std::uint32_t* out,
            std::ptrdiff_t pitch, std::uint32_t orMask, std::vector<RowBand>& bands);

 private:
  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
  std::vector<ScaleTap> xTaps_, yTaps_;
  std::vector<std::uint32_t> hrows_;  // each source row scaled horizontally
  std::vector<std::uint8_t> dirty_;   // per source row, for the draw under way
};

}  // namespace marevol::sdl
