/*
 * Serves a file's bytes from one movable window of up to 64 KiB, which a miss refills by a
 * positioned read. The byte lookup, the search and the line count share that window, so each may
 * move it. open comes first: until then the size is 0 and refills fail.
 */
#include "tools/course/file_bytes.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/os_file.hpp"

namespace marevol {

FileBytes::~FileBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileBytes::open(const std::string& path) {
  const os::OpenedDescriptor opened = os::openRegularDescriptor(path);
  fd_ = opened.fd;
  size_ = opened.size;
  return fd_ >= 0;
}

unsigned char FileBytes::at(std::uint64_t offset) {
  if (offset < start_ || offset >= start_ + length_) {
    // Just before the window: the window ends at the byte asked for, so a
    // walk backwards reads each part of the file once.
    const bool backwards = length_ > 0 && offset < start_ && start_ - offset < kWindow;
    // Stepping back from a window at 100000 to offset 99999 loads from 34464, which makes that
    // byte the window's last.
    const std::uint64_t from = backwards ? (offset + 1 > kWindow ? offset + 1 - kWindow : 0) : offset;
    // A short read may still not reach the offset, hence the second range test.
    if (offset >= size_ || !fill(from) || offset < start_ || offset >= start_ + length_) return 0;
  }
  return window_[static_cast<std::size_t>(offset - start_)];
}

std::uint64_t FileBytes::find(unsigned char b, std::uint64_t from) {
  for (std::uint64_t at = from; at < size_;) {
    if (at < start_ || at >= start_ + length_) {
      if (!fill(at)) return size_;
    }
    const std::size_t in = static_cast<std::size_t>(at - start_);
    const void* hit = std::memchr(window_.data() + in, b, length_ - in);
    if (hit != nullptr)
      return start_ + static_cast<std::uint64_t>(static_cast<const unsigned char*>(hit) - window_.data());
    at = start_ + length_;
  }
  return size_;
}

void FileBytes::lineAndColumn(std::uint64_t offset, std::uint64_t& line, std::uint64_t& column) {
  line = 1;
  std::uint64_t lineStart = 0;
  for (std::uint64_t lf = find('\n', 0); lf < offset && lf < size_; lf = find('\n', lf + 1)) {
    ++line;
    lineStart = lf + 1;
  }
  column = offset - lineStart + 1;
}

std::string FileBytes::readFailure() {
  return std::string("reading failed: ") + (errno != 0 ? std::strerror(errno) : "the file became shorter");
}

bool FileBytes::fill(std::uint64_t offset) {
  if (fd_ < 0) return false;
  window_.resize(kWindow);
  const long long n = os::readAt(fd_, window_.data(), kWindow, offset);
  if (n <= 0) {
    length_ = 0;
    // End of file sets no errno, so a stale one is cleared for readFailure to report a shortened
    // file.
    if (n == 0) errno = 0;
    return false;
  }
  start_ = offset;
  length_ = static_cast<std::size_t>(n);
  return true;
}

}  // namespace marevol
