// When each part of the screen was last written: the screen in tiles of
// 32 x 8 pixels, each holding the number of the last write that touched it.
// The screen's pixels live in StampedPixels, whose only ways to write them
// stamp the tiles first, so that a run of boxes can tell that nothing has been
// written over it since, and no drawing primitive can forget to say so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The screen's pixels (one byte each, row after row) with their write stamps.
// Reading is free; a writable pointer is only had from a write, which stamps
// what it may touch before handing the pointer out.
class StampedPixels {
 public:
  static constexpr int kWidth = WriteStamps::kColumns * WriteStamps::kTileWidth;
  static constexpr int kHeight = WriteStamps::kRows * WriteStamps::kTileHeight;

  StampedPixels() : pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0) {}

  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t at(int x, int y) const { return pixels_[offset(x, y)]; }
  const WriteStamps& stamps() const { return stamps_; }

  // A write of pixels within xl..xh, yl..yh (on the screen, xl <= xh,
  // yl <= yh): stamps them and gives the pixel (xl, yl), from which the
  // caller writes that rectangle and nothing else.
  std::uint8_t* writeRect(int xl, int yl, int xh, int yh) {
    stamps_.rect(xl, yl, xh, yh);
    return pixels_.data() + offset(xl, yl);
  }
  // A write that may touch any pixel: stamps them all and gives the first.
  std::uint8_t* writeAll() {
    stamps_.all();
    return pixels_.data();
  }

 private:
  static std::size_t offset(int x, int y) { return static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x); }

  std::vector<std::uint8_t> pixels_;
  WriteStamps stamps_;
};

}  // namespace marevol
