// No output over an input or over another output: before anything is written,
// every file the run will write is compared with every file it reads and with
// the other outputs.
//
// Two paths name the same file when both exist and are the same file (same
// device and inode, through any symbolic links), or when at least one does not
// exist yet and both resolve to the same absolute path (the folder resolved,
// a symbolic link as the last part followed, also a dangling one, to the file
// a write would create). Outputs that exist and are neither
// regular files nor missing (a device such as /dev/null, a pipe, a terminal)
// cannot be overwritten and are left out of the comparison.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace marevol {

struct NamedFile {
  std::string role;  // how the message names it: "--record", "the course file", ...
  std::string path;
  // The reader matches the last part of the path without regard to the case
  // of ASCII letters (the course file): an output in the same folder whose
  // name differs only in case could become what it reads.
  bool anyCase = false;
};

// The first clash, as a message ("--trace x.jsonl is the same file as the
// course file marevol.dat"), or nothing. Empty paths are skipped.
std::optional<std::string> findOutputClash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

// True when both paths name the same file by the rule above.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace marevol
