// Scales the 640 x 200 picture to the window without blur: the picture is
// taken up by whole factors with nearest neighbour (to the first multiple at
// or above the final size), and only the remaining step to the final size is
// linear. So every screen pixel becomes an even block, and a seam between two
// blocks shows at most one output pixel blended from the two.
//
// The scaler computes that result directly, one output row from at most two
// horizontally scaled source rows, and writes it straight into the caller's
// pixels (the window surface). Only the output pixels that depend on a
// changed source pixel are written: per source row, the span of columns that
// changed. Pixels are 0x00RRGGBB.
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

// The columns [first, last) of a source row that changed (none when first >= last).
struct Span {
  int first = 0, last = 0;
  bool empty() const { return first >= last; }
};

// A rectangle of output pixels written by one draw.
struct DrawnRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class PictureScaler {
 public:
  // Prepares for a source of srcW x srcH pixels shown at dstW x dstH.
  void resize(int srcW, int srcH, int dstW, int dstH);
  int width() const { return dstW_; }
  int height() const { return dstH_; }

  // Scales the changed columns of the source rows (`changed`, srcH spans;
  // every pixel when `all`) and writes each output pixel that depends on one
  // of them to out + y * pitch + x (pitch in pixels), ORed with `orMask`. The
  // written pixels are appended to `rects` (adjacent rows with the same
  // columns as one rectangle).
  void draw(const std::uint32_t* source, const Span* changed, bool all, std::uint32_t* out, std::ptrdiff_t pitch,
            std::uint32_t orMask, std::vector<DrawnRect>& rects);

 private:
  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0;
  std::vector<ScaleTap> xTaps_, yTaps_;
  std::vector<int> colFirst_, colLast_;  // per source column: the output columns that use it
  std::vector<std::uint32_t> hrows_;     // each source row scaled horizontally
  std::vector<Span> hspan_;              // per source row, the output columns redone in this draw
};

}  // namespace marevol::sdl
