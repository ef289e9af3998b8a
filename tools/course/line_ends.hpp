// Rewriting a course file's LF-only line ends as CR LF, the line end the
// game's reader takes as a separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marevol {

struct LineEndFix {
  std::string bytes;        // the rewritten file
  std::size_t changed = 0;  // line ends rewritten
};
// Every line feed that does not follow a carriage return becomes CR LF (a line
// feed directly followed by a carriage return, LF CR, becomes one CR LF).
// Nothing else changes; bytes after a Ctrl-Z are kept as they are.
LineEndFix withCrLfLineEnds(std::string_view bytes);

// The same rewriting fed piece by piece, in constant memory: each call takes
// the next bytes of the file and appends what they become to `out`; finish()
// ends the file. Fed the whole file at once or in any pieces, it gives what
// withCrLfLineEnds gives.
class LineEndFixer {
 public:
  void feed(std::string_view bytes, std::string& out);
  void finish(std::string& out);
  std::size_t changed() const { return changed_; }

 private:
  bool previousCr_ = false;    // the last byte taken was a CR
  bool afterFixedLf_ = false;  // the last byte was an LF that became CR LF
  bool heldCr_ = false;        // a CR after such an LF, dropped unless an LF follows
  bool ctrlZ_ = false;         // from a Ctrl-Z on, bytes are copied as they are
  std::size_t changed_ = 0;
};

}  // namespace marevol
