/*
 * Opens a script file or standard input, checks the whole of it once and hands back a source the
 * run can draw events from. openScriptFile reads the lines through a LineReader, fills info and
 * parses each line, so that a malformed script is refused before the run starts. If the frame and
 * clock lines are in frame order, the result is a ScriptStream, which reads the file again while
 * the run goes on; otherwise the events are loaded into memory. The readers share one descriptor,
 * which a shared FileHandle keeps open until its last user is gone.
 */
#include "platform/script_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "os/os_file.hpp"
#include "platform/recording_backend.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// An open file descriptor, closed at the end.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the descriptor twice, so sharing goes through shared_ptr.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct LineTooLong {
  std::uint64_t line;
};
struct ReadFailed {
  int err;
};

// Reads the lines of a file from its start, with its own position (pread), so
// that several readers can go through one open file at their own pace.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buffer_(kReadSize) {}

  // The next line without its LF (the first without a byte order mark); false
  // at the end of the file.
  bool next(std::string_view& line) {
    // The view points into buffer_ or joined_ and is valid until the next call.
    if (!nextRaw(line)) return false;
    if (number_ == 1) line = withoutByteOrderMark(line);
    return true;
  }
  std::uint64_t number() const { return number_; }

 private:
  bool nextRaw(std::string_view& line) {
    joined_.clear();
    for (;;) {
      if (pos_ < length_) {
        const char* begin = buffer_.data() + pos_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', length_ - pos_));
        const std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - begin) : length_ - pos_;
        // Tested before anything is appended, so a file without any LF cannot make joined_ grow
        // past the limit.
        if (joined_.size() + n > kMaxScriptLine) throw LineTooLong{number_ + 1};
        if (lf != nullptr) {
          pos_ += n + 1;
          ++number_;
          if (joined_.empty()) {
            line = std::string_view(begin, n);
          } else {
            joined_.append(begin, n);
            line = joined_;
          }
          return true;
        }
        // The line runs past the buffer: with "fra" at its end and "me 3" at the start of the next
        // block, joined_ collects both and yields "frame 3".
        joined_.append(begin, n);
        pos_ = length_;
      }
      if (!fill()) {
        if (joined_.empty()) return false;
        ++number_;  // a last line without its LF
        line = joined_;
        return true;
      }
    }
  }

  bool fill() {
    if (atEnd_) return false;
    for (;;) {
      const long long n = os::readAt(fd_, buffer_.data(), buffer_.size(), offset_);
      if (n < 0) throw ReadFailed{errno};
      if (n == 0) {
        atEnd_ = true;
        return false;
      }
      // A short read is fine: the offset moves by what arrived, and only a count of 0 means the
      // end.
      offset_ += static_cast<std::uint64_t>(n);
      pos_ = 0;
      length_ = static_cast<std::size_t>(n);
      return true;
    }
  }

  int fd_;
  std::vector<char> buffer_;
  // Kept as indexes, not pointers, so a copied reader works on its own buffer; ScriptStream::clone
  // relies on this.
  std::size_t pos_ = 0, length_ = 0;
  std::uint64_t offset_ = 0;
  std::uint64_t number_ = 0;
  bool atEnd_ = false;
  std::string joined_;
};

std::string_view withoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The frame and clock lines, and the wait lines, read as the run asks for
// them (the file's frame and clock lines are in frame order).
class ScriptStream final : public ScriptSource {
 public:
  ScriptStream(std::shared_ptr<FileHandle> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)), frames_(file_->fd()), waits_(file_->fd()) {}

  // Frames have to be asked for in rising order, since the reader does not go back. The first line
  // of a later frame is held in pendingLine_: with lines for 3, 3 and 7, asking for 3 returns both
  // lines, asking for 5 returns nothing and keeps 7 waiting, and asking for 8 next would drop 7.
  void frameEvents(std::uint64_t frame, std::vector<KeyDown>& keys, std::vector<TimeOfDay>& clocks) override {
    keys.clear();
    clocks.clear();
    for (;;) {
      if (!pending_ && !nextOf(frames_, framesEnded_, pendingLine_, false)) return;
      pending_ = true;
      if (pendingLine_.frame > frame) return;
      pending_ = false;
      if (pendingLine_.frame < frame) continue;  // a frame the run never had
      keys.insert(keys.end(), pendingLine_.keys.begin(), pendingLine_.keys.end());
      clocks.insert(clocks.end(), pendingLine_.clocks.begin(), pendingLine_.clocks.end());
    }
  }

  // A wait line without keys returns true with keys empty; false means that there are no more wait
  // lines, and keys is then left as it was.
  bool nextWait(std::vector<KeyDown>& keys) override {
    if (!nextOf(waits_, waitsEnded_, waitLine_, true)) return false;
    keys = waitLine_.keys;
    return true;
  }

  // The copy shares the open file but has its own readers and pending line, so it continues from
  // the same point independently.
  std::unique_ptr<ScriptSource> clone() const override { return std::make_unique<ScriptStream>(*this); }

 private:
  // The next line of the wanted kind (wait lines, or frame and clock lines).
  bool nextOf(LineReader& reader, bool& ended, ScriptLine& out, bool wantWait) {
    if (ended) return false;
    try {
      std::string_view line;
      while (reader.next(line)) {
        const ScriptLineKind kind = scriptLineKind(line);
        if (kind == ScriptLineKind::None || (kind == ScriptLineKind::Wait) != wantWait) continue;
        parseScriptLine(line, reader.number(), out);
        return true;
      }
    } catch (const ScriptError& e) {
      // Trouble in the middle of a run ends this reader's lines instead of throwing; the other
      // reader has its own flag and goes on.
      stop(ended, e.what());
      return false;
    } catch (const LineTooLong& e) {
      stop(ended, "line " + std::to_string(e.line) + " is too long");
      return false;
    } catch (const ReadFailed& e) {
      stop(ended, std::strerror(e.err));
      return false;
    }
    ended = true;
    return false;
  }

  void stop(bool& ended, const std::string& why) {
    ended = true;
    std::fprintf(stderr, "marevol: script %s changed while it was read (%s); it ends there\n",
                 printableText(path_).c_str(), why.c_str());
  }

  // Declared before the readers, because they are constructed from file_->fd().
  std::shared_ptr<FileHandle> file_;
  std::string path_;
  LineReader frames_, waits_;
  bool framesEnded_ = false, waitsEnded_ = false;
  bool pending_ = false;
  ScriptLine pendingLine_, waitLine_;
};

[[noreturn]] void cannotRead(const std::string& path, int err) {
  throw ScriptFileError("cannot read script " + printableText(path) + ": " + std::strerror(err));
}

// Standard input, copied to an unnamed temporary file.
std::shared_ptr<FileHandle> copyStandardInput() {
  // The copy is needed because the script is read several times at chosen offsets, which a pipe
  // does not allow.
  std::FILE* temp = os::anonymousTempFile();
  if (temp == nullptr) cannotRead("-", errno);
  const int fd = ::dup(::fileno(temp));
  std::fclose(temp);  // the file lives on through fd
  if (fd < 0) cannotRead("-", errno);
  auto handle = std::make_shared<FileHandle>(fd);
  std::vector<char> buffer(kReadSize);
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) cannotRead("-", errno);
    if (n == 0) break;
    // write may take fewer bytes than offered, so the rest is offered again. The readers start at
    // offset 0 themselves, so no rewind is needed afterwards.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        throw ScriptFileError("cannot keep standard input as a script: " +
                              std::string(std::strerror(w < 0 ? errno : ENOSPC)));
      done += w;
    }
  }
  return handle;
}

std::shared_ptr<FileHandle> openRegularFile(const std::string& path) {
  // Without blocking, so that a named pipe cannot stall the start.
  const os::OpenedDescriptor opened = os::openRegularDescriptor(path);
  if (opened.notRegular)
    throw ScriptFileError("script " + printableText(path) +
                          " is not a regular file (a script is a readable file, or - for standard input)");
  if (opened.fd < 0) cannotRead(path, opened.error);
  return std::make_shared<FileHandle>(opened.fd);
}

}  // namespace

std::unique_ptr<ScriptSource> openScriptFile(const std::string& path, ScriptFileInfo& info) {
  info = ScriptFileInfo{};
  const std::shared_ptr<FileHandle> file = path == "-" ? copyStandardInput() : openRegularFile(path);
  const std::string shown = printableText(path);

  // Every line checked, and what the run needs to know of the file.
  try {
    LineReader reader(file->fd());
    ScriptLine parsed;
    std::uint64_t lastOrdered = 0;
    std::string_view line;
    while (reader.next(line)) {
      const std::string_view text = withoutCr(line);
      if (reader.number() == 1 && text == kRecordingHeader) info.recording = true;
      if (reader.number() == 2 && info.recording) info.course = parseCourseIdentityLine(text);
      if (text.substr(0, std::string_view(kRecordingEnd).size()) == kRecordingEnd) info.complete = true;
      // The header, course and end lines are parsed like all others, so they have to be lines the
      // parser accepts.
      parseScriptLine(line, reader.number(), parsed);
      if (parsed.kind == ScriptLineKind::Frame || parsed.kind == ScriptLineKind::Clock) {
        // Equal frames are in order, so 3, 3, 5 can be streamed. With 5, 3 the second line would
        // turn up after frame 3 had been asked for, and frameEvents would drop it.
        if (parsed.frame < lastOrdered) info.inOrder = false;
        lastOrdered = parsed.frame;
        if (parsed.frame > info.lastFrame) info.lastFrame = parsed.frame;
      }
    }
    info.lines = reader.number();
    if (info.inOrder) return std::make_unique<ScriptStream>(file, path);

    // Out of frame order: the script is held in memory.
    Script script;
    LineReader again(file->fd());
    while (again.next(line)) {
      parseScriptLine(line, again.number(), parsed);
      addScriptLine(script, parsed);
    }
    return std::make_unique<ScriptInMemory>(std::move(script));
  } catch (const ScriptError& e) {
    throw ScriptFileError(shown + ": " + e.what());
  } catch (const LineTooLong& e) {
    throw ScriptFileError(shown + ": line " + std::to_string(e.line) + " is longer than " +
                          std::to_string(kMaxScriptLine) + " bytes");
  } catch (const ReadFailed& e) {
    cannotRead(path, e.err);
  } catch (const std::bad_alloc&) {
    throw ScriptFileError(shown + ": not enough memory to hold the script (its frame lines are not in frame order)");
  }
}

}  // namespace marevol
