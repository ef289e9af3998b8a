// When each part of the screen was last written: the screen in tiles of
// 32 x 8 pixels, each holding the number of the last write that touched it.
// Every write of the screen's pixels stamps (at least) the tiles it touches,
// so that a run of boxes can tell that nothing has been written over it since.
#pragma once

#include <array>
#include <cstdint>

namespace marevol {

class WriteStamps {
 public:
  static constexpr int kTileWidth = 32, kTileHeight = 8;
  static constexpr int kColumns = 640 / kTileWidth, kRows = 200 / kTileHeight;

  // A write of pixels within xl..xh, yl..yh (on the screen, xl <= xh, yl <= yh).
  void rect(int xl, int yl, int xh, int yh) {
    ++clock_;
    for (int ty = yl / kTileHeight; ty <= yh / kTileHeight; ++ty)
      for (int tx = xl / kTileWidth; tx <= xh / kTileWidth; ++tx) tiles_[tileIndex(tx, ty)] = clock_;
  }
  // A write that may touch any pixel.
  void all() {
    ++clock_;
    tiles_.fill(clock_);
  }
  // The number of the last write.
  std::uint64_t clock() const { return clock_; }
  // True when no write after `clock` touched a tile of xl..xh, yl..yh.
  bool untouchedSince(std::uint64_t clock, int xl, int yl, int xh, int yh) const {
    for (int ty = yl / kTileHeight; ty <= yh / kTileHeight; ++ty)
      for (int tx = xl / kTileWidth; tx <= xh / kTileWidth; ++tx)
        if (tiles_[tileIndex(tx, ty)] > clock) return false;
    return true;
  }

 private:
  static std::size_t tileIndex(int tx, int ty) { return static_cast<std::size_t>(ty * kColumns + tx); }

  std::uint64_t clock_ = 0;  // 64 bits: never wraps
  std::array<std::uint64_t, static_cast<std::size_t>(kColumns* kRows)> tiles_{};
};

}  // namespace marevol
