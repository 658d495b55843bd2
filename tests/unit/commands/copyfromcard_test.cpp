// Copying a card out to the host when the card's names are hostile: whatever the entries
// are called, nothing is made or written outside the target directory.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "commands/copyfromcard.h"
#include "ffs2/ffs2image.h"
#include "ffs2/memoryvolume.h"
#include "host/hostpath.h"
#include "support/capturingstream.h"

using namespace ffs2;

namespace fs = std::filesystem;
using namespace ffs2test;

namespace {

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "tarnex-copy-XXXXXX").string();
    path_ = fs::path(::mkdtemp(pattern.data()));
  }
  ~TempDirectory() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Every path below root, relative to it, with "/" between components.
std::set<std::string> TreeOf(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& item : fs::recursive_directory_iterator(root))
    paths.insert(fs::relative(item.path(), root).generic_string());
  return paths;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives a file or directory made under a harmless name the raw name fields of `name`.
void Rename(ImageWriter& writer, const std::string& path, const char (&name)[9],
            const char (&extension)[4]) {
  DirectoryEntry entry = writer.EntryAt(writer.PointerOf(path));
  std::memcpy(entry.name, name, 8);
  std::memcpy(entry.extension, extension, 3);
  writer.SetEntry(writer.PointerOf(path), entry);
}

}  // namespace

TEST(CopyFromCard, NamesThatWouldLeaveTheTargetAreReportedAndNotUsed) {
  const std::string separator(1, host::PathSeparator());
  ImageWriter writer(4, 2048);
  writer.Format();
  struct Hostile {
    const char* harmless;  // made under this name, then renamed
    char name[9];
    char extension[4];
    const char* shown;  // how the entry's line names it
  };
  const Hostile hostile[] = {
      {"\\UP", "..      ", "   ", ".."},
      {"\\HERE", ".       ", "   ", "."},
      {"\\BACK", "..\\EVIL ", "   ", "..\\EVIL"},
      {"\\SLASH", "../EVIL ", "   ", "../EVIL"},
      {"\\DRIVE", "C:EVIL  ", "   ", "C:EVIL"},
      {"\\CTRL",
       "A\x01"
       "B     ",
       "   ",
       "A\x01"
       "B"},
      {"\\BLANK", "        ", "   ", ""},
  };
  for (const Hostile& entry : hostile) {
    writer.AddFile(entry.harmless);
    writer.AddExtent(entry.harmless, TextBytes("escaped"));
  }
  // A directory called ".." holding a file: entering it would climb out of the target.
  writer.AddDirectory("\\DOTS");
  writer.AddFile("\\DOTS\\OUT.TXT");
  writer.AddExtent("\\DOTS\\OUT.TXT", TextBytes("escaped"));
  writer.AddFile("\\GOOD.TXT");
  writer.AddExtent("\\GOOD.TXT", TextBytes("kept"));
  for (const Hostile& entry : hostile) Rename(writer, entry.harmless, entry.name, entry.extension);
  Rename(writer, "\\DOTS", "..      ", "   ");

  TempDirectory outer;
  const fs::path target = outer.path() / "target" / "inner";
  fs::create_directory(outer.path() / "target");
  MemoryVolume volume(writer.Image());
  ASSERT_EQ(volume.MountImage(2048), ffs2::Error::None);
  CapturingStream output;
  Output->silent = false;
  CardToHostCopy(volume, {false, true}).CopyTreeFromCard("", target.string());

  EXPECT_EQ(TreeOf(outer.path()),
            (std::set<std::string>{"target", "target/inner", "target/inner/GOOD.TXT"}));
  EXPECT_EQ(FileText(target / "GOOD.TXT"), "kept");
  const std::string text = output.Text();
  for (const Hostile& entry : hostile) {
    const std::string line = "'" + target.string() + separator + entry.shown + "'. Copy failed\n";
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_NE(text.find("'" + target.string() + separator + "..'. Copy failed\n"), std::string::npos);
  EXPECT_EQ(text.find("escaped"), std::string::npos);
}

TEST(CopyFromCard, ADirectoryWhoseChainLeadsBackIsCopiedOnce) {
  // SUB's chain holds SUB itself after the file: entering it again would never end.
  ImageWriter writer(4, 2048);
  writer.Format();
  writer.AddDirectory("\\SUB");
  writer.AddFile("\\SUB\\A.TXT");
  writer.AddExtent("\\SUB\\A.TXT", TextBytes("a"));
  DirectoryEntry file = writer.EntryAt(writer.PointerOf("\\SUB\\A.TXT"));
  file.sibling = writer.PointerOf("\\SUB");
  file.status &= 0xFFBF;  // the sibling bit cleared, as linking does
  writer.SetEntry(writer.PointerOf("\\SUB\\A.TXT"), file);

  TempDirectory outer;
  MemoryVolume volume(writer.Image());
  ASSERT_EQ(volume.MountImage(2048), ffs2::Error::None);
  CapturingStream output;
  Output->silent = false;
  CardToHostCopy(volume, {false, true}).CopyTreeFromCard("", (outer.path() / "out").string());

  EXPECT_EQ(TreeOf(outer.path()),
            (std::set<std::string>{"out", "out/SUB", "out/SUB/A.TXT", "out/SUB/SUB"}));
  const std::string separator(1, host::PathSeparator());
  const std::string inner = (outer.path() / "out").string() + separator + "SUB" + separator + "SUB";
  EXPECT_NE(output.Text().find("'" + inner + "'. Copy failed\n"), std::string::npos)
      << output.Text();
}
