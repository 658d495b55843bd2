// The room of a block written since it was read: the rooms kept for allocation note the
// lowest allocation entry a write of the block map reached, and the table is read again from there
// only while the entries above it are kept; the room is always the one a full read finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocationentry.h"
#include "bitclearing.h"
#include "blockmap.h"
#include "blockrooms.h"
#include "blockspace.h"
#include "ffs2/ffs2image.h"
#include "mediacache.h"
#include "rememberingvolume.h"

using namespace ffs2;

namespace {

using ffs2test::ImageScript;

constexpr uint32_t SMALL_BLOCK = 512;
// Entry 0 of block 1 lies just below its trailer.
constexpr uint32_t TABLE_TOP = 2 * SMALL_BLOCK - BlockTrailer::SIZE;

struct MemoCase {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> writes;  // offset, length
  bool earlierKept;
  uint32_t changedFrom;
};

const MemoCase MEMO_CASES[] = {
    {"a write ending at the top of the table reaches entry 0", {{TABLE_TOP - 6, 6}}, true, 0},
    {"the byte below entry 0 is in entry 1", {{TABLE_TOP - 7, 1}}, true, 1},
    {"a write over two entries reaches the higher one", {{TABLE_TOP - 20, 14}}, true, 1},
    {"data at the block start reaches only entries far down", {{SMALL_BLOCK, 100}}, true, 66},
    {"the lowest entry of several writes",
     {{SMALL_BLOCK, 100}, {TABLE_TOP - 12, 2}, {SMALL_BLOCK + 300, 9}},
     true,
     1},
    {"a write that began in the block before", {{SMALL_BLOCK - 100, 150}}, true, 74},
    {"a write into the trailer forgets the room", {{TABLE_TOP - 2, 4}}, false, 0},
    {"a write into the trailer after others forgets the room",
     {{TABLE_TOP - 12, 2}, {TABLE_TOP + 2, 2}},
     false,
     0},
};

TEST(ChangedBlockSpace, TheKeptRoomsNoteTheLowestEntryWritten) {
  const ffs2test::CardImage card = ImageScript::Build("card 3 512\nformat\n");
  // Erased bytes written leave the card as it was: only what the rooms note is looked at.
  const std::vector<uint8_t> erased(SMALL_BLOCK, 0xFF);
  for (const MemoCase& c : MEMO_CASES) {
    MemoryMedia media(card.bytes);
    BlockMap blocks(media);
    blocks.Remember();
    blocks.Mount(static_cast<uint32_t>(card.bytes.size()), card.blockSize);
    BlockRooms rooms(blocks);
    const BlockSpace space = rooms.SpaceOf(1);
    ASSERT_TRUE(space.trailerRead) << c.name;
    uint32_t changedFrom = 0;
    ASSERT_NE(rooms.Kept(1, &changedFrom), nullptr) << c.name;
    EXPECT_EQ(changedFrom, BlockRooms::UNCHANGED) << c.name;
    for (const auto& [offset, length] : c.writes)
      ASSERT_EQ(blocks.Write(offset, length, erased.data()), Error::None) << c.name;
    const BlockSpace* earlier = rooms.Kept(1, &changedFrom);
    ASSERT_EQ(earlier != nullptr, c.earlierKept) << c.name;
    if (earlier != nullptr) {
      EXPECT_EQ(earlier->freeSpace, space.freeSpace) << c.name;
      EXPECT_EQ(changedFrom, c.changedFrom) << c.name;
    }
    EXPECT_EQ(rooms.SpaceOf(1).freeSpace, space.freeSpace) << c.name;
    ASSERT_NE(rooms.Kept(1, &changedFrom), nullptr) << c.name << ": read again";
    EXPECT_EQ(changedFrom, BlockRooms::UNCHANGED) << c.name << ": read again";
  }
}

// Block 2 (logical 1) of four blocks of 4 KiB holds three pieces: entries 0 to 2, the last
// one marked last. Each block is one page of the cache, which keeps eight.
constexpr uint32_t PAGE_BLOCK = 4096;
const std::string THREE_PIECES = "card 12 4096\nformat\nfill 1 100\nfill 1 50\nfill 1 30\n";
constexpr uint32_t BLOCK2_TABLE_TOP = 3 * PAGE_BLOCK - BlockTrailer::SIZE;

std::vector<uint8_t> EncodedEntry(uint8_t status, uint32_t offset, uint16_t length) {
  AllocationEntry entry;
  entry.allocStatus = status;
  entry.SetOffset(offset);
  entry.length = length;
  std::vector<uint8_t> bytes(AllocationEntry::SIZE);
  entry.Encode(bytes.data());
  return bytes;
}

std::vector<uint8_t> WithoutLastMark(uint32_t offset, uint16_t length) {
  AllocationEntry entry;
  entry.allocStatus = ALLOC_ALLOCATED_LAST;
  entry.SetOffset(offset);
  entry.length = length;
  ClearLastEntry(&entry);
  std::vector<uint8_t> bytes(AllocationEntry::SIZE);
  entry.Encode(bytes.data());
  return bytes;
}

struct Change {
  uint32_t offset;
  std::vector<uint8_t> bytes;
};

struct ReadAgainCase {
  const char* name;
  std::vector<Change> changes;
  bool pagesDropped;             // other blocks read meanwhile push block 2 out of the cache
  uint64_t entriesNotReadAgain;  // of those a full read of the table reads, and the slot after
};

const ReadAgainCase READ_AGAIN_CASES[] = {
    {"a new piece: from the entry that lost its mark on",
     {{BLOCK2_TABLE_TOP - 24, EncodedEntry(ALLOC_ALLOCATED_LAST, 180, 20)},
      {BLOCK2_TABLE_TOP - 18, WithoutLastMark(150, 30)}},
     false,
     2},
    {"data below the table: nothing, not even the slot after the end",
     {{2 * PAGE_BLOCK + 200, {0x00, 0x12, 0x34}}},
     false,
     4},
    {"entry 0 changed its state: the whole table", {{BLOCK2_TABLE_TOP - 6, {0x0F}}}, false, 0},
    {"the offset of entry 1 changed: the whole table", {{BLOCK2_TABLE_TOP - 11, {0x00}}}, false, 0},
    {"the end grew shorter and a new piece follows: the data end of the entries above it",
     {{BLOCK2_TABLE_TOP - 24, EncodedEntry(ALLOC_ALLOCATED_LAST, 166, 4)},
      {BLOCK2_TABLE_TOP - 18, WithoutLastMark(150, 16)}},
     false,
     2},
    {"the end lost its mark with no entry after it: on to the block's start",
     {{BLOCK2_TABLE_TOP - 18, WithoutLastMark(150, 30)}},
     false,
     2},
    {"a new piece after a write reaching entry 0: the whole table",
     {{BLOCK2_TABLE_TOP - 24, EncodedEntry(ALLOC_ALLOCATED_LAST, 180, 20)},
      {BLOCK2_TABLE_TOP - 18, WithoutLastMark(150, 30)},
      {BLOCK2_TABLE_TOP - 6, EncodedEntry(ALLOC_ALLOCATED_INNER, 0, 100)}},
     false,
     0},
    {"a new piece on a page no longer kept: the whole table",
     {{BLOCK2_TABLE_TOP - 24, EncodedEntry(ALLOC_ALLOCATED_LAST, 180, 20)},
      {BLOCK2_TABLE_TOP - 18, WithoutLastMark(150, 30)}},
     true,
     0},
};

TEST(ChangedBlockSpace, ReadAgainFromTheLowestEntryWrittenFindsWhatAFullReadFinds) {
  for (const ReadAgainCase& c : READ_AGAIN_CASES) {
    const ffs2test::CardImage card = ImageScript::Build(THREE_PIECES);
    // What the block map asks of its page cache is counted.
    ffs2test::CachedMedia media(card.bytes);
    BlockMap blocks(media);
    blocks.KeepPages(ffs2test::FEW_PAGES);
    blocks.Remember();
    blocks.Mount(static_cast<uint32_t>(card.bytes.size()), card.blockSize);
    const BlockSpace earlier = ReadBlockSpace(blocks, 2);
    ASSERT_EQ(earlier.entryCount, 3u) << c.name;
    ASSERT_TRUE(earlier.tableRead) << c.name;

    uint32_t changedFrom = 0xFFFFFFFF;
    for (const Change& change : c.changes) {
      blocks.Write(change.offset, static_cast<uint32_t>(change.bytes.size()), change.bytes.data());
      const uint32_t end = change.offset + static_cast<uint32_t>(change.bytes.size());
      changedFrom = std::min(changedFrom, (BLOCK2_TABLE_TOP - end) / AllocationEntry::SIZE);
    }
    if (c.pagesDropped) {
      uint8_t byte = 0;
      for (uint32_t block = 3; block < 12; ++block) blocks.Read(block * PAGE_BLOCK, 1, &byte);
    }
    const uint64_t before = blocks.Pages()->ReadsAsked();
    const BlockSpace got = ReadChangedBlockSpace(blocks, 2, earlier, changedFrom);
    const uint64_t asked = blocks.Pages()->ReadsAsked() - before;

    MemoryMedia plain(media.Image());
    BlockMap plainBlocks(plain);
    plainBlocks.Mount(static_cast<uint32_t>(card.bytes.size()), card.blockSize);
    const uint64_t plainBefore = plain.Reads();
    const BlockSpace full = ReadBlockSpace(plainBlocks, 2);
    // The plain block map reads the trailer too; the remembering one keeps it. Both read the
    // slot after the table's end, to see that it is erased.
    const uint64_t entriesOfAFullRead = plain.Reads() - plainBefore - 1;
    EXPECT_EQ(asked, entriesOfAFullRead - c.entriesNotReadAgain) << c.name;
    EXPECT_EQ(got.trailerRead, full.trailerRead) << c.name;
    EXPECT_EQ(got.entryCount, full.entryCount) << c.name;
    EXPECT_EQ(got.dataEnd, full.dataEnd) << c.name;
    EXPECT_EQ(got.freeSpace, full.freeSpace) << c.name;
    EXPECT_EQ(got.lastEntry.allocStatus, full.lastEntry.allocStatus) << c.name;
    EXPECT_EQ(got.lastEntry.DataEnd(), full.lastEntry.DataEnd()) << c.name;
    EXPECT_EQ(got.tableRead, full.tableRead) << c.name;
    EXPECT_EQ(got.tableEnd, full.tableEnd) << c.name;
    EXPECT_EQ(got.dataEndBeforeTableEnd, full.dataEndBeforeTableEnd) << c.name;
  }
}

}  // namespace
