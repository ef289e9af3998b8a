#include "tools/course/line_ends.hpp"

namespace marevol {

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

LineEndFix withCrLfLineEnds(std::string_view bytes) {
  LineEndFix fix;
  fix.bytes.reserve(bytes.size() + bytes.size() / 8);
  const std::size_t z = bytes.find(kCtrlZ);
  const std::size_t end = z == std::string_view::npos ? bytes.size() : z;
  for (std::size_t p = 0; p < end; ++p) {
    const char c = bytes[p];
    if (c == '\n' && (p == 0 || bytes[p - 1] != '\r')) {
      fix.bytes += "\r\n";
      ++fix.changed;
      if (p + 1 < end && bytes[p + 1] == '\r' && !(p + 2 < end && bytes[p + 2] == '\n')) ++p;  // LF CR
      continue;
    }
    fix.bytes += c;
  }
  fix.bytes.append(bytes.substr(end));
  return fix;
}

}  // namespace marevol
