// The course file: opened once, read front to back as a stream of numbers.
// Reads through a fixed buffer, so a file of any size costs the same memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace marevol {

inline constexpr const char* kDefaultCourseFile = "marevol.dat";

class CourseFile {
 public:
  CourseFile() = default;
  ~CourseFile();
  CourseFile(const CourseFile&) = delete;
  CourseFile& operator=(const CourseFile&) = delete;

  // Opens the named file for reading. Ends the program (FatalError) with
  // "Bad file name or number" (empty name), "Bad file name", "Path not found",
  // "File not found" or "File already open" (a file is already open).
  void open(const std::string& name);
  bool isOpen() const { return file_ != nullptr; }

  // The next number by the separator rules. "Input past end of file" when
  // nothing but blanks stands before the end; "Overflow" when too large.
  float readCourseNumber();
  // True when no character remains before the end (a Ctrl-Z counts as the end).
  bool atEndOfFile();

  // Byte offset of the next unread character (for diagnostics).
  std::uint64_t offset() const { return offset_; }

 private:
  int peekByte();   // -1 at the end of the file or at a Ctrl-Z
  void skipByte();

  std::FILE* file_ = nullptr;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t bufferLength_ = 0, bufferPos_ = 0;
  std::uint64_t offset_ = 0;
  bool physicalEnd_ = false;
  bool ctrlZ_ = false;
};

}  // namespace marevol
