/*
 * Creates randomly named folders and switches the current folder, tying both to object lifetimes.
 * Constructors and write() report failure by throwing, while the destructors use error codes. When
 * the two are combined, the InDirectory must end before its TempDir, so that the process has left
 * the folder before it is removed.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace marevol::support {

namespace {

std::filesystem::path makeUniqueDirectory(const std::string& stem) {
  namespace fs = std::filesystem;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  // sizeof counts the terminating null: 36 characters give 37, so the last valid index is 35.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::error_code where;
  const fs::path base = fs::temp_directory_path(where);
  if (where) {
    const char* named = std::getenv("TMPDIR");
    throw std::runtime_error(std::string("no temporary folder to use") +
                             (named != nullptr ? std::string(" (TMPDIR is ") + named + ")" : std::string()) + ": " +
                             where.message());
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + "-";
    for (int k = 0; k < 8; ++k) name += kLetters[pick(random)];
    std::error_code ec;
    // A false result without an error means the folder already exists, so the loop draws another
    // name; a real error stops it at once.
    if (fs::create_directory(base / name, ec)) {
      fs::permissions(base / name, fs::perms::owner_all, fs::perm_options::replace, ec);
      return base / name;
    }
    if (ec) throw std::runtime_error("cannot create a folder in " + base.string() + ": " + ec.message());
  }
  throw std::runtime_error("no free folder name in " + base.string());
}

}  // namespace

TempDir::TempDir(const std::string& stem) : path_(makeUniqueDirectory(stem)) {}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = path_ / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so the check below also catches errors that appear only then.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}

InDirectory::InDirectory(const std::filesystem::path& path) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

InDirectory::~InDirectory() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
  // Going on in another folder would let later runs read and write the wrong files.
  if (ec) std::abort();
}

}  // namespace marevol::support
