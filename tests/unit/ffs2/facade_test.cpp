// The façade: mounting from the card itself, reading cards written by others, creating,
// appending and the space left.
#include <gtest/gtest.h>

#include <cstring>

#include "ffs2/facadefixture.h"
#include "ffs2/ffs2image.h"

using namespace ffs2;

namespace {

using ffs2test::A_DATE;
using ffs2test::A_TIME;
using ffs2test::FacadeCard;
using ffs2test::Filler;
using ffs2test::FreshCard;
using ffs2test::ImageScript;
using ffs2test::ImageWriter;
using ffs2test::ReadTree;
using ffs2test::Tree;

// --- Probe and mount ---

struct ProbeCase {
  // The card's size is the product of the two fields; 4 blocks of 512 bytes make a card of 2048
  // bytes.
  uint32_t blocks;
  uint32_t blockSize;
};

class ProbeSizes : public ::testing::TestWithParam<ProbeCase> {};

// Formats a blank card, has Probe find the block size with no hint but the card's length, then
// mounts with what was found. A wrong answer from Probe would thus show again in Mount or Space.
TEST_P(ProbeSizes, FindsTheBlockSizeTheBootRecordStates) {
  const ProbeCase c = GetParam();
  // One factor is widened to size_t before multiplying, so the product is not limited to 32 bits
  // where size_t is wider. 0xFF is the erased state of flash.
  std::vector<uint8_t> image(size_t{c.blocks} * c.blockSize, 0xFF);
  MemoryMedia media(image);
  ASSERT_EQ(Volume::Format(media, static_cast<uint32_t>(image.size()), c.blockSize), Error::None);
  uint32_t found = 0;
  EXPECT_EQ(Volume::Probe(media, static_cast<uint32_t>(image.size()), &found), Error::None);
  EXPECT_EQ(found, c.blockSize);
  Volume volume(media);
  EXPECT_EQ(volume.Mount(static_cast<uint32_t>(image.size()), found), Error::None);
  ffs2::SpaceInfo space;
  ASSERT_EQ(volume.Space(&space), Error::None);
  EXPECT_EQ(space.blockSize, c.blockSize);
  EXPECT_EQ(space.cardBytes, uint64_t{c.blocks} * c.blockSize);
}

// Runs from 512 to 131072 bytes a block and from 2 to 16 blocks, including a count that is no
// power of two.
INSTANTIATE_TEST_SUITE_P(Sizes, ProbeSizes,
                         ::testing::Values(ProbeCase{4, 512}, ProbeCase{3, 4096},
                                           ProbeCase{16, 8192}, ProbeCase{4, 65536},
                                           ProbeCase{2, 131072}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                           // Gives names such as 4x512. Test name suffixes may hold only letters,
                           // digits and underscores.
                           return std::to_string(info.param.blocks) + "x" +
                                  std::to_string(info.param.blockSize);
                         });

// Erased, zeroed and patterned cards hold no boot record. Mount is tried with a plausible block
// size as well, so the refusal does not come from Probe alone.
TEST(FacadeMount, ACardWithoutABootRecordIsNotFfs2) {
  for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}, uint8_t{0x5A}}) {
    MemoryMedia media(std::vector<uint8_t>(64 * 1024, fill));
    uint32_t blockSize = 0;
    EXPECT_EQ(Volume::Probe(media, 64 * 1024, &blockSize), Error::NotFfs2) << int{fill};
    Volume volume(media);
    EXPECT_EQ(volume.Mount(64 * 1024, 4096), Error::NotFfs2) << int{fill};
    ffs2::EntryInfo info;
    // A failed Mount must leave the volume unmounted, so later calls report that instead of
    // working on half-read state.
    EXPECT_EQ(volume.Stat("/", &info), Error::NotMounted);
  }
}

TEST(FacadeMount, ProbeFindsABootRecordOutsideBlockZero) {
  // The boot block's trailer and record copied to physical block 2, block 0 erased.
  const uint32_t blockSize = 1024;
  // This image is formatted only to obtain a valid boot block; the card under test is built from
  // its first block.
  std::vector<uint8_t> image(8 * blockSize, 0xFF);
  MemoryMedia formatter(image);
  ASSERT_EQ(Volume::Format(formatter, static_cast<uint32_t>(image.size()), blockSize), Error::None);
  const std::vector<uint8_t>& formatted = formatter.Image();
  std::vector<uint8_t> moved(formatted.size(), 0xFF);
  // Copies bytes 0 to 1023 to 2048 to 3071 and leaves the rest erased. Probe succeeds just by
  // looking past the start of the card.
  std::copy(formatted.begin(), formatted.begin() + blockSize, moved.begin() + 2 * blockSize);
  MemoryMedia media(moved);
  uint32_t found = 0;
  EXPECT_EQ(Volume::Probe(media, static_cast<uint32_t>(moved.size()), &found), Error::None);
  EXPECT_EQ(found, blockSize);
}

// The card is validly formatted, so the error can come from the media alone. Reporting it as
// NotFfs2 would tell a caller to format a card that may still hold files.
TEST(FacadeMount, AReadFailureWhileMountingIsNotCalledNotFfs2) {
  auto card = FreshCard();
  card->media.FailReadsFrom(0);
  EXPECT_EQ(card->Mount(), Error::ReadFailed);
}

// --- Reading a card another writer made ---

const char* const WRITTEN_ELSEWHERE =
    "card 6 1024\nformat\n"
    "dir \\DOCS\n"
    "file \\DOCS\\A.TXT attrs=0x21 date=0x3A21 time=0x6000\n"
    "extent \\DOCS\\A.TXT 300\nextent \\DOCS\\A.TXT 0\nextent \\DOCS\\A.TXT 500 in=2\n"
    "extent \\DOCS\\A.TXT 7\n"
    "file \\EMPTY\n"
    "file \\GONE.BIN\nextent \\GONE.BIN 20\ndelete \\GONE.BIN\n"
    "file \\OLD.TXT\nextent \\OLD.TXT \"hello\"\nreplace \\OLD.TXT \\NEW.TXT\n";

// The root was given DOCS, EMPTY, GONE.BIN and OLD.TXT in that order. The deleted file is left out
// and the replaced one is listed under its new name.
TEST(FacadeRead, ListsAndStatsWhatTheCardHolds) {
  const ImageWriter writer = ImageScript::Writer(WRITTEN_ELSEWHERE);
  FacadeCard card(writer.Image(), writer.BlockSize());
  ASSERT_EQ(card.Mount(), Error::None);
  std::vector<ffs2::EntryInfo> root;
  ASSERT_EQ(card.volume.ReadDirectory("/", &root), Error::None);
  std::vector<std::string> names;
  // A slash is put after directory names so that a single comparison checks names, order and kind.
  for (const auto& info : root) names.push_back(info.name + (info.directory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"DOCS/", "EMPTY", "NEW.TXT"}));

  ffs2::EntryInfo info;
  // The path is in lower case with forward slashes, while the script stored upper case names; the
  // name that comes back is the stored one.
  ASSERT_EQ(card.volume.Stat("docs/a.txt", &info), Error::None);
  EXPECT_EQ(info.name, "A.TXT");
  EXPECT_FALSE(info.directory);
  // The extents add up: 300 + 0 + 500 + 7 = 807.
  EXPECT_EQ(info.size, 807u);
  EXPECT_EQ(info.attributes, 0x21);
  EXPECT_EQ(info.date, 0x3A21);
  EXPECT_EQ(info.time, 0x6000);
  // A backslash separates as well as a slash, and mixed case is matched too.
  ASSERT_EQ(card.volume.Stat("\\Docs", &info), Error::None);
  EXPECT_TRUE(info.directory);
  ASSERT_EQ(card.volume.Stat("/EMPTY", &info), Error::None);
  EXPECT_EQ(info.size, 0u);
  ASSERT_EQ(card.volume.Stat("", &info), Error::None);
  EXPECT_TRUE(info.directory);
}

struct ReadCase {
  uint64_t offset;
  uint32_t length;
  // Smaller than the length when the range runs past the end of the file, and 0 when it starts at
  // or after the end. Neither is an error.
  uint32_t expected;  // bytes got
};

class ReadRanges : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRanges, GiveTheBytesOfTheExtentsInChainOrder) {
  ImageWriter writer = ImageScript::Writer(WRITTEN_ELSEWHERE);
  // The expected bytes come from the image writer, not from the volume being tested, so a mistake
  // in reading cannot hide itself.
  const std::vector<uint8_t> whole = writer.ContentOf("\\DOCS\\A.TXT");
  ASSERT_EQ(whole.size(), 807u);
  FacadeCard card(writer.Image(), writer.BlockSize());
  ASSERT_EQ(card.Mount(), Error::None);
  const ReadCase c = GetParam();
  // One byte more than asked for, as a guard. It also keeps the buffer from being empty in the
  // case of length 0.
  std::vector<uint8_t> buffer(c.length + 1, 0xEE);
  // Preset to a value no case expects, so a Read that returns without setting it is noticed.
  uint32_t got = 12345;
  ASSERT_EQ(card.volume.Read("/DOCS/A.TXT", c.offset, c.length, buffer.data(), &got), Error::None);
  ASSERT_EQ(got, c.expected);
  for (uint32_t i = 0; i < got; ++i) ASSERT_EQ(buffer[i], whole[c.offset + i]) << "byte " << i;
  // For a short read this looks inside the requested range: at 799 with length 100, 8 bytes are
  // got and byte 8 must still be 0xEE.
  EXPECT_EQ(buffer[got], 0xEE) << "nothing past what was got";
}

// The file's 807 bytes split at 300 and 800. Reading 555 from 250 takes 50 bytes of the first
// extent, none of the empty one, all 500 of the third and 5 of the last. Reading 2 from 299 takes
// one byte on each side of the empty extent.
INSTANTIATE_TEST_SUITE_P(Ranges, ReadRanges,
                         ::testing::Values(ReadCase{0, 807, 807}, ReadCase{0, 5000, 807},
                                           ReadCase{299, 2, 2},      // across the empty extent
                                           ReadCase{300, 500, 500},  // the whole third extent
                                           ReadCase{250, 555, 555}, ReadCase{799, 100, 8},
                                           ReadCase{807, 10, 0}, ReadCase{5000, 10, 0},
                                           ReadCase{17, 0, 0}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           return "at" + std::to_string(info.param.offset) + "for" +
                                  std::to_string(info.param.length);
                         });

TEST(FacadeRead, AReplacedFileReadsAsItsReplacement) {
  const ImageWriter writer = ImageScript::Writer(WRITTEN_ELSEWHERE);
  FacadeCard card(writer.Image(), writer.BlockSize());
  ASSERT_EQ(card.Mount(), Error::None);
  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_EQ(card.volume.Read("new.txt", 0, sizeof buffer, buffer, &got), Error::None);
  // The string is built with the count got, since Read adds no terminating zero to rely on.
  EXPECT_EQ(std::string(buffer, got), "hello");
  ffs2::EntryInfo info;
  EXPECT_EQ(card.volume.Stat("OLD.TXT", &info), Error::NotFound);
  EXPECT_EQ(card.volume.Stat("GONE.BIN", &info), Error::NotFound);
}

// --- Lookups that fail ---

struct LookupCase {
  const char* path;
  Error expected;
};

class Lookups : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookups, SayWhatIsWrongWithThePath) {
  const ImageWriter writer = ImageScript::Writer(WRITTEN_ELSEWHERE);
  FacadeCard card(writer.Image(), writer.BlockSize());
  ASSERT_EQ(card.Mount(), Error::None);
  ffs2::EntryInfo info;
  EXPECT_EQ(card.volume.Stat(GetParam().path, &info), GetParam().expected) << GetParam().path;
}

// A missing parent gives NotFound, while a file used as a parent gives NotDirectory. Dot
// components are refused even where the target exists, and repeated or trailing slashes are
// ignored. A name too long to be stored is simply NotFound here, whereas creating one gives
// BadName.
INSTANTIATE_TEST_SUITE_P(Paths, Lookups,
                         ::testing::Values(LookupCase{"/NOPE", Error::NotFound},
                                           LookupCase{"/DOCS/NOPE", Error::NotFound},
                                           LookupCase{"/NOPE/A.TXT", Error::NotFound},
                                           LookupCase{"/EMPTY/A.TXT", Error::NotDirectory},
                                           LookupCase{"/DOCS/../EMPTY", Error::BadName},
                                           LookupCase{"/./EMPTY", Error::BadName},
                                           LookupCase{"//DOCS//A.TXT/", Error::None},
                                           LookupCase{"/LONGERTHAN8", Error::NotFound}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                           // The index keeps names unique, since different punctuation turns into
                           // the same underscore: the first case becomes 0__NOPE.
                           std::string name = std::to_string(info.index) + "_";
                           for (char ch : std::string(info.param.path))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// --- Creating and appending ---

TEST(FacadeWrite, CreatedFilesAndDirectoriesReadBackAfterARemount) {
  // FreshCard hands over a formatted card whose volume can be used without a further Mount.
  auto card = FreshCard();
  Volume& volume = card->volume;
  ASSERT_EQ(volume.MakeDirectory("/sub", A_DATE, A_TIME), Error::None);
  ASSERT_EQ(volume.CreateFile("/sub/data.bin", 0x20, A_DATE, A_TIME), Error::None);
  ASSERT_EQ(volume.CreateFile("/EMPTY.TXT", 0x01, A_DATE, A_TIME), Error::None);
  std::vector<uint8_t> expected;
  // Each write starts at the current end, so the pieces append to 11097 bytes in all. The empty
  // piece must succeed and add nothing. The seed follows from the size, so swapped or misplaced
  // pieces would show up in the comparison.
  for (uint32_t piece : {1000u, 4096u, 1u, 0u, 6000u}) {
    const std::vector<uint8_t> bytes = Filler(piece, static_cast<uint8_t>(piece));
    ASSERT_EQ(volume.Write("/SUB/DATA.BIN", expected.size(), bytes.data(), piece), Error::None);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  Tree before;
  ASSERT_TRUE(ReadTree(volume, &before));
  // Three paths: the directory and the two files. The root itself is not in the tree.
  ASSERT_EQ(before.size(), 3u);
  EXPECT_TRUE(before["/SUB"].directory);
  EXPECT_EQ(before["/SUB"].date, A_DATE);
  EXPECT_EQ(before["/SUB"].time, A_TIME);
  EXPECT_EQ(before["/SUB/DATA.BIN"].data, expected);
  EXPECT_EQ(before["/SUB/DATA.BIN"].attributes, 0x20);
  EXPECT_EQ(before["/SUB/DATA.BIN"].date, A_DATE);
  EXPECT_EQ(before["/EMPTY.TXT"].attributes, 0x01);
  EXPECT_TRUE(before["/EMPTY.TXT"].data.empty());

  // A second card built from the image bytes alone. What it reads must have reached the media, as
  // nothing remembered by the first volume carries over.
  FacadeCard again(card->media.Image(), card->blockSize);
  ASSERT_EQ(again.Mount(), Error::None);
  Tree after;
  ASSERT_TRUE(ReadTree(again.volume, &after));
  EXPECT_EQ(after, before);
  // Flash can clear bits without an erase but not set them, so a write needing a 0 turned into a 1
  // would fail on a real card.
  EXPECT_EQ(card->media.BitSettingWrites(), 0u);
}

TEST(FacadeWrite, CreateOverAnExistingNameIsRefused) {
  auto card = FreshCard();
  ASSERT_EQ(card->volume.CreateFile("/A", 0, A_DATE, A_TIME), Error::None);
  ASSERT_EQ(card->volume.MakeDirectory("/D", A_DATE, A_TIME), Error::None);
  // Taken after the two allowed creations, so the comparison at the end covers the refused calls
  // alone.
  const std::vector<uint8_t> image = card->media.Image();
  // Names are compared without regard to case, and files and directories share one set of names:
  // each kind is refused over the other.
  EXPECT_EQ(card->volume.CreateFile("/a", 0, A_DATE, A_TIME), Error::Exists);
  EXPECT_EQ(card->volume.MakeDirectory("/A", A_DATE, A_TIME), Error::Exists);
  EXPECT_EQ(card->volume.CreateFile("/d", 0, A_DATE, A_TIME), Error::Exists);
  EXPECT_EQ(card->volume.MakeDirectory("/", A_DATE, A_TIME), Error::Exists);
  // The parent decides the error before the new name matters: missing gives NotFound, a file gives
  // NotDirectory.
  EXPECT_EQ(card->volume.CreateFile("/NOPE/X", 0, A_DATE, A_TIME), Error::NotFound);
  EXPECT_EQ(card->volume.CreateFile("/A/X", 0, A_DATE, A_TIME), Error::NotDirectory);
  EXPECT_EQ(card->volume.Write("/D", 0, "x", 1), Error::IsDirectory);
  EXPECT_EQ(card->media.Image(), image) << "nothing written";
}

// --- Names ---

struct NameCase {
  const char* name;
  bool valid;
};

class NewNames : public ::testing::TestWithParam<NameCase> {};

// Each name is tried as a file and as a directory. A valid one is looked up in lower case and must
// come back in upper case; an invalid one must leave the card byte for byte as it was.
TEST_P(NewNames, OnlyValid83NamesAreStoredAndFoundAgainInAnyCase) {
  const std::string path = std::string("/") + GetParam().name;
  std::string lower;
  std::string upper;
  // Converts the letters A to Z by hand, so a byte such as 0xE9 passes through unchanged whatever
  // the locale.
  for (char ch : std::string(GetParam().name)) {
    lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    upper += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  }
  for (const bool directory : {false, true}) {
    // A new card for each kind; otherwise the directory would meet the file of the same name and
    // get Exists.
    auto card = FreshCard();
    const std::vector<uint8_t> image = card->media.Image();
    const Error made = directory ? card->volume.MakeDirectory(path, A_DATE, A_TIME)
                                 : card->volume.CreateFile(path, 0, A_DATE, A_TIME);
    if (!GetParam().valid) {
      EXPECT_EQ(made, Error::BadName);
      EXPECT_EQ(card->media.Image(), image) << "nothing written";
      continue;
    }
    ASSERT_EQ(made, Error::None);
    ffs2::EntryInfo info;
    ASSERT_EQ(card->volume.Stat("/" + lower, &info), Error::None);
    EXPECT_EQ(info.name, upper);
    EXPECT_EQ(info.directory, directory);
  }
}

// The limits are 8 characters before the dot and 3 after it. The first punctuation name has
// exactly 8 before the dot and is valid; with an X added it has 9 and is not. Bytes above 0x7F are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Names, NewNames,
    ::testing::Values(NameCase{"A", true}, NameCase{"readme.txt", true},
                      NameCase{"EIGHTCHR.EXT", true}, NameCase{"X.Y", true},
                      NameCase{"$#&'()-@.^_~", true}, NameCase{"$#&'()-@X.^_~", false},
                      NameCase{"!{}`~%.-_", true}, NameCase{"NINECHARS", false},
                      NameCase{"A.LONG", false}, NameCase{"TWO.DOTS.X", false},
                      NameCase{".HIDDEN", false}, NameCase{"TRAIL.", false},
                      NameCase{"SP ACE", false}, NameCase{"STAR*", false}, NameCase{"Q?", false},
                      NameCase{"PLUS+", false}, NameCase{"COMMA,", false}, NameCase{"SEMI;", false},
                      NameCase{"EQ=", false}, NameCase{"BR[", false}, NameCase{"PIPE|", false},
                      NameCase{"QUOTE\"", false}, NameCase{"LT<", false}, NameCase{"COLON:", false},
                      NameCase{"TAB\t", false}, NameCase{"\xE9T\xE9", true}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      // Named by index, because the names under test hold characters a test name may not.
      return "name" + std::to_string(info.index);
    });

TEST(FacadeNames, DotAndDotDotAreNoNewNames) {
  auto card = FreshCard();
  // There is no D on the card, yet the last path gives BadName and not NotFound: the dots are
  // refused before the parent is looked up.
  for (const char* path : {"/.", "/..", "/D/.."}) {
    EXPECT_EQ(card->volume.MakeDirectory(path, A_DATE, A_TIME), Error::BadName) << path;
    EXPECT_EQ(card->volume.CreateFile(path, 0, A_DATE, A_TIME), Error::BadName) << path;
  }
}

// --- Check ---

TEST(FacadeCheck, CountsAsTheCheckCommandDoes) {
  auto card = FreshCard();
  ffs2::CheckCounts counts;
  ASSERT_EQ(card->volume.Check(&counts), Error::None);
  // A freshly formatted card: the root alone.
  EXPECT_EQ(counts.fileBytes, 0u);
  EXPECT_EQ(counts.fileControlBytes, 0u);
  // The root's directory entry takes 33 bytes, and its one allocation entry 6.
  EXPECT_EQ(counts.directoryBytes, 33u);
  EXPECT_EQ(counts.allocationBytes, 6u);
  // One file of 100 bytes in one extent.
  ASSERT_EQ(card->volume.CreateFile("/ONE", 0x20, A_DATE, A_TIME), Error::None);
  const std::vector<uint8_t> bytes = Filler(100, 1);
  ASSERT_EQ(card->volume.Write("/ONE", 0, bytes.data(), 100), Error::None);
  ASSERT_EQ(card->volume.Check(&counts), Error::None);
  EXPECT_EQ(counts.fileBytes, 100u);
  // The file's own entry of 33 bytes and the extent's entry of 25 make 58. Allocation entries are
  // now four, for the root, the file, the extent and the data: 4 * 6 = 24.
  EXPECT_EQ(counts.fileControlBytes, 58u);
  EXPECT_EQ(counts.directoryBytes, 33u);
  EXPECT_EQ(counts.allocationBytes, 24u);
  // Removed, its entry stays on the chain: 6 bytes, nothing else.
  ASSERT_EQ(card->volume.Remove("/ONE"), Error::None);
  ASSERT_EQ(card->volume.Check(&counts), Error::None);
  EXPECT_EQ(counts.fileBytes, 0u);
  // Two allocation entries of 6 bytes still count, the root's and the removed file's. Those of the
  // extent and its data no longer do.
  EXPECT_EQ(counts.allocationBytes, 12u);
}

TEST(FacadeCheck, ALoopIsABadStructure) {
  // D comes first in the root's chain and A after it. A's sibling is then set back to D, so the
  // walk would go round without end if it did not notice an entry met before.
  const ffs2test::CardImage image = ImageScript::Build(
      "card 4 512\nformat\ndir \\D\nfile \\A\nset \\A sibling=@\\D status=0x00B7\n");
  FacadeCard card(image.bytes, image.blockSize);
  ASSERT_EQ(card.Mount(), Error::None);
  ffs2::CheckCounts counts;
  EXPECT_EQ(card.volume.Check(&counts), Error::BadStructure);
  // 2 * 33 = 66. The counts are filled in up to the point where the loop is found, even though
  // Check returns an error.
  EXPECT_EQ(counts.directoryBytes, 66u) << "the root and D, each once";
}

// --- Space ---

TEST(FacadeSpace, FallsByWhatAppendsTakeAndIsAllUsedBeforeNoSpace) {
  auto card = FreshCard(4, 2048);
  ffs2::SpaceInfo start;
  ASSERT_EQ(card->volume.Space(&start), Error::None);
  EXPECT_EQ(start.cardBytes, 4u * 2048);
  // Between 3896 and 6144 bytes free on a card of four blocks: at least a whole block's worth is
  // never offered as free space.
  ASSERT_GT(start.freeBytes, 2u * 2048 - 200);
  ASSERT_LT(start.freeBytes, 3u * 2048);
  ASSERT_EQ(card->volume.CreateFile("/F", 0, A_DATE, A_TIME), Error::None);
  const std::vector<uint8_t> bytes = Filler(1000, 3);
  ASSERT_EQ(card->volume.Write("/F", 0, bytes.data(), 1000), Error::None);
  ffs2::SpaceInfo later;
  // The first append costs more than its 1000 bytes. With the extent entry of 25, the file entry
  // of 33 and three allocation entries of 6, the free space falls by 1076.
  ASSERT_EQ(card->volume.Space(&later), Error::None);
  // The data, its entry and the file entry with their allocation entries.
  EXPECT_EQ(start.freeBytes - later.freeBytes, 1000u + 6 + 25 + 6 + 33 + 6);
  // As much as Space reports fits in one write; a byte more in a second one does not.
  std::vector<uint8_t> rest(later.freeBytes, 0x42);
  // Starts at 1000, the end of the file. For this to fit exactly, the reported figure must already
  // leave out what the new extent needs for its own entries.
  ASSERT_EQ(card->volume.Write("/F", 1000, rest.data(), static_cast<uint32_t>(rest.size())),
            Error::None);
  ffs2::SpaceInfo full;
  ASSERT_EQ(card->volume.Space(&full), Error::None);
  EXPECT_EQ(full.freeBytes, 0u);
  Tree before;
  ASSERT_TRUE(ReadTree(card->volume, &before));
  // This range lies wholly inside the file, but writing it takes new space as well, so a full card
  // refuses it.
  EXPECT_EQ(card->volume.Write("/F", 0, bytes.data(), 1000), Error::NoSpace);
  EXPECT_EQ(card->volume.CreateFile("/G", 0, A_DATE, A_TIME), Error::NoSpace);
  Tree after;
  ASSERT_TRUE(ReadTree(card->volume, &after));
  // Both refused calls must leave names, attributes and contents as they were, with no half-made
  // file and no data lost.
  EXPECT_EQ(after, before);
}

}  // namespace
