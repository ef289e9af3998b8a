#include "program/output_guard.hpp"

#include <climits>
#include <cstdlib>

#include "os/case_search.hpp"
#include "os/file_replace.hpp"
#include "os/os_file.hpp"
#include "program/printable.hpp"

namespace marevol {

namespace {

// The absolute path of `path` with its folder resolved (symbolic links,
// "." and ".."); the last part as written.
std::string resolvedPath(const std::string& path) {
  std::string dir = ".", base = path;
  const std::size_t baseStart = os::fileNameStart(path);
  if (baseStart > 0) {
    const std::size_t separator = baseStart - 1;
    dir = separator == 0 || path[separator] == ':' ? path.substr(0, separator + 1) : path.substr(0, separator);
    base = path.substr(baseStart);
  }
  std::string out = os::realPath(dir);
  if (!out.empty()) {
    if (out.back() != '/') out += '/';
    return out + base;
  }
  return path;
}

bool writableKind(const std::string& path) {
  const os::PathStatus status = os::pathStatus(path);
  return status.error != 0 || status.regular;  // a path that does not exist will be created
}

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Same folder, and last parts that differ at most in the case of ASCII letters.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  const std::size_t slash = a.rfind('/');
  if (a.size() != b.size() || slash != b.rfind('/') || a.compare(0, slash + 1, b, 0, slash + 1) != 0) return false;
  for (std::size_t i = slash + 1; i < a.size(); ++i)
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  return true;
}

std::string describe(const NamedFile& f) { return f.role + " " + printableText(f.path); }

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  if (const std::optional<bool> same = os::sameExistingFile(a, b)) return *same;
  // A name not there yet may be a link to a file not there yet either: what
  // is compared is the file a write would reach.
  return resolvedPath(writeTarget(a)) == resolvedPath(writeTarget(b));
}

std::optional<std::string> findOutputClash(const std::vector<NamedFile>& inputs,
                                           const std::vector<NamedFile>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& out = outputs[i];
    if (out.path.empty() || !writableKind(out.path)) continue;
    for (const NamedFile& in : inputs) {
      if (in.path.empty()) continue;
      if (sameFile(out.path, in.path) ||
          (in.anyCase && sameIgnoringCase(resolvedPath(writeTarget(out.path)), resolvedPath(writeTarget(in.path)))))
        return describe(out) + " is the same file as " + describe(in) + ", which it would overwrite";
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (!outputs[j].path.empty() && sameFile(out.path, outputs[j].path))
        return describe(out) + " is the same file as " + describe(outputs[j]) + "; give each output its own file";
    }
  }
  return std::nullopt;
}

}  // namespace marevol
