#include "platform/web/page_stream.hpp"

namespace marevol {

PageStreamBuf::int_type PageStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize PageStreamBuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  // Whole lines go over at once; the rest waits for its line end or a flush.
  const std::size_t end = pending_.rfind('\n');
  if (end != std::string::npos) {
    page::append(buffer_, pending_.data(), end + 1);
    pending_.erase(0, end + 1);
  }
  return n;
}

int PageStreamBuf::sync() {
  page::append(buffer_, pending_.data(), pending_.size());
  pending_.clear();
  return 0;
}

}  // namespace marevol
