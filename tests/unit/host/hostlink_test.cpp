// Symbolic links met in a host tree: told apart by the path itself, not by where they lead.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/hostlink.h"
#include "scratchdirectory.h"

namespace fs = std::filesystem;

namespace {

TEST(HostLink, ALinkIsToldByItsOwnPath) {
  hosttest::ScratchDirectory dir;
  dir.File("file.txt");
  fs::create_directory(dir.path() / "dir");
  fs::create_symlink(dir.path() / "file.txt", dir.path() / "to-file");
  fs::create_directory_symlink(dir.path() / "dir", dir.path() / "to-dir");
  fs::create_symlink(dir.path() / "missing", dir.path() / "to-nothing");
  struct LinkCase {
    const char* name;
    bool isLink;
  };
  const LinkCase cases[] = {
      {"file.txt", false}, {"dir", false},       {"missing", false}, {"to-file", true},
      {"to-dir", true},    {"to-nothing", true}, {"to-dir/", false},  // the separator goes through
                                                                      // the link to the directory
  };
  for (const LinkCase& c : cases)
    EXPECT_EQ(host::IsHostLink((dir.path().string() + "/" + c.name).c_str()), c.isLink) << c.name;
}

}  // namespace
