// What a recording says about the course file it was made on: the file's size,
// a SHA-256 of its bytes and the course the game started at. A replay compares
// it with the course file it is given, so that a recording is never replayed
// against another course without the user knowing.
//
// The recording carries it as a comment line right after its first line:
//   # course file: <size> bytes, sha256 <64 lowercase hex>, start course <K>
// Readers that do not know the line skip it as a comment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marevol {

struct CourseIdentity {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lowercase hex digits
  int startCourse = 1;

  bool operator==(const CourseIdentity&) const = default;
};

// A SHA-256 computed piece by piece.
class Sha256 {
 public:
  Sha256();
  void update(const void* data, std::size_t n);
  // The digest as 64 lowercase hex digits; the object is spent afterwards.
  std::string hexDigest();

 private:
  void block(const unsigned char* p);

  std::array<std::uint32_t, 8> h_{};
  std::array<unsigned char, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes so far
};

// The SHA-256 of `bytes` as 64 lowercase hex digits.
std::string sha256Hex(std::string_view bytes);

// The identity of the file at `path` (a regular file, read without blocking);
// nullopt when the file cannot be read.
std::optional<CourseIdentity> courseIdentityOfFile(const std::string& path, int startCourse);

// "# course file: <size> bytes, sha256 <hex>, start course <K>"
std::string courseIdentityLine(const CourseIdentity& identity);

// The identity in a line written by courseIdentityLine (a line end "\r" is
// allowed); nullopt for any other line.
std::optional<CourseIdentity> parseCourseIdentityLine(std::string_view line);

}  // namespace marevol
