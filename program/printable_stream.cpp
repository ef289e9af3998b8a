/*
 * Sits between an ostream and its buffer and escapes control bytes on the way down. It sets up no
 * put area, so nothing is held back here: single characters arrive at overflow, blocks at xsputn.
 */
#include "program/printable_stream.hpp"

namespace marevol {

bool PrintableStreamBuf::put(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if ((c >= 0x20 && c != 0x7F) || c == '\n') return below_->sputc(ch) != traits_type::eof();
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
  return below_->sputn(escaped, 4) == 4;
}

PrintableStreamBuf::int_type PrintableStreamBuf::overflow(int_type c) {
  // An eof argument carries no character; not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return put(traits_type::to_char_type(c)) ? c : traits_type::eof();
}

// Counts characters taken from `s`, not bytes sent below: a four-byte escape counts as one.
std::streamsize PrintableStreamBuf::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    // Runs of plain bytes go down whole.
    std::streamsize run = done;
    while (run < n) {
      const auto c = static_cast<unsigned char>(s[run]);
      if ((c < 0x20 && c != '\n') || c == 0x7F) break;
      ++run;
    }
    if (run > done) {
      const std::streamsize wrote = below_->sputn(s + done, run - done);
      if (wrote != run - done) return done + wrote;
      done = run;
    }
    if (done < n) {
      if (!put(s[done])) return done;
      ++done;
    }
  }
  return done;
}

int PrintableStreamBuf::sync() { return below_->pubsync(); }

PrintableStream::PrintableStream(std::ostream& stream) : stream_(stream), below_(stream.rdbuf()), filter_(below_) {
  stream_.rdbuf(&filter_);
}

PrintableStream::~PrintableStream() {
  // The old buffer must be back before filter_ is destroyed, or the stream would point at a dead
  // object.
  stream_.flush();
  stream_.rdbuf(below_);
}

}  // namespace marevol
