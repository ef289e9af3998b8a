#include "platform/sdl/picture_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace marevol::sdl {

std::vector<ScaleTap> scaleTaps(int src, int dst) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(dst, 0)));
  if (src <= 0 || dst <= 0) return taps;
  // The whole factor that reaches or passes the final size: the linear step
  // then only shrinks (by less than the whole factor), so a seam between two
  // screen pixels is never blended over more than one output pixel.
  const int k = std::max(1, (dst + src - 1) / src);
  const int m = src * k;  // size after the whole-factor step
  for (int i = 0; i < dst; ++i) {
    ScaleTap& t = taps[static_cast<std::size_t>(i)];
    if (m == dst) {
      t.a = t.b = i / k;
      continue;
    }
    // Linear from m to dst, sampling at pixel centres (as a texture filter does).
    double u = (i + 0.5) * m / dst - 0.5;
    if (u < 0.0) u = 0.0;
    const int j0 = std::min(static_cast<int>(std::floor(u)), m - 1);
    const int j1 = std::min(j0 + 1, m - 1);
    const int w = static_cast<int>(std::lround((u - j0) * 256.0));
    t.a = j0 / k;
    t.b = j1 / k;
    t.weightB = t.a == t.b ? 0 : std::clamp(w, 0, 256);
    if (t.weightB == 256) {
      t.a = t.b;
      t.weightB = 0;
    }
    if (t.weightB == 0) t.b = t.a;
  }
  return taps;
}

void PictureScaler::resize(int srcW, int srcH, int dstW, int dstH) {
  if (srcW == srcW_ && srcH == srcH_ && dstW == dstW_ && dstH == dstH_) return;
  srcW_ = srcW;
  srcH_ = srcH;
  dstW_ = std::max(dstW, 0);
  dstH_ = std::max(dstH, 0);
  xTaps_ = scaleTaps(srcW_, dstW_);
  yTaps_ = scaleTaps(srcH_, dstH_);
  colFirst_.assign(static_cast<std::size_t>(std::max(srcW_, 0)), dstW_);
  colLast_.assign(static_cast<std::size_t>(std::max(srcW_, 0)), 0);
  for (int x = 0; x < dstW_; ++x) {
    const ScaleTap& t = xTaps_[static_cast<std::size_t>(x)];
    for (int c : {t.a, t.b}) {
      colFirst_[static_cast<std::size_t>(c)] = std::min(colFirst_[static_cast<std::size_t>(c)], x);
      colLast_[static_cast<std::size_t>(c)] = std::max(colLast_[static_cast<std::size_t>(c)], x + 1);
    }
  }
  hrows_.assign(static_cast<std::size_t>(srcH_) * dstW_, 0);
  hspan_.assign(static_cast<std::size_t>(std::max(srcH_, 0)), Span{});
}

void PictureScaler::draw(const std::uint32_t* source, const Span* changed, bool all, std::uint32_t* out,
                         std::ptrdiff_t pitch, std::uint32_t orMask, std::vector<DrawnRect>& rects) {
  if (dstW_ == 0 || dstH_ == 0) return;
  const auto w = static_cast<std::size_t>(srcW_);
  bool any = false;
  for (int y = 0; y < srcH_; ++y) {
    Span& h = hspan_[static_cast<std::size_t>(y)];
    const Span c = all ? Span{0, srcW_} : changed[y];
    if (c.empty()) {
      h = Span{};
      continue;
    }
    // The output columns that use a changed source column (the taps only
    // grow from left to right, so they are one run).
    h = Span{colFirst_[static_cast<std::size_t>(std::max(c.first, 0))],
             colLast_[static_cast<std::size_t>(std::min(c.last, srcW_) - 1)]};
    if (h.empty()) continue;
    any = true;
    const std::uint32_t* in = source + static_cast<std::size_t>(y) * w;
    std::uint32_t* row = &hrows_[static_cast<std::size_t>(y) * dstW_];
    for (int x = h.first; x < h.last; ++x) {
      const ScaleTap& t = xTaps_[static_cast<std::size_t>(x)];
      row[x] = t.weightB == 0 ? in[t.a] : blend(in[t.a], in[t.b], t.weightB);
    }
  }
  if (!any) return;
  for (int y = 0; y < dstH_; ++y) {
    const ScaleTap& t = yTaps_[static_cast<std::size_t>(y)];
    const Span& sa = hspan_[static_cast<std::size_t>(t.a)];
    const Span& sb = hspan_[static_cast<std::size_t>(t.b)];
    Span s = sa;
    if (s.empty())
      s = sb;
    else if (!sb.empty())
      s = Span{std::min(sa.first, sb.first), std::max(sa.last, sb.last)};
    if (s.empty()) continue;
    if (!rects.empty() && rects.back().y + rects.back().h == y && rects.back().x == s.first &&
        rects.back().w == s.last - s.first)
      ++rects.back().h;
    else
      rects.push_back(DrawnRect{s.first, y, s.last - s.first, 1});
    std::uint32_t* o = out + y * pitch;
    const std::uint32_t* ha = &hrows_[static_cast<std::size_t>(t.a) * dstW_];
    if (t.weightB == 0) {
      for (int x = s.first; x < s.last; ++x) o[x] = ha[x] | orMask;
    } else {
      const std::uint32_t* hb = &hrows_[static_cast<std::size_t>(t.b) * dstW_];
      for (int x = s.first; x < s.last; ++x) o[x] = (ha[x] == hb[x] ? ha[x] : blend(ha[x], hb[x], t.weightB)) | orMask;
    }
  }
}

}  // namespace marevol::sdl
