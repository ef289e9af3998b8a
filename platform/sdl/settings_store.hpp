// The settings file on disk: read only when it is a regular file of a
// sensible size (opened without blocking, so that a named pipe or a device
// cannot hang the start), and changed one line at a time, every other byte of
// the player's file kept (comments, unknown lines, blank lines, line ends),
// written through a temporary file renamed into place.
#pragma once

#include <cstddef>
#include <string>

namespace marevol::sdl {

// Larger than any settings file a player writes by hand.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

enum class SettingsReadStatus {
  Missing,  // no file of that name: a first start
  Read,     // `text` holds the file's bytes
  Refused,  // there, but not read (`reason` says why): never written over
};

struct SettingsRead {
  SettingsReadStatus status = SettingsReadStatus::Missing;
  std::string text;
  std::string reason;
};

SettingsRead readSettingsFile(const std::string& path);

// `text` with setting `name` given `value`: the last line that sets it (the
// one that counts) gets the new value, its blanks and comment kept; when no
// line sets it, "name = value" is added at the end (with the file's own line
// end).
std::string withSetting(const std::string& text, const std::string& name, const std::string& value);

// Writes `text` to `path` through a temporary file (the folder is made when
// missing); "" or the reason.
std::string writeSettingsFile(const std::string& path, const std::string& text);

}  // namespace marevol::sdl
