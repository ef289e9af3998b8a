// The course file's identity: the SHA-256 of its bytes, and the line a
// recording carries it in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "program/course_identity.hpp"
#include "support/temp_dir.hpp"

namespace marevol {
namespace {

// The digest is written as 64 lowercase hexadecimal digits, the form sha256Hex returns.
struct DigestCase {
  std::string input;
  const char* digest;
};

// SHA-256 works on blocks of 64 bytes and appends one marker byte and an 8-byte length. 55 bytes
// still fit, as 55 + 1 + 8 = 64, while 56 need a second block; 119 and 120 are the same edge one
// block later.
TEST(Sha256, MatchesTheStandardVectorsAndEveryPaddingLength) {
  const DigestCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Lengths around the block's end, where the padding needs a second block.
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
      {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
      {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(sha256Hex(c.input), c.digest);
    // The same bytes given in uneven pieces.
    Sha256 pieces;
    // Piece sizes grow as 1, 3, 7, 15, 31 and so on, so pieces begin and end inside blocks and
    // some cross a block's end. The empty input makes no update call, and its digest must be right
    // even so.
    for (std::size_t at = 0, step = 1; at < c.input.size(); at += step, step = step * 2 + 1) {
      // Cuts the last piece to what is left: 64 bytes are used up to 57 after five pieces, so the
      // sixth takes 7 instead of 63.
      const std::size_t n = std::min(step, c.input.size() - at);
      pieces.update(c.input.data() + at, n);
    }
    EXPECT_EQ(pieces.hexDigest(), c.digest);
  }
}

// Size and hash come from the file, while the start course is the caller's argument handed
// through. A path that is no readable regular file gives no identity instead of an error.
TEST(CourseIdentity, OfAFileIsItsSizeAndHashAndTheStartCourse) {
  support::TempDir dir;
  const auto path = dir.write("c.dat", "abc").string();
  const auto identity = courseIdentityOfFile(path, 3);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->size, 3u);
  EXPECT_EQ(identity->sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(identity->startCourse, 3);

  EXPECT_FALSE(courseIdentityOfFile((dir.path() / "missing.dat").string(), 1).has_value());
  EXPECT_FALSE(courseIdentityOfFile(dir.path().string(), 1).has_value());  // a folder
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
  // A named pipe is refused at once instead of blocking (the browser build's
  // file system makes no pipes).
  const auto fifo = (dir.path() / "fifo").string();
  // Nothing opens the other end of this pipe, so an ordinary blocking open for reading would wait
  // here and hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(courseIdentityOfFile(fifo, 1).has_value());
#endif
}

TEST(CourseIdentity, LineRoundTripsAndOnlyItsExactFormIsRead) {
  const CourseIdentity identity{1234, std::string(64, 'a'), 7};
  const std::string line = courseIdentityLine(identity);
  // The literal pins the text itself. A change made to the writer and the parser alike would still
  // pass the round trip below, but would no longer read lines in the present form.
  EXPECT_EQ(line, "# course file: 1234 bytes, sha256 " + std::string(64, 'a') + ", start course 7");
  EXPECT_EQ(parseCourseIdentityLine(line), identity);
  // One CR at the end is accepted, as it remains when a file with CR LF line ends is split at the
  // LF. A trailing blank is refused in the table below.
  EXPECT_EQ(parseCourseIdentityLine(line + "\r"), identity);

  const std::string hex(64, 'b');
  // The long lines are split in two literals each, not missing a comma.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  const char* refused[] = {
      "",
      "# recorded session: replay with --replay FILE",
      "# course file: 12 bytes, sha256 ",
      "# course file: -1 bytes, sha256 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course "
      "1",
      "# course file: 012 bytes, sha256 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course "
      "1",
      "# course file: 12 bytes, sha256 BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB, start course "
      "1",
      "# course file: 12 bytes, sha256 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course 1",
      "# course file: 12 bytes, sha256 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course "
      "1",
      "# course file: 12 bytes, sha256 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course "
      "-1",
      "# course file: 12 bytes, sha256 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course "
      "1 ",
      "# course file: 99999999999999999999999 bytes, sha256 "
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, start course 1",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    // Apart from the first three, the lines differ from the exact form in a single point: a sign
    // or a leading zero in a number, capital letters in the hash, a hash of the wrong length, a
    // trailing blank, or a size too large for 64 bits. A parser that converts numbers leniently
    // would let several of them through.
    EXPECT_FALSE(parseCourseIdentityLine(text).has_value());
  }
  // The counterpart to the refusals: a plain 0 is a valid size although "012" is not, and the
  // start course may have more than one digit.
  EXPECT_TRUE(parseCourseIdentityLine("# course file: 0 bytes, sha256 " + hex + ", start course 12").has_value());
}

}  // namespace
}  // namespace marevol
