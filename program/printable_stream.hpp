// A stream that shows what it is given as printableText does, line ends
// kept: every control byte but LF (0..31 and 127) reaches the stream below
// as \xHH. A program whose whole output is text (reports, messages, JSON)
// puts it in front of standard output and standard error, so that no name
// or text from a file it quotes can reach the terminal raw.
#pragma once

#include <ostream>
#include <streambuf>

namespace marevol {

class PrintableStreamBuf : public std::streambuf {
 public:
  explicit PrintableStreamBuf(std::streambuf* below) : below_(below) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool put(char c);
  std::streambuf* below_;
};

// Puts a PrintableStreamBuf in front of `stream` while it lives.
class PrintableStream {
 public:
  explicit PrintableStream(std::ostream& stream);
  ~PrintableStream();
  PrintableStream(const PrintableStream&) = delete;
  PrintableStream& operator=(const PrintableStream&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* below_;
  PrintableStreamBuf filter_;
};

}  // namespace marevol
