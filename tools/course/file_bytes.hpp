// A course file's bytes read through a window at the place asked for, for the
// checks and mends that look at the text itself (line ends, number texts,
// Ctrl-Z): a file of any size needs no more memory than the game's reader.
// The numbers themselves are only ever read by the game's reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace marevol {

class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Opens a regular file (a name the game has already resolved); false when
  // it cannot be opened.
  bool open(const std::string& path);
  std::uint64_t size() const { return size_; }
  // The byte at `offset` (0 beyond what can be read). Read backwards as well
  // as forwards without reading a window per byte.
  unsigned char at(std::uint64_t offset);
  // The first offset of [from, to) whose byte fails `keep`, or `to`.
  template <typename Test>
  std::uint64_t skip(std::uint64_t from, std::uint64_t to, Test keep) {
    std::uint64_t at = from;
    while (at < to && at < size_) {
      if (at < start_ || at >= start_ + length_) {
        if (!fill(at)) return to;
      }
      const std::uint64_t stop = std::min(to, start_ + length_);
      for (; at < stop; ++at)
        if (!keep(window_[static_cast<std::size_t>(at - start_)])) return at;
    }
    return std::max(at, to);
  }
  // The first offset at or after `from` that holds `b`, or size().
  std::uint64_t find(unsigned char b, std::uint64_t from);
  // The line and column (both 1-based; lines end at each LF, columns count
  // bytes) of `offset`.
  void lineAndColumn(std::uint64_t offset, std::uint64_t& line, std::uint64_t& column);
  // Hands the bytes [from, to) to `take` piece by piece (std::string_view);
  // "" or the reason reading failed.
  template <typename Take>
  std::string pieces(std::uint64_t from, std::uint64_t to, Take take) {
    for (std::uint64_t at = from; at < to;) {
      if (at < start_ || at >= start_ + length_) {
        if (!fill(at)) return readFailure();
      }
      const std::size_t in = static_cast<std::size_t>(at - start_);
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, length_ - in));
      take(std::string_view(reinterpret_cast<const char*>(window_.data()) + in, n));
      at += n;
    }
    return {};
  }

 private:
  static constexpr std::size_t kWindow = 64 * 1024;
  bool fill(std::uint64_t offset);
  static std::string readFailure();

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<unsigned char> window_;
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
};

}  // namespace marevol
