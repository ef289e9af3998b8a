// The course file: opened once, read front to back as a stream of numbers.
// Reads through a fixed buffer (kCourseBufferSize bytes), so a file of any size
// costs the same memory; a number's text is converted while it is read, so even
// a number of any length needs no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace marevol {

inline constexpr const char* kDefaultCourseFile = "marevol.dat";
inline constexpr std::size_t kCourseBufferSize = 64 * 1024;

class CourseFile {
 public:
  CourseFile() = default;
  ~CourseFile();
  CourseFile(const CourseFile&) = delete;
  CourseFile& operator=(const CourseFile&) = delete;

  // Opens the named file for reading. Ends the program (FatalError) with
  // "Bad file name or number" (empty name), "Bad file name", "Path not found",
  // "File not found" or "File already open" (a file is already open).
  // The checks, in this order:
  // - empty name: "Bad file name or number";
  // - a file is already open: "File already open";
  // - a control character (bytes 0..31 and 127) or one of * ? < > | " in the
  //   name, or on Windows a device name such as NUL or CON: "Bad file name";
  // - a directory of the path is missing or is not a directory: "Path not found";
  // - the name is a directory: "Bad file name";
  // - no file of that name: the directory is searched for a name that differs
  //   only in the case of ASCII letters ("MAREVOL.DAT" opens "marevol.dat"; of
  //   several such names the one first in byte order); none: "File not found";
  // - the file may not be read: "Permission denied".
  // Only the last component of the path is matched without regard to case.
  // On Windows a path may use both kinds of slash and a drive letter, and the
  // system itself ignores the case of every component.
  void open(const std::string& name);
  // The path open(name) would open (after the case-insensitive match), or the
  // name itself when there is none; opens nothing.
  static std::string locate(const std::string& name);
  // The path that was opened (after the case-insensitive match).
  const std::string& path() const { return path_; }
  bool isOpen() const { return file_ != nullptr; }

  // The next number by the separator rules. "Input past end of file" when
  // nothing but blanks stands before the end; "Overflow" when too large.
  // Separators: a comma, blanks, or a line end (CR, or CR LF). Blanks before a
  // number are skipped; after a number ended by a blank, further blanks and then
  // one comma or one line end belong to the same separator. An LF that is not
  // part of a line end is part of the number's text and ignored there ("10" LF
  // "20" reads 1020), and a CR directly after it is skipped; a tab is ignored
  // inside the text; zero bytes are skipped everywhere. The text is converted
  // by readNumberText; an empty text is 0. Only blanks and zero bytes before
  // the end give "Input past end of file": a text of only an LF or a tab is 0.
  // A read error of the device: "Device I/O error". No file open: "Bad file
  // name or number" (as for atEndOfFile).
  float readCourseNumber();
  // True when no character remains before the end (a Ctrl-Z counts as the end).
  // Skips nothing: a blank or a zero byte before the end is a character.
  bool atEndOfFile();

  // Byte offset of the next unread character (for diagnostics).
  std::uint64_t offset() const { return offset_; }

 private:
  int peekByte();  // -1 at the end of the file or at a Ctrl-Z
  void skipByte();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t bufferLength_ = 0, bufferPos_ = 0;
  std::uint64_t offset_ = 0;
  bool physicalEnd_ = false;
  bool ctrlZ_ = false;
};

}  // namespace marevol
