// An output stream whose bytes go to one of the page's text buffers (the trace,
// the recording), a line at a time.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "platform/web/page.hpp"

namespace marevol {

class PageStreamBuf : public std::streambuf {
 public:
  explicit PageStreamBuf(page::Buffer buffer) : buffer_(buffer) {}
  ~PageStreamBuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  page::Buffer buffer_;
  std::string pending_;
};

class PageStream : public std::ostream {
 public:
  explicit PageStream(page::Buffer buffer) : std::ostream(nullptr), buf_(buffer) { rdbuf(&buf_); }

 private:
  PageStreamBuf buf_;
};

}  // namespace marevol
