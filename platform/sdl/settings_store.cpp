/*
 * Reads the settings file into memory, changes one setting in the text and writes the text back.
 * The status keeps a missing file apart from one that could not be read, so a caller can create
 * the first and leave the second alone. withSetting has to find lines by the rules of
 * parseSettings (# starts a comment, the first = divides, the last line wins), or it would change
 * a line that does not count.
 */
#include "platform/sdl/settings_store.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "os/file_replace.hpp"
#include "os/os_file.hpp"
#include "program/printable.hpp"

namespace marevol::sdl {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

SettingsRead readSettingsFile(const std::string& path) {
  SettingsRead read;
  const os::OpenedDescriptor opened = os::openRegularDescriptor(path);
  if (opened.notRegular) {
    read.status = SettingsReadStatus::Refused;
    read.reason = "not a regular file";
    return read;
  }
  if (opened.fd < 0) {
    // The status is still Missing, its default.
    if (opened.error == ENOENT) return read;  // a first start
    read.status = SettingsReadStatus::Refused;
    read.reason = std::strerror(opened.error);
    return read;
  }
  // One byte more than allowed tells a file that is too large.
  std::string text(kMaxSettingsBytes + 1, '\0');
  std::size_t got = 0;
  int err = 0;
  while (got < text.size()) {
    // A read may bring fewer bytes than asked for, so it goes on from got until the end, an error
    // or a full buffer. errno is saved at once, before closing can change it.
    const long long n = os::readAt(opened.fd, text.data() + got, text.size() - got, got);
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  os::closeDescriptor(opened.fd);
  if (err != 0) {
    read.status = SettingsReadStatus::Refused;
    read.reason = std::strerror(err);
  } else if (got > kMaxSettingsBytes) {
    read.status = SettingsReadStatus::Refused;
    read.reason = "larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
  } else {
    read.status = SettingsReadStatus::Read;
    text.resize(got);
    read.text = std::move(text);
  }
  return read;
}

std::string withSetting(const std::string& text, const std::string& name, const std::string& value) {
  // The value's place in the last line that sets `name`.
  std::size_t valueStart = std::string::npos, valueEnd = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (start == 0) {
      const std::string_view rest = withoutByteOrderMark(line);
      // Moved past the mark as well, so that the offsets below still count from the start of text.
      start += line.size() - rest.size();
      line = rest;
    }
    const std::size_t hash = line.find('#');
    const std::string_view content = line.substr(0, hash);
    const std::size_t eq = content.find('=');
    if (eq != std::string_view::npos && trimmed(content.substr(0, eq)) == name) {
      std::size_t a = eq + 1, b = content.size();
      while (a < b && blank(content[a])) ++a;
      while (b > a && blank(content[b - 1])) --b;
      // In "scale = 2 # big" the value runs from 8 to 9, so only the 2 is replaced and the blanks
      // and comment stay.
      valueStart = start + a;
      valueEnd = start + b;
    }
    start = end + 1;
  }
  std::string out = text;
  if (valueStart == std::string::npos) {
    const char* lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // An unfinished last line is ended first, or the new setting would be joined to it.
    if (!out.empty() && out.back() != '\n') out += lineEnd;
    return out + name + " = " + value + lineEnd;
  }
  // A value that stood empty before a comment needs a blank after it.
  const bool commentFollows = valueEnd < out.size() && out[valueEnd] == '#';
  out.replace(valueStart, valueEnd - valueStart, commentFollows ? value + " " : value);
  return out;
}

std::string writeSettingsFile(const std::string& path, const std::string& text) {
  std::error_code ec;
  // An error in making the folder is not reported here; the result comes from replaceFile alone.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return replaceFile(path, [&text](std::FILE* f) { return writeBytes(f, text.data(), text.size()); });
}

}  // namespace marevol::sdl
