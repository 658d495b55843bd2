// The walk of a directory listing: what it hands its receiver, entry by entry, and the
// counts it returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffs2/listingwalk.h"
#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

// Every call as one line: what was met, the name, and the details when there are any.
class RecordingReceiver : public ListingReceiver {
 public:
  // Each callback writes its own leading word, so comparing the recorded lines checks which
  // callback was used as well as the order and the entry's name.
  void Directory(const DirectoryEntry& entry) override {
    calls.push_back("dir " + ffs2test::NameOf(entry));
  }
  // The numbers are recorded in decimal while TREE gives them in hex: 0x3A21 appears as 14881,
  // 0x6000 as 24576 and 0x20 as 32.
  void File(const DirectoryEntry& entry, uint16_t date, uint16_t time,
            uint8_t attributes) override {
    calls.push_back("file " + ffs2test::NameOf(entry) + " " + std::to_string(date) + " " +
                    std::to_string(time) + " " + std::to_string(attributes));
  }
  void FileWithoutDetails(const DirectoryEntry& entry) override {
    calls.push_back("no details " + ffs2test::NameOf(entry));
  }
  void OtherEntry(const DirectoryEntry& entry) override {
    calls.push_back("other " + ffs2test::NameOf(entry));
  }
  std::vector<std::string> calls;
};

// OLD lies inside DOCS and must not appear when the root is listed, since the walk does not go
// down into directories.
const std::string TREE =
    "card 4 4096\nformat\n"
    "dir \\DOCS\n"
    "file \\README.TXT attrs=0x20 date=0x3A21 time=0x6000\nextent \\README.TXT 100\n"
    "file \\LABEL attrs=0x08 date=1 time=2\n"
    "dir \\DOCS\\OLD\n";

// The calls and the two counts are given separately because they can differ: an entry of another
// type makes a call but raises neither count.
struct WalkCase {
  const char* name;
  std::string image;
  std::vector<std::string> calls;
  uint16_t directories;
  uint16_t files;
};

// The status values set on LABEL choose the callback: 0x00FB leads to OtherEntry and leaves one
// file counted, 0x00F5 leads to FileWithoutDetails and still counts two.
const WalkCase WALK_CASES[] = {
    {"freshly formatted", "card 3 4096\nformat\n", {}, 0, 0},
    {"directories and files, a label among them",
     TREE,
     {"dir DOCS", "file README.TXT 14881 24576 32", "file LABEL 1 2 8"},
     1,
     2},
    {"an entry of another type is handed on and not counted",
     TREE + "set \\LABEL status=0x00FB\n",
     {"dir DOCS", "file README.TXT 14881 24576 32", "other LABEL"},
     1,
     1},
    {"a file without its details is counted",
     TREE + "set \\LABEL status=0x00F5\n",
     {"dir DOCS", "file README.TXT 14881 24576 32", "no details LABEL"},
     1,
     2},
    {"deleted entries are passed over",
     TREE + "delete \\DOCS\n",
     {"file README.TXT 14881 24576 32", "file LABEL 1 2 8"},
     0,
     2},
};

TEST(ListingWalk, HandsOnEveryEntryAndCounts) {
  for (const WalkCase& c : WALK_CASES) {
    auto volume = ffs2test::MountedVolume(c.image);
    RecordingReceiver receiver;
    // New for each case, like the receiver, so nothing carries over from the case before.
    ListingCounts counts;
    EXPECT_EQ(WalkListing(*volume, volume->RootDirectory(), receiver, &counts), Error::None)
        << c.name;
    EXPECT_EQ(receiver.calls, c.calls) << c.name;
    EXPECT_EQ(counts.directories, c.directories) << c.name;
    EXPECT_EQ(counts.files, c.files) << c.name;
  }
}

// OLD is the only entry in DOCS, so a walk that began at the root whatever it was given would
// record DOCS, README.TXT and LABEL instead.
TEST(ListingWalk, TheDirectoryGivenIsListed) {
  auto volume = ffs2test::MountedVolume(TREE);
  DirectoryPath docs = volume->RootPath();
  ASSERT_EQ(volume->ChangeDirectory(&docs, "DOCS"), Error::None);
  RecordingReceiver receiver;
  ListingCounts counts;
  ASSERT_EQ(WalkListing(*volume, docs.Current(), receiver, &counts), Error::None);
  EXPECT_EQ(receiver.calls, std::vector<std::string>{"dir OLD"});
  EXPECT_EQ(counts.directories, 1);
  EXPECT_EQ(counts.files, 0);
}

}  // namespace
