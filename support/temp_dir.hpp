// Temporary folders for tests, benchmarks, fuzz targets and tools: a new
// private folder removed with its contents at the end, and a change of the
// current folder that is undone at the end.
#pragma once

#include <filesystem>
#include <string>

namespace marevol::support {

// A new folder "<system temporary folder>/<stem>-XXXXXXXX" that no other
// folder there has, readable and writable by its owner only; removed with its
// contents when the object ends.
class TempDir {
 public:
  explicit TempDir(const std::string& stem = "marevol");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes (replaces) a file in the folder; throws std::runtime_error when the
  // write or the close fails. Returns the file's path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// Makes a folder the current one while it lives (the game opens its course
// file by a name relative to the current folder), then returns to the folder
// that was current before.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// A temporary folder that is the current folder while it lives.
class TempWorkDir {
 public:
  explicit TempWorkDir(const std::string& stem = "marevol") : dir_(stem), in_(dir_.path()) {}
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    return dir_.write(name, bytes);
  }

 private:
  TempDir dir_;
  InDirectory in_;
};

}  // namespace marevol::support
