// Every mutating operation of the façade cut after every write it makes: the card left
// behind reads without error through the check walk, the walks the copy and list
// commands make and a new mount, and shows the operation done or not done (a rename may
// show both names). Done again on that card, the operation completes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ffs2/cuttingmedia.h"
#include "ffs2/exercise.h"
#include "ffs2/facadefixture.h"
#include "ffs2/ffs2volume.h"
#include "ffs2/spacecount.h"

using namespace ffs2;

namespace {

using ffs2test::A_DATE;
using ffs2test::A_TIME;
using ffs2test::CuttingMedia;
using ffs2test::FacadeCard;
using ffs2test::Filler;
using ffs2test::FreshCard;
using ffs2test::ReadTree;
using ffs2test::Tree;

constexpr uint32_t BLOCK_SIZE = 4096;

using Operation = std::function<Error(Volume&)>;

// The card every case starts from: files of several extents (one across a block), an
// empty file, nested and empty directories.
std::vector<uint8_t> StartingCard() {
  auto card = FreshCard(40, BLOCK_SIZE);
  Volume& volume = card->volume;
  EXPECT_EQ(volume.MakeDirectory("/D", A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.MakeDirectory("/D/SUB", A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.MakeDirectory("/E", A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.CreateFile("/A.TXT", 0x20, A_DATE, A_TIME), Error::None);
  uint64_t size = 0;
  for (uint32_t piece : {3000u, 100u, 2000u, 5000u}) {
    const std::vector<uint8_t> bytes = Filler(piece, static_cast<uint8_t>(piece));
    EXPECT_EQ(volume.Write("/A.TXT", size, bytes.data(), piece), Error::None);
    size += piece;
  }
  EXPECT_EQ(volume.CreateFile("/D/B.BIN", 0x20, A_DATE, A_TIME), Error::None);
  const std::vector<uint8_t> b = Filler(500, 9);
  EXPECT_EQ(volume.Write("/D/B.BIN", 0, b.data(), 500), Error::None);
  EXPECT_EQ(volume.CreateFile("/EMPTY", 0x20, A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.CreateFile("/D/SUB/DEEP.DAT", 0x20, A_DATE, A_TIME), Error::None);
  return card->media.Image();
}

struct CutCase {
  const char* name;
  Operation operation;
  // Paths whose entries a cut may leave beside the operation done: the source of a
  // rename between its two writes.
  std::vector<std::string> mayStay;
};

Operation WriteAt(const char* path, uint64_t offset, uint32_t length) {
  return [=](Volume& volume) {
    const std::vector<uint8_t> bytes = Filler(length, static_cast<uint8_t>(offset + 1));
    return volume.Write(path, offset, bytes.data(), length);
  };
}

std::vector<CutCase> Cases() {
  return {
      {"create", [](Volume& v) { return v.CreateFile("/NEW.TXT", 0x20, A_DATE, A_TIME); }, {}},
      {"mkdir", [](Volume& v) { return v.MakeDirectory("/D/NEWDIR", A_DATE, A_TIME); }, {}},
      {"append", WriteAt("/A.TXT", 10100, 1500), {}},
      {"append to empty", WriteAt("/EMPTY", 0, 700), {}},
      {"write across extents", WriteAt("/A.TXT", 2990, 200), {}},
      {"write inside one extent", WriteAt("/A.TXT", 3020, 10), {}},
      {"write over the end", WriteAt("/A.TXT", 9000, 3000), {}},
      {"write past the end", WriteAt("/D/B.BIN", 1000, 100), {}},
      {"write of several extents", WriteAt("/EMPTY", 0, 70000), {}},
      {"truncate inside", [](Volume& v) { return v.Truncate("/A.TXT", 3050); }, {}},
      {"truncate at a boundary", [](Volume& v) { return v.Truncate("/A.TXT", 3000); }, {}},
      {"truncate to zero", [](Volume& v) { return v.Truncate("/A.TXT", 0); }, {}},
      {"truncate growing", [](Volume& v) { return v.Truncate("/D/B.BIN", 4000); }, {}},
      {"remove", [](Volume& v) { return v.Remove("/A.TXT"); }, {}},
      {"rmdir", [](Volume& v) { return v.RemoveDirectory("/E"); }, {}},
      {"rename in place", [](Volume& v) { return v.Rename("/A.TXT", "/C.TXT"); }, {}},
      {"rename across", [](Volume& v) { return v.Rename("/A.TXT", "/D/A.TXT"); }, {"/A.TXT"}},
      {"rename over a file",
       [](Volume& v) { return v.Rename("/D/B.BIN", "/A.TXT"); },
       {"/D/B.BIN"}},
      {"rename over a file in place",
       [](Volume& v) { return v.Rename("/EMPTY", "/A.TXT"); },
       {"/EMPTY"}},
      {"rename a directory across",
       [](Volume& v) { return v.Rename("/D/SUB", "/E/SUB2"); },
       {"/D/SUB", "/D/SUB/DEEP.DAT"}},
      {"rename a directory over an empty one",
       [](Volume& v) { return v.Rename("/D", "/E"); },
       {"/D", "/D/B.BIN", "/D/SUB", "/D/SUB/DEEP.DAT"}},
      {"attributes of a file", [](Volume& v) { return v.SetAttributes("/A.TXT", 0x21); }, {}},
      {"attributes of a file without data",
       [](Volume& v) { return v.SetAttributes("/EMPTY", 0x01); },
       {}},
      {"attributes of a directory", [](Volume& v) { return v.SetAttributes("/D", 0x11); }, {}},
      {"date of a file", [](Volume& v) { return v.SetDateTime("/D/B.BIN", 0x4000, 0x0821); }, {}},
      {"date of a directory",
       [](Volume& v) { return v.SetDateTime("/D/SUB", 0x4000, 0x0821); },
       {}},
  };
}

// What a card is left as, read afresh by a new mount.
Tree TreeOf(const std::vector<uint8_t>& image) {
  FacadeCard card(image, BLOCK_SIZE);
  Tree tree;
  EXPECT_EQ(card.Mount(), Error::None);
  EXPECT_TRUE(ReadTree(card.volume, &tree));
  return tree;
}

// The walks of the commands: the check walk counts the whole tree without a structure
// error, and the listing and copy walks read every file through the handles.
void ExpectCommandsRead(const std::vector<uint8_t>& image, const Tree& tree,
                        const std::string& where) {
  MemoryMedia media(image);
  Ffs2Volume volume(media);
  ASSERT_EQ(volume.Mount(static_cast<uint32_t>(image.size()), BLOCK_SIZE), Error::None) << where;
  ffs2test::VolumeExercise exercise(volume);
  const ffs2test::ExerciseResult result = exercise.Run(false);
  EXPECT_EQ(result.checkError, Error::None) << where;
  for (Error error : result.listingErrors) EXPECT_EQ(error, Error::None) << where;
  uint64_t bytes = 0;
  uint32_t files = 0;
  for (const auto& [path, entry] : tree) {
    bytes += entry.data.size();
    files += entry.directory ? 0 : 1;
  }
  EXPECT_EQ(result.bytesRead, bytes) << where;
  EXPECT_EQ(result.files, files) << where;
  EXPECT_EQ(result.counters.fileBytes, bytes) << where;
}

class CutEverywhere : public ::testing::TestWithParam<size_t> {};

TEST_P(CutEverywhere, LeavesTheOperationDoneOrNotDone) {
  const CutCase c = Cases()[GetParam()];
  SCOPED_TRACE(c.name);
  const std::vector<uint8_t> start = StartingCard();
  const Tree before = TreeOf(start);

  // The whole operation, for its writes and the tree it leaves.
  FacadeCard whole(start, BLOCK_SIZE);
  ASSERT_EQ(whole.Mount(), Error::None);
  const uint64_t writesBefore = whole.media.Writes();
  ASSERT_EQ(c.operation(whole.volume), Error::None);
  const uint64_t writes = whole.media.Writes() - writesBefore;
  ASSERT_GT(writes, 0u);
  EXPECT_EQ(whole.media.BitSettingWrites(), 0u);
  const Tree after = TreeOf(whole.media.Image());
  ASSERT_NE(after, before);
  ExpectCommandsRead(whole.media.Image(), after, "done");
  Tree both = after;
  for (const std::string& path : c.mayStay) both[path] = before.at(path);

  for (uint64_t cut = 0; cut < writes; ++cut) {
    const std::string where = std::string(c.name) + ", cut after write " + std::to_string(cut);
    CuttingMedia media(start, cut);
    media.SetWriteVerify(true);
    Volume volume(media);
    ASSERT_EQ(volume.Mount(static_cast<uint32_t>(start.size()), BLOCK_SIZE), Error::None);
    const Error error = c.operation(volume);
    EXPECT_EQ(error, Error::WriteFailed) << where;
    EXPECT_EQ(media.BitSettingWrites(), 0u) << where;
    const std::vector<uint8_t> left = media.Image();
    const Tree found = TreeOf(left);
    const bool notDone = found == before;
    const bool halfway = !c.mayStay.empty() && found == both;
    EXPECT_TRUE(notDone || found == after || halfway) << where;
    ExpectCommandsRead(left, found, where);
    // Not done, it is done again on the card the cut left and completes. (Halfway through
    // a rename, the target is there already: a directory's rename then finds it in use.)
    if (!notDone) continue;
    FacadeCard again(left, BLOCK_SIZE);
    ASSERT_EQ(again.Mount(), Error::None);
    ASSERT_EQ(c.operation(again.volume), Error::None) << where;
    EXPECT_EQ(TreeOf(again.media.Image()), after) << where;
    EXPECT_EQ(again.media.BitSettingWrites(), 0u) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, CutEverywhere, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (char ch : std::string(Cases()[info.param].name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
