/*
 * Turns a course file into a mended copy, one kind of fault per call, and counts its line ends.
 * mendFile takes the decision from the checker's report and the bytes before the first Ctrl-Z,
 * then streams the result through writeFile, either by way of LineEndFixer or as a splice around
 * replaced bytes. Failures travel as reason strings, empty for success, until they become
 * exceptions: MendReadError for the input, a plain runtime_error for the output.
 */
#include "tools/course/mends.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "os/file_replace.hpp"
#include "state/race_state.hpp"
#include "tools/course/course_text.hpp"
#include "tools/course/line_ends.hpp"

namespace marevol {

namespace {

constexpr unsigned char kCtrlZ = 26;

bool isSeparator(unsigned char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t' || c == 0; }

// The end of what the game reads: the first Ctrl-Z or the end of the bytes.
std::uint64_t readableEnd(FileBytes& bytes) { return bytes.find(kCtrlZ, 0); }

// The end of the last number's text (the first separator after it).
std::uint64_t lastTextEnd(FileBytes& bytes, std::uint64_t end) {
  while (end > 0 && isSeparator(bytes.at(end - 1))) --end;
  // Gives 0 when nothing but separators precede `end`; mendFile relies on that to spot a file
  // without a number.
  return end;
}

void check(const std::string& reason, const std::filesystem::path& out) {
  if (!reason.empty()) throw std::runtime_error("cannot write the temporary file " + out.string() + ": " + reason);
}

// Writes `out` with `write(file)` ("" or the reason), checking the close.
template <typename Write>
void writeFile(const std::filesystem::path& out, Write write) {
  std::FILE* f = std::fopen(out.string().c_str(), "wb");
  if (f == nullptr) check(std::strerror(errno), out);
  std::string reason;
  try {
    reason = write(f);
  } catch (...) {
    // Closes the handle before passing the exception on; what was written so far stays at `out`.
    std::fclose(f);
    throw;
  }
  // Buffered bytes may fail to reach the disk only at the close, so its result counts too, but an
  // earlier reason is kept.
  if (std::fclose(f) != 0 && reason.empty()) reason = std::strerror(errno);
  check(reason, out);
}

// The bytes up to `text`, then `insert`, then the bytes from `end` on.
void writeSpliced(FileBytes& bytes, std::uint64_t text, const std::string& insert, std::uint64_t end,
                  const std::filesystem::path& out) {
  writeFile(out, [&](std::FILE* f) {
    std::string failed;
    std::string read;
    auto copy = [&](std::uint64_t from, std::uint64_t to) {
      if (!failed.empty() || !read.empty()) return;
      read = bytes.pieces(from, to, [&](std::string_view piece) {
        if (failed.empty()) failed = writeBytes(f, piece.data(), piece.size());
      });
    };
    copy(0, text);
    if (failed.empty()) failed = writeBytes(f, insert.data(), insert.size());
    copy(end, bytes.size());
    // Thrown rather than returned, so that writeFile does not report a read failure as a write
    // failure.
    if (!read.empty()) throw MendReadError(read);
    return failed;
  });
}

}  // namespace

LineEndCount countLineEnds(FileBytes& bytes) {
  LineEndCount n;
  // Kept outside the lambda, so a CR ending one piece still pairs with an LF starting the next.
  char previous = 0;
  const std::string failed = bytes.pieces(0, readableEnd(bytes), [&](std::string_view piece) {
    for (char c : piece) {
      if (c == '\n') {
        ++n.all;
        if (previous != '\r') ++n.lone;
      }
      previous = c;
    }
  });
  if (!failed.empty()) throw MendReadError(failed);
  return n;
}

std::optional<std::string> mendFile(const std::string& kind, FileBytes& bytes, const CheckSummary& report,
                                    const std::filesystem::path& out) {
  const std::uint64_t end = readableEnd(bytes);
  if (kind == "lf-line-end") {
    if (!report.has("lf-line-end")) return std::nullopt;
    LineEndFixer fixer;
    writeFile(out, [&](std::FILE* f) {
      std::string failed, piece;
      const std::string read = bytes.pieces(0, bytes.size(), [&](std::string_view in) {
        piece.clear();
        fixer.feed(in, piece);
        if (failed.empty()) failed = writeBytes(f, piece.data(), piece.size());
      });
      piece.clear();
      // Must follow the last feed, as the fixer may still hand out bytes here.
      fixer.finish(piece);
      if (failed.empty()) failed = writeBytes(f, piece.data(), piece.size());
      if (!read.empty()) throw MendReadError(read);
      return failed;
    });
    return "rewrote " + plural(fixer.changed(), "LF-only line end", "LF-only line ends") + " as CR LF";
  }
  if (kind == "blank-at-end") {
    // Only when the reading fails at the end of the file.
    if (!report.has("blank-at-end") && !report.has("input-past-end")) return std::nullopt;
    const std::uint64_t text = lastTextEnd(bytes, end);
    if (text == 0) return std::nullopt;
    const std::uint64_t tail = end - text;
    // A tail that is already empty, one CR LF or one CR needs no mend. With "40\r\n\r\n", end is 6
    // and text is 2, so the tail of 4 bytes shrinks to one CR LF.
    if (tail == 0 || (tail == 2 && bytes.at(text) == '\r' && bytes.at(text + 1) == '\n') ||
        (tail == 1 && bytes.at(text) == '\r'))
      return std::nullopt;
    writeSpliced(bytes, text, "\r\n", end, out);
    return "replaced the " + plural(static_cast<std::size_t>(tail), "byte", "bytes") +
           " of blanks and line ends after the last number (offset " + std::to_string(text) + ") by one line end";
  }
  if (kind == "no-terminator") {
    if (report.errors > 0 || report.courses == 0) return std::nullopt;
    const CheckedCourse& last = report.last;
    // A last course of 30 obstacles has no slot left for a -1.
    if (last.terminated || last.obstacles.size() >= static_cast<std::size_t>(kArraySize)) return std::nullopt;
    // Trailing separators are dropped first, so "9\r\n" becomes "9\r\n-1\r\n" without an empty
    // line between; a Ctrl-Z and what follows it stay behind the new -1.
    writeSpliced(bytes, lastTextEnd(bytes, end), "\r\n-1\r\n", end, out);
    return "ended course " + std::to_string(last.number) + " with -1";
  }
  return std::nullopt;
}

}  // namespace marevol
