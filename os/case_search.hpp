// Looking a name up in a folder without regard to the letter case of its
// ASCII letters, and asking what a path names: the calls the course file
// reader needs to find "MAREVOL.DAT" as "marevol.dat".
#pragma once

#include <string>
#include <vector>

namespace marevol::os {

// What a path names: `error` is the errno value of a failed look-up (0 when
// the path exists); `directory` and `regular` say whether it is a folder or a
// regular file (a path that is neither names a device, a pipe or a socket).
struct PathStatus {
  int error = 0;
  bool directory = false;
  bool regular = false;
};
PathStatus pathStatus(const std::string& path);

// An entry of a folder and whether it is itself a folder.
struct FolderEntry {
  std::string name;
  bool directory = false;
};

// The entries of `folder` (which ends in a separator, or is "" for the current
// folder) whose names equal one of `names` when the case of ASCII letters is
// ignored, in the order the folder lists them. Empty when the folder cannot be
// read.
std::vector<FolderEntry> entriesIgnoringCase(const std::string& folder, const std::vector<std::string>& names);

}  // namespace marevol::os
