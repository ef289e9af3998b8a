/*
 * Rewrites line ends byte by byte, keeping its state in flags so that a pair split between two
 * feeds is still recognised; the one-shot function runs the same fixer once.
 */
#include "tools/course/line_ends.hpp"

namespace marevol {

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

LineEndFix withCrLfLineEnds(std::string_view bytes) {
  LineEndFix fix;
  fix.bytes.reserve(bytes.size() + bytes.size() / 8);
  LineEndFixer fixer;
  fixer.feed(bytes, fix.bytes);
  fixer.finish(fix.bytes);
  fix.changed = fixer.changed();
  return fix;
}

void LineEndFixer::feed(std::string_view bytes, std::string& out) {
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    const char c = bytes[p];
    if (ctrlZ_) {
      out.append(bytes.substr(p));
      return;
    }
    if (heldCr_) {
      // LF CR: the CR stays only when an LF follows it (LF CR LF is two line ends).
      heldCr_ = false;
      if (c == '\n') out += '\r';
    }
    if (c == kCtrlZ) {
      ctrlZ_ = true;
      out.append(bytes.substr(p));
      return;
    }
    if (afterFixedLf_ && c == '\r') {
      afterFixedLf_ = false;
      heldCr_ = true;
      // Counting the held CR as the previous byte lets LF CR LF become CR LF CR LF with one
      // change, not two.
      previousCr_ = true;
      continue;
    }
    afterFixedLf_ = false;
    if (c == '\n' && !previousCr_) {
      out += "\r\n";
      ++changed_;
      afterFixedLf_ = true;
      previousCr_ = false;
      continue;
    }
    out += c;
    previousCr_ = c == '\r';
  }
}

// A CR still held was never written, so a final LF CR comes out as CR LF.
void LineEndFixer::finish(std::string&) { heldCr_ = false; }

}  // namespace marevol
