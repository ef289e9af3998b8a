/*
 * Collects stream output in a buffer of its own and passes it to a file descriptor, in whole lines
 * until the file is closed. Characters arrive through overflow and xsputn, both lead to append,
 * and writeOut is the one place that writes to the descriptor. The first error sets failed_, after
 * which append and writeOut return at once. finishStandardOutput stands apart and does the final
 * check for standard output.
 */
#include "program/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "os/os_file.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

// Buffered text beyond this is written out even within the flush interval
// (whole lines only; a single longer line is kept whole until it ends).
constexpr std::size_t kBufferLimit = 64 * 1024;

}  // namespace

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, const std::string& program,
                                               std::string& reason) {
  const int fd = os::createOutputDescriptor(path);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<OutputFile>(fd, path, program);
}

OutputFile::OutputFile(int fd, std::string path, std::string program)
    : fd_(fd), path_(std::move(path)), program_(std::move(program)), lastFlush_(std::chrono::steady_clock::now()) {
  buffer_.reserve(kBufferLimit);
}

OutputFile::~OutputFile() { close(); }

void OutputFile::fail(int err) {
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", program_.c_str(), printableText(path_).c_str(), std::strerror(err));
  std::fflush(stderr);
  buffer_.clear();
  buffer_.shrink_to_fit();
}

void OutputFile::writeOut(std::size_t n) {
  if (failed_ || fd_ < 0 || n == 0) return;
  std::size_t done = 0;
  while (done < n) {
    const long long w = os::writeSome(fd_, buffer_.data() + done, n - done);
    if (w <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk. The value is saved
      // here because the calls below may change errno.
      const int err = w < 0 ? errno : ENOSPC;
      // Cut back to the last whole line, so that no reader meets half a line
      // at the end (only possible where the file is a regular file).
      if (done > 0) {
        if (os::isRegularDescriptor(fd_)) {
          // written_ grows only after a complete write-out: if it is 1000 and 120 of 300 bytes got
          // through, the file goes back to 1000.
          const int ignored = os::truncateTo(fd_, written_);
          (void)ignored;
        }
      }
      fail(err);
      return;
    }
    done += static_cast<std::size_t>(w);
  }
  written_ += n;
  // What remains is the unfinished last line, moved to the front to be completed by later text.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
  lastFlush_ = std::chrono::steady_clock::now();
}

void OutputFile::flushLines() {
  for (std::size_t i = buffer_.size(); i > 0; --i) {
    if (buffer_[i - 1] == '\n') {
      writeOut(i);
      return;
    }
  }
}

void OutputFile::flushIfDue() {
  if (buffer_.empty() || buffer_.back() != '\n') return;
  // The clock is looked at only when text is appended, so a program about to wait must call
  // flushLines itself.
  if (buffer_.size() >= kBufferLimit || std::chrono::steady_clock::now() - lastFlush_ >= kFlushInterval)
    writeOut(buffer_.size());
}

void OutputFile::append(const char* s, std::size_t n) {
  if (failed_ || fd_ < 0) return;
  buffer_.insert(buffer_.end(), s, s + n);
  flushIfDue();
}

OutputFile::int_type OutputFile::overflow(int_type c) {
  // An end-of-file argument carries no character; not_eof returns a value that means success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  append(&ch, 1);
  return c;
}

std::streamsize OutputFile::xsputn(const char* s, std::streamsize n) {
  if (n > 0) append(s, static_cast<std::size_t>(n));
  // The full count is returned even when append dropped the text, so the stream stays good and the
  // caller learns of the loss from failed().
  return n;
}

int OutputFile::sync() {
  flushLines();
  return 0;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed_;
  writeOut(buffer_.size());
  const int fd = fd_;
  // Cleared first, so that a second call, such as the destructor's, does not close the descriptor
  // again.
  fd_ = -1;
  if (os::closeDescriptor(fd) != 0) fail(errno);
  return !failed_;
}

bool finishStandardOutput(std::string& reason) {
  errno = 0;
  std::cout.flush();
  // Saved before fflush, which can overwrite errno with a later error.
  int err = errno;
  const bool flushed = std::fflush(stdout) == 0;
  if (err == 0) err = errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return true;
  reason = std::strerror(err != 0 ? err : EIO);
  return false;
}

}  // namespace marevol
