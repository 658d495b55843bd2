// Free space of a block and the choice of block for new data, by a volume that reads
// every block for each choice and by one that keeps an index of block room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blockmap.h"
#include "blockspace.h"
#include "ffs2/volumefixture.h"
#include "roomindex.h"
#include "stoppingmedia.h"

using namespace ffs2;

namespace {

using ffs2test::ImageScript;
using ffs2test::MountedVolume;

// Three 512-byte blocks: block 0 holds the boot record and the root (2 entries, data end
// 59, free 512 - 14 - 12 - 59 = 427), block 1 is the spare, block 2 (logical 1) is empty
// (free 498).
const std::string THREE_BLOCKS = "card 3 512\nformat\n";
// Five blocks: logical 1, 2 and 3 in physical blocks 2, 3 and 4.
const std::string FIVE = "card 5 512\nformat\n";

struct SpaceCase {
  const char* name;
  std::string image;
  uint32_t block;
  uint32_t entries;
  uint32_t dataEnd;
  uint32_t freeSpace;
};

const SpaceCase SPACE_CASES[] = {
    {"block 0 after the format", THREE_BLOCKS, 0, 2, 59, 427},
    {"empty block", THREE_BLOCKS, 2, 0, 0, 498},
    {"spare block", THREE_BLOCKS, 1, 0, 0, 0},
    {"one piece", THREE_BLOCKS + "fill 1 100\n", 2, 1, 100, 392},
    {"largest data end, not the last one's",
     THREE_BLOCKS + "fill 1 100\nfill 1 50\nalloc 1 1 offset=0\n", 2, 2, 100, 386},
    {"free entry before the end counts no data",
     THREE_BLOCKS + "fill 1 100\nfill 1 50\nalloc 1 0 status=0x7F\n", 2, 2, 150, 336},
    {"state 000 is occupied", THREE_BLOCKS + "fill 1 100\nalloc 1 0 status=0x80\n", 2, 1, 100, 392},
    {"two entries marked last (a cut left them): read as used",
     THREE_BLOCKS + "fill 1 100\nfill 1 50\nalloc 1 0 status=0xBF\n", 2, 1, 100, 0},
    {"a last mark with entries in use after it: read as used",
     THREE_BLOCKS + "fill 1 100\nfill 1 50\nfill 1 20\nalloc 1 0 status=0xBF\n", 2, 1, 100, 0},
    {"the slot after the last entry holds bytes: read as used",
     THREE_BLOCKS + "fill 1 100\npoke 1510 00\n", 2, 1, 100, 0},
    {"last mark lost and nothing after it: runs off the block",
     THREE_BLOCKS + "fill 1 100\nalloc 1 0 status=0x3F\n", 2, 0, 0, 0},
    {"data reaching into the table", THREE_BLOCKS + "fill 1 100\nalloc 1 0 length=600\n", 2, 1, 600,
     0},
    {"data end that would not fit 24 bits",
     THREE_BLOCKS + "fill 1 100\nalloc 1 0 offset=0xFFFFF0\n", 2, 1, 0x1000054, 0},
    {"block not usable", THREE_BLOCKS + "trailer 2 status=0xC3CF\n", 2, 0, 0, 0},
    {"complement wrong", THREE_BLOCKS + "trailer 2 complement=0x0001\n", 2, 0, 0, 0},
    {"exactly filled", THREE_BLOCKS + "fill 1 492\n", 2, 1, 492, 0},
};

TEST(BlockSpace, FreeSpaceFromTheAllocationTable) {
  for (const SpaceCase& c : SPACE_CASES) {
    const ffs2test::CardImage card = ffs2test::ImageScript::Build(c.image);
    MemoryMedia media(card.bytes);
    BlockMap blocks(media);
    blocks.Mount(static_cast<uint32_t>(card.bytes.size()), card.blockSize);
    const BlockSpace space = ReadBlockSpace(blocks, c.block);
    EXPECT_EQ(space.freeSpace, c.freeSpace) << c.name;
    if (c.freeSpace != 0) {
      EXPECT_EQ(space.entryCount, c.entries) << c.name;
      EXPECT_EQ(space.dataEnd, c.dataEnd) << c.name;
    }
  }
}

struct AllocateCase {
  const char* name;
  std::string image;
  uint16_t size;
  bool mustFit;
  uint16_t result;
  EntryPointer pointer;
  uint16_t granted;
  uint32_t dataOffset;  // of the new piece in its block
};

const AllocateCase ALLOCATE_CASES[] = {
    {"equal wear keeps the lower block", THREE_BLOCKS, 33, true, 1, 0x00000002, 33, 59},
    {"least worn wins", THREE_BLOCKS + "trailer 0 erase=5\ntrailer 2 erase=3\n", 33, true, 1,
     0x00010000, 33, 0},
    {"least worn among several",
     FIVE + "trailer 0 erase=9\ntrailer 2 erase=2\ntrailer 3 erase=1\ntrailer 4 erase=1\n", 100,
     true, 1, 0x00020000, 100, 0},
    {"worn block with room loses to a fresher later one",
     FIVE + "trailer 0 erase=4\ntrailer 2 erase=4\ntrailer 3 erase=7\ntrailer 4 erase=2\n", 10,
     true, 1, 0x00030000, 10, 0},
    {"wear 0 is the least, not the mark of no choice",
     FIVE + "trailer 0 erase=0\ntrailer 2 erase=3\n", 10, true, 1, 0x00000002, 10, 59},
    {"the spare is never chosen, however fresh",
     THREE_BLOCKS + "trailer 1 erase=0\ntrailer 0 erase=2\ntrailer 2 erase=2\n", 33, true, 1,
     0x00000002, 33, 59},
    {"a block numbered 0xFFFF is never chosen",
     THREE_BLOCKS + "trailer 1 complement=0\ntrailer 1 erase=0\ntrailer 0 erase=2\n", 33, true, 1,
     0x00010000, 33, 0},
    {"a number taken by an earlier block is never chosen",
     FIVE + "trailer 3 logical=1\ntrailer 3 erase=0\n"
            "trailer 0 erase=3\ntrailer 2 erase=3\ntrailer 4 erase=3\n",
     10, true, 1, 0x00000002, 10, 59},
    {"exactly size + 6 free has room", THREE_BLOCKS + "fill 1 386\ntrailer 0 erase=9\n", 100, true,
     1, 0x00010001, 100, 386},
    {"size + 5 free has no room", THREE_BLOCKS + "fill 1 387\ntrailer 0 erase=9\n", 100, true, 1,
     0x00000002, 100, 59},
    {"partial placement in the first block with any room",
     THREE_BLOCKS + "fill 0 400\nfill 1 450\n", 100, false, 1, 0x00000003, 15, 459},
    {"partial placement refused when it must fit", THREE_BLOCKS + "fill 0 400\nfill 1 450\n", 100,
     true, 0, NO_ENTRY, 0, 0},
    {"a block with 6 free bytes takes nothing", THREE_BLOCKS + "fill 0 415\nfill 1 450\n", 100,
     false, 1, 0x00010001, 36, 450},
    {"a block with 7 free bytes takes one", THREE_BLOCKS + "fill 0 414\nfill 1 484\n", 100, false,
     1, 0x00000003, 1, 473},
    {"no room anywhere", THREE_BLOCKS + "fill 0 415\nfill 1 486\n", 1, false, 0, NO_ENTRY, 0, 0},
    {"the largest piece of an empty block", THREE_BLOCKS + "trailer 0 erase=9\n", 492, true, 1,
     0x00010000, 492, 0},
    {"zero bytes still take an entry", THREE_BLOCKS, 0, false, 1, 0x00000002, 0, 59},
};

TEST(Allocate, ChoosesTheBlockAndGrantsTheLength) {
  for (const AllocateCase& c : ALLOCATE_CASES) {
    auto volume = MountedVolume(c.image);
    volume->SetWriteVerify(true);
    EntryPointer pointer = 0x12345678;
    uint16_t granted = 0x4321;
    EXPECT_EQ(volume->Allocate(&pointer, c.size, c.mustFit, &granted),
              c.result != 0 ? Error::None : Error::NoSpace)
        << c.name;
    if (c.result == 0) {
      EXPECT_EQ(pointer, 0x12345678u) << c.name << ": left alone";
      continue;
    }
    EXPECT_EQ(pointer, c.pointer) << c.name;
    EXPECT_EQ(granted, c.granted) << c.name;
    // The new piece is where the entry says, and the table's end moved to it.
    uint8_t bytes[AllocationEntry::SIZE];
    const uint32_t physical = PointerBlock(pointer) == 0 ? 0 : PointerBlock(pointer) + 1u;
    const size_t at =
        static_cast<size_t>(AllocationEntryOffset(physical * 512u, 512, PointerIndex(pointer)));
    std::copy(volume->Image().begin() + at, volume->Image().begin() + at + 6, bytes);
    const AllocationEntry written = AllocationEntry::Decode(bytes);
    EXPECT_EQ(written.allocStatus, ALLOC_ALLOCATED_LAST) << c.name;
    EXPECT_EQ(written.Offset(), c.dataOffset) << c.name;
    EXPECT_EQ(written.length, c.granted) << c.name;
    if (PointerIndex(pointer) > 0) {
      std::copy(volume->Image().begin() + at + 6, volume->Image().begin() + at + 12, bytes);
      EXPECT_EQ(AllocationEntry::Decode(bytes).IsLast(), false) << c.name << ": previous entry";
    }
    EXPECT_EQ(volume->BitSettingWrites(), 0u) << c.name;
  }
}

// A block whose table is damaged, or was left by a cut between writing a new last entry and
// clearing the old mark, gives no room; room it claims but that holds data fails the
// allocation. Either way no byte of the card is written over. Block 0 is worn, so block 2
// (logical 1, physical offset 1024) is the one chosen while it seems to have room.
struct DamagedCase {
  const char* name;
  std::string damage;
  uint16_t result;
  EntryPointer pointer;
  Error error;
};

const DamagedCase DAMAGED_CASES[] = {
    {"two entries marked last", "fill 1 100\nfill 1 50\nalloc 1 0 status=0xBF\n", 1, 0x00000002,
     Error::None},
    {"a last mark with entries after it",
     "fill 1 100\nfill 1 50\nfill 1 20\nalloc 1 1 status=0xBF\n", 1, 0x00000002, Error::None},
    {"the next slot holds bytes", "fill 1 100\npoke 1510 00 11\n", 1, 0x00000002, Error::None},
    {"data in the room the table leaves", "fill 1 100\npoke 1150 00\n", 0, NO_ENTRY,
     Error::BadStructure},
    {"data at the start of that room", "fill 1 100\npoke 1124 7F\n", 0, NO_ENTRY,
     Error::BadStructure},
};

TEST(Allocate, ADamagedTableIsNeverWrittenOver) {
  for (const DamagedCase& c : DAMAGED_CASES) {
    auto volume = MountedVolume(THREE_BLOCKS + "trailer 0 erase=9\n" + c.damage);
    const ffs2test::Bytes before = volume->Image();
    EntryPointer pointer = NO_ENTRY;
    uint16_t granted = 0;
    EXPECT_EQ(volume->Allocate(&pointer, 33, true, &granted), c.error) << c.name;
    EXPECT_EQ(pointer, c.pointer) << c.name;
    const ffs2test::Bytes& after = volume->Image();
    EXPECT_TRUE(std::equal(after.begin() + 1024, after.end(), before.begin() + 1024))
        << c.name << ": block 2 unchanged";
    if (c.result == 0) {
      EXPECT_EQ(after, before) << c.name;
    }
  }
}

TEST(Allocate, OnlyTheTwoEntriesChange) {
  auto volume = MountedVolume(THREE_BLOCKS);
  const ffs2test::Bytes before = volume->Image();
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  ASSERT_EQ(volume->Allocate(&pointer, 33, true, &granted), Error::None);
  ffs2test::Bytes expected = before;
  // Entry 2 of block 0 at 512 - 20 - 12: allocated and last, offset 59, 33 bytes.
  const uint8_t entry2[] = {0xBF, 0x3B, 0x00, 0x00, 0x21, 0x00};
  std::copy(std::begin(entry2), std::end(entry2), expected.begin() + 480);
  expected[486] = 0x3F;  // entry 1 loses its last mark
  EXPECT_EQ(volume->Image(), expected);
}

TEST(Allocate, AFailedWriteGivesNoPointer) {
  auto volume = MountedVolume(THREE_BLOCKS);
  volume->FailWritesFrom(0);
  EntryPointer pointer = 7;
  uint16_t granted = 7;
  EXPECT_EQ(volume->Allocate(&pointer, 10, true, &granted), Error::WriteFailed);
  EXPECT_EQ(pointer, NO_ENTRY);
  EXPECT_EQ(granted, 0);
}

TEST(Allocate, ATwoBlockCardAllocatesInBlockZeroOnly) {
  auto volume = MountedVolume("card 2 512\nformat\n");
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(volume->Allocate(&pointer, 20, true, &granted), Error::None);
    EXPECT_EQ(PointerBlock(pointer), 0);
    EXPECT_EQ(PointerIndex(pointer), 2 + i);
  }
}

// One allocation step and what came of it.
struct AllocationStep {
  uint16_t size;
  bool mustFit;
};

struct AllocationOutcome {
  uint16_t result;  // 1 when allocated
  EntryPointer pointer;
  uint16_t granted;
  Error error;
  bool operator==(const AllocationOutcome& other) const {
    return result == other.result && pointer == other.pointer && granted == other.granted &&
           error == other.error;
  }
};

// Allocates and, like a file write, fills the piece granted, so that every step writes
// both the allocation table and the data of its block.
AllocationOutcome AllocateAndFill(Ffs2Volume& volume, const AllocationStep& step) {
  AllocationOutcome outcome{0, NO_ENTRY, 0, Error::None};
  outcome.error = volume.Allocate(&outcome.pointer, step.size, step.mustFit, &outcome.granted);
  outcome.result = outcome.error == Error::None ? 1 : 0;
  if (outcome.result != 0 && outcome.granted != 0) {
    const ffs2test::Bytes data =
        ffs2test::Pattern(outcome.granted, static_cast<uint8_t>(step.size));
    volume.WriteEntry(outcome.pointer, data.data(), outcome.granted);
  }
  return outcome;
}

// Sizes that fill 512-byte blocks unevenly: blocks fill up one after the other, pieces
// are split, a full card refuses.
std::vector<AllocationStep> FillingSteps() {
  std::vector<AllocationStep> steps;
  const uint16_t sizes[] = {33, 25, 200, 0, 470, 7, 120, 33, 480, 1, 300, 25, 90, 492};
  for (int round = 0; round < 6; ++round)
    for (uint16_t size : sizes) steps.push_back({size, (size + round) % 3 != 0});
  return steps;
}

struct IndexCase {
  const char* name;
  std::string image;
  uint64_t unreadableFrom = UINT64_MAX;  // card reads of [from, to) fail
  uint64_t unreadableTo = UINT64_MAX;
};

const IndexCase INDEX_CASES[] = {
    {"equal wear everywhere", FIVE},
    {"ties in wear among later blocks",
     FIVE + "trailer 0 erase=5\ntrailer 2 erase=2\ntrailer 3 erase=1\ntrailer 4 erase=1\n"},
    {"the least worn block is the last",
     FIVE + "trailer 0 erase=3\ntrailer 2 erase=3\ntrailer 3 erase=3\ntrailer 4 erase=0\n"},
    {"wear 0 and the highest wear there is",
     FIVE + "trailer 0 erase=0xFFFFFFFF\ntrailer 2 erase=0\ntrailer 3 erase=0xFFFFFFFF\n"},
    {"bad blocks: unusable, wrong complement, a repeated number, a spare numbered 0xFFFF",
     FIVE + "trailer 2 status=0xC3CF\ntrailer 2 erase=0\ntrailer 3 complement=0x0001\n" +
         "trailer 3 erase=0\ntrailer 4 logical=1\ntrailer 4 erase=0\n" +
         "trailer 1 complement=0\ntrailer 1 erase=0\n"},
    {"a repeated number that an unusable block carried first",
     FIVE + "trailer 2 status=0xC3CF\ntrailer 4 logical=1\ntrailer 4 erase=0\n"},
    {"an unreadable trailer", FIVE + "trailer 3 erase=0\n", 4 * 512 - 14, 4 * 512},
    {"an unreadable allocation table", FIVE + "trailer 3 erase=0\n", 4 * 512 - 20, 4 * 512 - 14},
    {"blocks nearly full from the start", FIVE + "fill 0 400\nfill 1 480\nfill 2 470\n"},
};

TEST(AllocationIndex, ChoosesAsTheWalkOverEveryBlockWhileBlocksFillUp) {
  for (const IndexCase& c : INDEX_CASES) {
    const ffs2test::CardImage card = ImageScript::Build(c.image);
    MemoryVolume plain(card.bytes);
    MemoryVolume indexed(card.bytes);
    indexed.RememberStructures();
    for (MemoryVolume* volume : {&plain, &indexed}) {
      volume->FailReadsIn(c.unreadableFrom, c.unreadableTo);
      ASSERT_EQ(volume->MountImage(card.blockSize), Error::None) << c.name;
    }
    int granted = 0;
    int step = 0;
    for (const AllocationStep& s : FillingSteps()) {
      const AllocationOutcome expected = AllocateAndFill(plain, s);
      EXPECT_TRUE(AllocateAndFill(indexed, s) == expected) << c.name << ", step " << step;
      granted += expected.result;
      ++step;
    }
    ASSERT_NE(indexed.RememberedRooms(), nullptr) << c.name;
    EXPECT_TRUE(indexed.RememberedRooms()->Built()) << c.name << ": the index was used";
    EXPECT_GT(granted, 10) << c.name << ": the steps allocated";
    EXPECT_LT(granted, step) << c.name << ": the card filled up";
    EXPECT_TRUE(plain.Image() == indexed.Image()) << c.name;
  }
}

// Block 3 (logical 2) holds a structure over its own trailer; block 4, the least worn,
// carries number 2 as well and so is never chosen while block 3 carries it.
const std::string TRAILER_IN_A_STRUCTURE =
    FIVE + "trailer 4 logical=2\ntrailer 4 erase=0\nalloc 2 0 status=0xBF offset=498 length=14\n";

TEST(AllocationIndex, AStructureWrittenOverATrailerChangesWhichBlocksMayBeChosen) {
  const ffs2test::CardImage card = ImageScript::Build(TRAILER_IN_A_STRUCTURE);
  MemoryVolume plain(card.bytes);
  MemoryVolume indexed(card.bytes);
  indexed.RememberStructures();
  for (MemoryVolume* volume : {&plain, &indexed}) {
    ASSERT_EQ(volume->MountImage(card.blockSize), Error::None);
    const AllocationOutcome before = AllocateAndFill(*volume, {40, true});
    EXPECT_EQ(PointerBlock(before.pointer), 0) << "block 4 is not chosen yet";
    // Number 0 from now on: block 4 is the first to carry number 2.
    BlockTrailer trailer;
    ASSERT_EQ(volume->ReadTrailer(3, &trailer), Error::None);
    trailer.logicalBlock = 0;
    uint8_t bytes[BlockTrailer::SIZE];
    trailer.Encode(bytes);
    ASSERT_EQ(volume->WriteEntry(MakeEntryPointer(2, 0), bytes, BlockTrailer::SIZE), Error::None);
  }
  for (int step = 0; step < 3; ++step) {
    const AllocationOutcome expected = AllocateAndFill(plain, {40, true});
    EXPECT_EQ(PointerBlock(expected.pointer), 2) << "block 4 now";
    EXPECT_TRUE(AllocateAndFill(indexed, {40, true}) == expected) << step;
  }
  EXPECT_TRUE(plain.Image() == indexed.Image());
}

TEST(AllocationIndex, MediaThatStopsWhileAChangedBlockIsReadEndsTheChoiceAsTheWalkWould) {
  // The first piece goes to block 3, the least worn; reading its table again then fails
  // and the media stops answering. Block 4 is the next least worn and read afresh.
  const ffs2test::CardImage card = ImageScript::Build(
      FIVE + "trailer 0 erase=9\ntrailer 2 erase=5\ntrailer 3 erase=2\ntrailer 4 erase=3\n");
  VolumeOnMedia<MemoryMedia> plain(card.bytes);
  VolumeOnMedia<ffs2test::StoppingMedia> indexed(card.bytes, true);
  indexed.RememberStructures();
  ASSERT_EQ(plain.MountImage(card.blockSize), Error::None);
  ASSERT_EQ(indexed.MountImage(card.blockSize), Error::None);
  const AllocationOutcome first = AllocateAndFill(plain, {40, true});
  EXPECT_EQ(PointerBlock(first.pointer), 2);
  EXPECT_TRUE(AllocateAndFill(indexed, {40, true}) == first);

  const uint64_t tableEnd = 4 * 512 - BlockTrailer::SIZE;
  plain.FailReadsIn(tableEnd - 6, tableEnd);
  indexed.FailReadsIn(tableEnd - 6, tableEnd);
  const AllocationOutcome expected = AllocateAndFill(plain, {40, true});
  EXPECT_EQ(PointerBlock(expected.pointer), 3);
  const uint64_t readsBefore = indexed.Reads();
  AllocationOutcome outcome{0, NO_ENTRY, 0, Error::None};
  outcome.error = indexed.Allocate(&outcome.pointer, 40, true, &outcome.granted);
  outcome.result = outcome.error == Error::None ? 1 : 0;
  EXPECT_EQ(indexed.RememberedRooms(), nullptr) << "nothing is remembered any more";
  // The blocks before the failed one as remembered; block 4 after it read again: its
  // trailer, the one entry of its table and the slot after it; then the room taken, read
  // to see that it is erased.
  EXPECT_EQ(indexed.Reads() - readsBefore, 4u);
  EXPECT_TRUE(outcome == expected);
  const ffs2test::Bytes data = ffs2test::Pattern(outcome.granted, 40);
  indexed.WriteEntry(outcome.pointer, data.data(), outcome.granted);
  EXPECT_TRUE(plain.Image() == indexed.Image());
}

}  // namespace
