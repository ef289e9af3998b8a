// Files the program writes while it runs (the recording, the trace): a stream
// buffer over a file descriptor that checks every write and the close.
//
// - The first failure is reported at once on standard error as
//   "<program>: cannot write PATH: <reason>"; later output to the file is
//   dropped, and failed() stays true, so the caller can end with the status for
//   "an output could not be written" while the run itself goes on.
// - Only whole lines reach the file while the program runs: buffered text is
//   written up to its last line end, when at least kFlushInterval has passed
//   since the last write-out, or when flushLines() is called (before the
//   program blocks). A killed program so loses at most the last moments and
//   never leaves half a line. A write that fails part-way is cut back to the
//   last whole line where the file allows it.
// - close() writes the rest and closes; the destructor closes too.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace marevol {

class OutputFile : public std::streambuf {
 public:
  static constexpr std::chrono::milliseconds kFlushInterval{100};

  // Creates or empties `path` for writing. On failure returns nullptr and sets
  // `reason` to the system's reason.
  static std::unique_ptr<OutputFile> create(const std::string& path, const std::string& program, std::string& reason);
  // Writes to an open descriptor (owned: closed by close()).
  OutputFile(int fd, std::string path, std::string program);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  bool failed() const { return failed_; }

  // Writes every whole line buffered so far.
  void flushLines();
  // Writes everything and closes the file; false when anything failed.
  bool close();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void append(const char* s, std::size_t n);
  // Writes the first `n` buffered bytes.
  void writeOut(std::size_t n);
  void fail(int err);
  void flushIfDue();

  int fd_ = -1;
  std::string path_;
  std::string program_;
  std::vector<char> buffer_;
  std::uint64_t written_ = 0;  // bytes of whole lines in the file
  bool failed_ = false;
  std::chrono::steady_clock::time_point lastFlush_;
};

// Writes the standard output's buffers out; false (and the reason) when
// anything written to standard output so far was lost.
bool finishStandardOutput(std::string& reason);

}  // namespace marevol
