/*
 * Matches wanted names against a folder's listing by folding both sides to lower case one byte at
 * a time. Each match is then passed to stat, which follows links, so a link to a folder counts as
 * a folder. A folder that can't be opened gives an empty list with no reason, while pathStatus
 * hands back errno.
 */
#include "os/case_search.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace marevol::os {

namespace {

unsigned char foldCase(unsigned char c) {
  // 'M' (77) becomes 77 - 65 + 97 = 109, which is 'm'; bytes above 127 stay as they are in every
  // locale.
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(const char* a, const std::string& b) {
  std::size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (std::size_t k = 0; k < n; ++k) {
    if (foldCase(static_cast<unsigned char>(a[k])) != foldCase(static_cast<unsigned char>(b[k]))) return false;
  }
  return true;
}

}  // namespace

PathStatus pathStatus(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {errno, false, false};
  return {0, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)};
}

std::vector<FolderEntry> entriesIgnoringCase(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<FolderEntry> found;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return found;
  while (const dirent* entry = ::readdir(d)) {
    bool match = false;
    for (const std::string& name : names) match = match || (!name.empty() && sameIgnoringCase(entry->d_name, name));
    if (!match) continue;
    // Copied, since the next readdir may overwrite the entry.
    std::string name = entry->d_name;
    const bool directory = pathStatus(folder + name).directory;
    found.push_back({std::move(name), directory});
  }
  ::closedir(d);
  return found;
}

}  // namespace marevol::os
