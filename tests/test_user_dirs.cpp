// The desktop's Pictures folder read from user-dirs.dirs, as xdg-user-dir
// reads it.
#include <gtest/gtest.h>

#include <string>

#include "os/user_dirs.hpp"

namespace marevol {
namespace {

TEST(UserDirs, ThePicturesFolderAsTheDesktopNamesIt) {
  struct Case {
    const char* text;
    const char* folder;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/p/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/pictures/\"\n", "/srv/pictures"},                     // an absolute path, its slash cut
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/p/My \"Shots\""},      // escaped quotes
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/p/B"},  // the last one counts
      {"  XDG_PICTURES_DIR=\"$HOME/Indented\"\n", "/home/p/Indented"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},
      // Not named, or in a form the file does not allow: the home folder.
      {"", "/home/p"},
      {"#XDG_PICTURES_DIR=\"$HOME/Commented\"\n", "/home/p"},
      {"XDG_PICTURES_DIR=\"relative/folder\"\n", "/home/p"},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", "/home/p"},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", "/home/p"},
      {"XDG_PICTURES_DIRS=\"$HOME/Other\"\n", "/home/p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(os::userDirFromText(c.text, "XDG_PICTURES_DIR", "/home/p"), c.folder);
  }
}

}  // namespace
}  // namespace marevol
