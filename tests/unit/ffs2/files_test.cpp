// Creating, writing, reading and closing card files, and making directories.
#include <gtest/gtest.h>

#include <cstring>

#include "ffs2/entrystatus.h"
#include "ffs2/volumefixture.h"

using namespace ffs2;

namespace {

using ffs2test::Bytes;
using ffs2test::ImageScript;
using ffs2test::Listing;
using ffs2test::MountedVolume;
using ffs2test::Pattern;
using ffs2test::ReadWholeFile;
using Names = std::vector<std::string>;

// A card of three blocks of 512 bytes, of which files can use logical blocks 0 and 1: a file that
// needs a third block runs out of room, as TheCardFillsUpDuringAFile shows.
const std::string FRESH = "card 3 512\nformat\n";
// DOS packing: the year counted from 1980 in the top seven bits (29), then four bits of month and
// five of day. The two bytes differ, so a swapped byte order shows up in the layout tests.
constexpr uint16_t DATE = 0x3A21;  // 1.1.2009
constexpr uint16_t TIME = 0x6000;  // 12:00:00

// A test calls Use first, since the volume is null until then and the helpers dereference it
// unchecked. The helpers use EXPECT rather than ASSERT because gtest's ASSERT macros only work in
// functions returning void, so a helper carries on after a failure and returns what it has.
class CardFiles : public ::testing::Test {
 protected:
  // Replaces the volume and puts `here` back to the root, so nothing carries over from an earlier
  // image. Verification is switched on before the test writes anything.
  void Use(const std::string& image) {
    volume = MountedVolume(image);
    volume->SetWriteVerify(true);
    here = volume->RootPath();
  }
  // Runs after each test of the fixture, so every write path tested here is also held to the flash
  // rule that a write may only clear bits. That is why status words in these tests lose bits as
  // entries are linked and never gain them.
  void TearDown() override {
    if (volume) {
      EXPECT_EQ(volume->BitSettingWrites(), 0u) << "a write needed a bit set";
    }
  }

  // Creates the file (path from `here`), writes the data in one call and closes it; the count
  // written.
  uint16_t WriteFile(const char* path, const Bytes& data, uint8_t attributes = 0x20) {
    // The path starts from `here`, unlike in the shorter Create, Open and Found, which start from
    // the root. A test that has changed `here` must therefore read such a file back by its full
    // path or with `here` passed along.
    const uint16_t handle = Create(path, attributes, DATE, TIME, here);
    EXPECT_NE(handle, 0xFFFF) << path;
    // The length is a 16-bit count, so the data must stay below 65536 bytes. The count returned
    // can be smaller than the size when the card fills up, and the tests compare it for that
    // reason.
    const uint16_t written = Write(handle, data.data(), static_cast<uint16_t>(data.size()));
    volume->CloseCardFile(handle);
    return written;
  }

  // The operations with what they give; `*error`, when asked for, what they return.
  uint16_t Create(const char* path, uint8_t attributes, uint16_t date, uint16_t time,
                  const DirectoryPath& from, Error* error = nullptr) {
    uint16_t handle = 0;
    const Error ended = volume->CreateCardFile(from, path, attributes, date, time, &handle);
    if (error != nullptr) *error = ended;
    return handle;
  }
  // The fifth argument selects the overload: an Error pointer lands here and means the root, a
  // DirectoryPath goes to the one above.
  uint16_t Create(const char* path, uint8_t attributes, uint16_t date, uint16_t time,
                  Error* error = nullptr) {
    return Create(path, attributes, date, time, volume->RootPath(), error);
  }
  uint16_t Open(const char* path, Error* error = nullptr) {
    uint16_t handle = 0;
    const Error ended = volume->OpenCardFile(volume->RootPath(), path, &handle);
    if (error != nullptr) *error = ended;
    return handle;
  }
  uint16_t Read(uint16_t handle, void* buffer, uint16_t length, Error* error = nullptr) {
    uint16_t count = 0;
    const Error ended = volume->ReadCardFile(handle, buffer, length, &count);
    if (error != nullptr) *error = ended;
    return count;
  }
  uint16_t Write(uint16_t handle, const void* data, uint16_t length, Error* error = nullptr) {
    uint16_t count = 0;
    const Error ended = volume->WriteCardFile(handle, data, length, &count);
    if (error != nullptr) *error = ended;
    return count;
  }
  // Looks up from the root. On failure the test is marked failed and the caller gets whatever
  // FindFile left in `found`, which starts as NO_ENTRY.
  EntryPointer Found(const char* path) {
    EntryPointer found = NO_ENTRY;
    EXPECT_EQ(volume->FindFile(volume->RootPath(), path, &found), Error::None) << path;
    return found;
  }

  DirectoryEntry EntryOf(const char* path) {
    DirectoryEntry entry;
    EXPECT_EQ(volume->ReadDirectoryEntry(Found(path), &entry), Error::None) << path;
    return entry;
  }

  std::unique_ptr<MemoryVolume> volume;
  DirectoryPath here;
};

// Compares raw bytes rather than reading back through the volume, so a mistake made alike by the
// writer and the reader still shows. The expected offsets follow from the order of allocation: 26
// bytes of boot record, 33 of root, 33 of file entry, 100 of data, 25 of extent entry.
TEST_F(CardFiles, OneExtentOnTheCardAsTheFormatLaysItOut) {
  Use(FRESH);
  const Bytes data = Pattern(100);
  // The name is given in lower case and must be stored in upper case. Attribute 0x21 differs from
  // the helper's default, so its appearance in both the file entry and the extent entry proves it
  // was passed through.
  EXPECT_EQ(WriteFile("report.txt", data, 0x21), 100);
  EXPECT_EQ(Listing(*volume), Names{"REPORT.TXT"});

  // Block 0: boot record, root, then the file entry (59), the data (92) and its entry
  // (192): every allocation of equal wear goes to the lower block while it has room.
  const Bytes& image = volume->Image();
  const Bytes fileEntry(image.begin() + 59, image.begin() + 92);
  // Little-endian fields: status 0x00E5, no sibling, primary pointer 4 (the extent entry, not the
  // data), no secondary, then attributes, time and date. The name is padded with spaces to eight
  // plus three characters, without its dot.
  const Bytes expectedEntry = {0xE5, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00, 0xFF,
                               0xFF, 0xFF, 0xFF, 0x21, 0x00, 0x60, 0x21, 0x3A, 0x00, 0x00, 0x0B,
                               'R',  'E',  'P',  'O',  'R',  'T',  ' ',  ' ',  'T',  'X',  'T'};
  EXPECT_EQ(fileEntry, expectedEntry);
  EXPECT_EQ(Bytes(image.begin() + 92, image.begin() + 192), data);
  const Bytes info(image.begin() + 192, image.begin() + 217);
  // Status 0xFCBB, extent pointer 3 (the data), no next and no secondary entry, then the same
  // attributes, time and date as the file entry, and 0x64 for the 100 bytes of data.
  const Bytes expectedInfo = {0xBB, 0xFC, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x21, 0x00, 0x60, 0x21,
                              0x3A, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00};
  EXPECT_EQ(info, expectedInfo);
  // The root's primary names the file entry (pointer 2); its bit 4 is cleared.
  const DirectoryEntry root = DirectoryEntry::Decode(image.data() + 26);
  EXPECT_EQ(root.primary, 2u);
  EXPECT_EQ(root.status, 0xFFE3);
  // Allocation entries 2, 3 and 4 of block 0: file entry, data, extent entry.
  const Bytes table(image.begin() + 512 - 44, image.begin() + 512 - 26);
  // The table grows down from the end of the block, so the newest entry comes first. Its first
  // byte is 0xBF against 0x3F for the others: the top bit marks the last entry, and clearing it
  // when another entry follows needs no bit set.
  const Bytes expectedTable = {0xBF, 0xC0, 0x00, 0x00, 0x19, 0x00,   // 4: 192, 25, last
                               0x3F, 0x5C, 0x00, 0x00, 0x64, 0x00,   // 3: 92, 100
                               0x3F, 0x3B, 0x00, 0x00, 0x21, 0x00};  // 2: 59, 33
  EXPECT_EQ(table, expectedTable);

  // Starts as an error, so the check below also fails if the reader leaves it untouched.
  Error ended = Error::ReadFailed;
  EXPECT_EQ(ReadWholeFile(*volume, "REPORT.TXT", 65535, &ended), data);
  EXPECT_EQ(ended, Error::None) << "read to its end";
}

TEST_F(CardFiles, AnEmptyWriteStillMakesOneExtent) {
  Use(FRESH);
  EXPECT_EQ(WriteFile("EMPTY", {}), 0);
  const DirectoryEntry file = EntryOf("EMPTY");
  FileInfoEntry info;
  ASSERT_EQ(volume->ReadFileInfoEntry(file.primary, &info), Error::None);
  EXPECT_EQ(info.extentLength, 0);
  // Entry n of the table starts at 512 - 14 - 6 * (n + 1), which gives 512 - 38 for entry 3. Entry
  // 2 is the file entry, so 3 is the first thing the write allocated: the empty extent.
  const AllocationEntry data = AllocationEntry::Decode(volume->Image().data() + 512 - 38);
  EXPECT_EQ(data.length, 0) << "the extent's allocation entry";
  Error ended = Error::ReadFailed;
  EXPECT_EQ(ReadWholeFile(*volume, "EMPTY", 65535, &ended), Bytes());
  EXPECT_EQ(ended, Error::None) << "read to its end";
}

TEST_F(CardFiles, AWriteTooLargeForAnyBlockIsSplitIntoExtents) {
  // Blocks of 512: block 0 has 427 free, logical 1 and 2 have 498 each.
  Use("card 4 512\nformat\n");
  // More than two blocks can hold, so at least three extents are needed. By the rules below the
  // chunks come to 382, 461 and 157 bytes: the 25-byte extent entry of one chunk, plus its 6-byte
  // allocation entry, takes 31 of the 498 bytes of the next block before the next chunk does.
  const Bytes data = Pattern(1000, 3);
  EXPECT_EQ(WriteFile("BIG.DAT", data), 1000);
  EXPECT_EQ(ReadWholeFile(*volume, "BIG.DAT"), data);
  // Seven divides neither the whole nor the first extent, so pieces run across extent borders and
  // the last one is short.
  EXPECT_EQ(ReadWholeFile(*volume, "BIG.DAT", 7), data) << "read in small pieces";

  // The extents, in chain order: each chunk took what the first block with room left.
  std::vector<uint16_t> lengths;
  std::vector<uint16_t> blocks;
  EntryPointer pointer = EntryOf("BIG.DAT").primary;
  FileInfoEntry info;
  // The loop also stops on a failed read, so a broken chain ends it early and the sum of the
  // lengths below then falls short of 1000.
  while (pointer != NO_ENTRY && volume->ReadFileInfoEntry(pointer, &info) == Error::None) {
    lengths.push_back(info.extentLength);
    blocks.push_back(PointerBlock(info.extent));
    // Linking a next entry clears two bits: 0x10, which says that the next pointer is in use, and
    // 0x02, which marks the newest entry. 0xFCBB less 0x12 is 0xFCA9.
    EXPECT_EQ(info.status, info.next == NO_ENTRY ? 0xFCBB : 0xFCA9);
    pointer = info.next;
  }
  uint32_t total = 0;
  for (uint16_t length : lengths) total += length;
  EXPECT_EQ(total, 1000u);
  EXPECT_GE(lengths.size(), 3u);
  EXPECT_EQ(blocks.front(), 0) << "the first block with room";
  // Block 0 had 427 - 39 = 388 free after the file entry; the data's own allocation
  // entry takes 6 of them. The extent's entry then goes to the next block with room.
  EXPECT_EQ(lengths.front(), 388 - 6);
}

// The position has to be kept inside an extent between calls: 100 bytes come as 40, 40 and 20. A
// short count with Error::None is how the end of the file is told, which is why the error is
// checked along with the count.
TEST_F(CardFiles, ReadingWithABufferSmallerThanTheExtent) {
  Use(FRESH);
  const Bytes data = Pattern(100);
  WriteFile("A", data);
  const uint16_t handle = Open("A");
  ASSERT_NE(handle, 0xFFFF);
  uint8_t buffer[40];
  Error error = Error::ReadFailed;
  EXPECT_EQ(Read(handle, buffer, 40, &error), 40);
  EXPECT_EQ(error, Error::None);
  EXPECT_EQ(Bytes(buffer, buffer + 40), Bytes(data.begin(), data.begin() + 40));
  EXPECT_EQ(Read(handle, buffer, 40), 40);
  EXPECT_EQ(Bytes(buffer, buffer + 40), Bytes(data.begin() + 40, data.begin() + 80));
  error = Error::ReadFailed;
  EXPECT_EQ(Read(handle, buffer, 40, &error), 20) << "fewer bytes: the end";
  EXPECT_EQ(error, Error::None);
  EXPECT_EQ(Bytes(buffer, buffer + 20), Bytes(data.begin() + 80, data.end()));
  volume->CloseCardFile(handle);
}

TEST_F(CardFiles, SeveralWritesGiveSeveralExtentsAndPassOnTheDateBit) {
  Use(FRESH);
  const uint16_t handle = Create("LOG", 0x20, DATE, TIME);
  const Bytes one = Pattern(10, 1), two = Pattern(20, 2), three = Pattern(5, 3);
  EXPECT_EQ(Write(handle, one.data(), 10), 10);
  EXPECT_EQ(Write(handle, two.data(), 20), 20);
  EXPECT_EQ(Write(handle, three.data(), 5), 5);
  volume->CloseCardFile(handle);
  Bytes all = one;
  all.insert(all.end(), two.begin(), two.end());
  all.insert(all.end(), three.begin(), three.end());
  EXPECT_EQ(ReadWholeFile(*volume, "LOG"), all);
  // The same status as after a single write. Bit 0x02 left the file entry when the first extent
  // was linked, and later writes pass it from extent to extent without changing the file entry's
  // status again.
  EXPECT_EQ(EntryOf("LOG").status, 0x00E5);
}

TEST_F(CardFiles, TheCardFillsUpDuringAFile) {
  // The first chunk takes 382 bytes of block 0 and puts its extent entry in logical 1;
  // the second takes the rest of logical 1 and finds no room left for its extent entry.
  Use(FRESH);
  // The count covers only extents that were linked. The second chunk could take 498 - 31 - 6 = 461
  // bytes of logical 1, but without an extent entry it belongs to no file, so the result stays at
  // 388 - 6 = 382.
  const Bytes data = Pattern(1000);
  const uint16_t written = WriteFile("FULL", data);
  EXPECT_EQ(written, 382);
  EXPECT_EQ(ReadWholeFile(*volume, "FULL"), Bytes(data.begin(), data.begin() + written))
      << "the extents written before the card was full stay";
}

TEST_F(CardFiles, TwoFilesWrittenInTurn) {
  // Each file's entry is changed on the card by the other's creation (its sibling) before
  // its own first extent is linked: the rewrite must start from the card, not from a copy.
  Use("card 4 512\nformat\n");
  const uint16_t a = Create("A", 0x20, DATE, TIME);
  const uint16_t b = Create("B", 0x20, DATE, TIME);
  ASSERT_NE(a, 0xFFFF);
  ASSERT_NE(b, 0xFFFF);
  EXPECT_NE(a, b);
  const Bytes dataA = Pattern(30, 5), dataB = Pattern(40, 9);
  EXPECT_EQ(Write(a, dataA.data(), 15), 15);
  EXPECT_EQ(Write(b, dataB.data(), 40), 40);
  // A goes on after B has written, so each open file must keep its own place in its own chain. A
  // place shared between handles would link this piece into B.
  EXPECT_EQ(Write(a, dataA.data() + 15, 15), 15);
  volume->CloseCardFile(a);
  volume->CloseCardFile(b);
  EXPECT_EQ(Listing(*volume), (Names{"A", "B"}));
  EXPECT_EQ(ReadWholeFile(*volume, "A"), dataA);
  EXPECT_EQ(ReadWholeFile(*volume, "B"), dataB);
}

// The file needs two extents here: the first one's next pointer is already in use, and a new link
// written over it would cut off the second. The final read proves that the chain is whole after
// the refusal.
TEST_F(CardFiles, AHandleOpenForReadingDoesNotOverwriteTheChain) {
  Use(FRESH);
  const uint16_t handle = Create("A", 0x20, DATE, TIME);
  const Bytes one = Pattern(10), two = Pattern(10, 4);
  Write(handle, one.data(), 10);
  Write(handle, two.data(), 10);
  volume->CloseCardFile(handle);
  const uint16_t reading = Open("A");
  ASSERT_NE(reading, 0xFFFF);
  // Starts at 1 so that the check for 0 proves the refused call sets the count itself.
  uint16_t written = 1;
  EXPECT_EQ(volume->WriteCardChunk(reading, one.data(), 10, &written), Error::BadStructure);
  EXPECT_EQ(written, 0);
  volume->CloseCardFile(reading);
  Bytes both = one;
  both.insert(both.end(), two.begin(), two.end());
  EXPECT_EQ(ReadWholeFile(*volume, "A"), both);
}

TEST_F(CardFiles, PathsOfNewFilesAndDirectories) {
  Use("card 4 512\nformat\n");
  ASSERT_EQ(volume->MakeCardDirectory(volume->RootPath(), "docs"), Error::None);
  ASSERT_EQ(volume->MakeCardDirectory(volume->RootPath(), "DOCS\\SUB"), Error::None);
  // From here on WriteFile works in DOCS\SUB, so the next three writes cover a path from the root,
  // one with a drive letter and a plain relative name.
  ASSERT_EQ(volume->ChangeDirectory(&here, "DOCS\\SUB"), Error::None);
  EXPECT_EQ(WriteFile("\\TOP.TXT", Pattern(3)), 3);
  EXPECT_EQ(WriteFile("E:\\DOCS\\MID.TXT", Pattern(4)), 4);
  EXPECT_EQ(WriteFile("LOW.TXT", Pattern(5)), 5);
  // Root, DOCS and SUB. Writing to other directories must not move `here`.
  EXPECT_EQ(here.Count(), 3);
  EXPECT_EQ(ReadWholeFile(*volume, here, "\\TOP.TXT"), Pattern(3));
  EXPECT_EQ(ReadWholeFile(*volume, here, "..\\MID.TXT"), Pattern(4));
  EXPECT_EQ(ReadWholeFile(*volume, here, "low.txt"), Pattern(5)) << "open upper-cases";
  EXPECT_EQ(ReadWholeFile(*volume, "DOCS\\SUB\\LOW.TXT"), Pattern(5));
  ASSERT_EQ(volume->ChangeDirectory(&here, "\\"), Error::None);
  EXPECT_EQ(Listing(*volume, here.Current()), (Names{"DOCS", "TOP.TXT"}));
  ASSERT_EQ(volume->ChangeDirectory(&here, "DOCS"), Error::None);
  // Entries are listed in the order they were made, not by name: SUB came before MID.TXT.
  EXPECT_EQ(Listing(*volume, here.Current()), (Names{"SUB", "MID.TXT"}));
}

// On a fresh card the entry goes to byte 59, right after the 26 bytes of boot record and the 33 of
// root. Its primary pointer is still unset, which must read as an empty directory and not as an
// error, as the listing at the end checks.
TEST_F(CardFiles, ANewDirectoryEntryAsTheFormatLaysItOut) {
  Use(FRESH);
  ASSERT_EQ(volume->MakeCardDirectory(volume->RootPath(), "PICS.OLD"), Error::None);
  const Bytes expected = {0xF3, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B,
                          'P',  'I',  'C',  'S',  ' ',  ' ',  ' ',  ' ',  'O',  'L',  'D'};
  EXPECT_EQ(Bytes(volume->Image().begin() + 59, volume->Image().begin() + 92), expected);
  ASSERT_EQ(volume->ChangeDirectory(&here, "PICS.OLD"), Error::None);
  EXPECT_EQ(Listing(*volume, here.Current()), Names{});
}

struct RefusedName {
  const char* path;
  Error error;
};

// Both ways of making an entry go through the same cases, as they must agree on what a name is.
// FRESH has no DOCS, so "DOCS\" fails on the missing directory before its empty last part is
// looked at.
TEST_F(CardFiles, NamesThatCannotBeStoredAreRefused) {
  Use(FRESH);
  const RefusedName cases[] = {
      {"TOOLONGNAME", Error::BadName}, {"NAME.LONG", Error::BadName},   {"", Error::BadName},
      {".", Error::BadName},           {"..", Error::BadName},          {"A.B.C", Error::BadName},
      {"DOCS\\", Error::NotFound},     {"MISSING\\A", Error::NotFound},
  };
  for (const RefusedName& c : cases) {
    EXPECT_EQ(volume->MakeCardDirectory(volume->RootPath(), c.path), c.error) << c.path;
    Error error = Error::None;
    EXPECT_EQ(Create(c.path, 0, 0, 0, &error), 0xFFFF) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(Listing(*volume), Names{}) << "nothing was written";
  // Compares the whole card with a newly built one, so even an allocation that no directory names
  // would be noticed.
  EXPECT_EQ(volume->Image(), ImageScript::Build(FRESH).bytes);
}

// Creating does not look for an existing name: the new entry joins the end of the chain. A lookup
// stops at the first match, so the older file stays the one that is opened.
TEST_F(CardFiles, ASecondFileOfTheSameNameIsAdded) {
  Use(FRESH);
  WriteFile("TWICE", Pattern(2));
  WriteFile("TWICE", Pattern(3));
  EXPECT_EQ(Listing(*volume), (Names{"TWICE", "TWICE"}));
  EXPECT_EQ(ReadWholeFile(*volume, "TWICE"), Pattern(2)) << "the first in chain order";
}

TEST_F(CardFiles, NoRoomForTheFileEntry) {
  // Of 427 free bytes 400 are filled, and an entry needs 33 plus 6 for its allocation. A card of
  // two blocks has no other logical block to turn to.
  Use("card 2 512\nformat\nfill 0 400\n");
  Error error = Error::None;
  EXPECT_EQ(Create("A", 0, 0, 0, &error), 0xFFFF);
  EXPECT_EQ(error, Error::NoSpace);
  EXPECT_EQ(volume->MakeCardDirectory(volume->RootPath(), "D"), Error::NoSpace);
  // A failed create must not leave a record in the table of open files.
  EXPECT_EQ(volume->OpenFiles().Count(), 0u);
}

// The next handle is the largest in use plus one, and gaps are left alone: 1 and 3 give 4, in
// either order. Only when the largest is 0xFFFE does the search turn to the lowest free number,
// since one more would be the failure value 0xFFFF.
TEST(OpenFileTable, NextHandle) {
  struct Case {
    std::vector<uint16_t> inUse;
    uint16_t next;
  } cases[] = {
      {{}, 1},
      {{1}, 2},
      {{1, 3}, 4},
      {{3, 1}, 4},
      {{7}, 8},
      {{0xFFFD}, 0xFFFE},
      {{0xFFFE}, 1},        // 0xFFFF is the failure value, never a handle
      {{0xFFFE, 1, 2}, 3},  // past the top: the lowest free handle
  };
  for (const auto& c : cases) {
    OpenFileTable table;
    for (uint16_t handle : c.inUse) {
      auto record = std::make_unique<OpenFile>();
      record->handle = handle;
      ASSERT_TRUE(table.Add(std::move(record)));
    }
    EXPECT_EQ(table.NextHandle(), c.next) << c.inUse.size() << " handles";
  }
}

TEST(OpenFileTable, RemoveShiftsAndFinds) {
  OpenFileTable table;
  for (uint16_t handle : {1, 2, 3, 4, 5}) {
    auto record = std::make_unique<OpenFile>();
    record->handle = handle;
    // Ties each record to its handle, so the check for 50 after the removal shows that handle 5
    // still finds its own record and not a neighbour that moved into its place.
    record->position = handle * 10u;
    table.Add(std::move(record));
  }
  EXPECT_TRUE(table.Remove(2));
  EXPECT_FALSE(table.Remove(2));
  EXPECT_EQ(table.Count(), 4u);
  EXPECT_EQ(table.Find(2), nullptr);
  ASSERT_NE(table.Find(5), nullptr);
  EXPECT_EQ(table.Find(5)->position, 50u);
  EXPECT_EQ(table.NextHandle(), 6);
}

TEST_F(CardFiles, HandlesAreTheTablesAndUnknownOnesAreRefused) {
  Use(FRESH);
  const uint16_t first = Create("A", 0, 0, 0);
  const uint16_t second = Create("B", 0, 0, 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(volume->CloseCardFile(first), Error::None);
  // Handle 1 is free again but not given out while larger ones are open. A caller still holding
  // the old number is therefore refused instead of reaching another file.
  EXPECT_EQ(Create("C", 0, 0, 0), 3) << "one more than the largest";
  EXPECT_EQ(volume->CloseCardFile(first), Error::NotFound);
  uint8_t buffer[4] = {};
  Error error = Error::None;
  EXPECT_EQ(Read(first, buffer, 4, &error), 0);
  EXPECT_EQ(error, Error::NotFound);
  uint16_t written = 1;
  EXPECT_EQ(volume->WriteCardChunk(first, buffer, 4, &written), Error::NotFound);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(Write(first, buffer, 4, &error), 0);
  EXPECT_EQ(error, Error::NotFound);
  // B and C are still open: refused calls on the closed handle neither remove nor add a record.
  EXPECT_EQ(volume->OpenFiles().Count(), 2u);
}

// Files made by the image writer: extents replaced and deleted, files without extents.
const std::string THREE_EXTENTS =
    "card 4 512\nformat\n"
    "file \\F date=0x1111 time=0x2222\nextent \\F \"first-\"\nextent \\F \"second-\"\nextent \\F "
    "\"third\"\n"
    "file \\SPARE\nextent \\SPARE \"SECOND+\"\n";

// The image is a std::string because most cases are THREE_EXTENTS with lines added. The tables
// must stay below that constant, since globals of one source file are set up in the order they are
// written.
struct ExtentCase {
  const char* name;
  std::string image;
  bool opens;
  std::string data;
  Error error;  // of the open when it fails, else of reading to the end
};

// In the status words a cleared 0x01 means deleted, as in 0xFCAA and 0xFCBA, and a cleared 0x20
// means that the secondary pointer names a replacement, as in 0xFC89. Reading goes on from the
// replacement's own next pointer, so SPARE's is set to the extent after the replaced one;
// otherwise "third" would be lost.
const ExtentCase EXTENT_CASES[] = {
    {"three extents", THREE_EXTENTS, true, "first-second-third", Error::None},
    {"deleted middle extent", THREE_EXTENTS + "setinfo \\F 1 status=0xFCAA\n", true, "first-third",
     Error::None},
    {"deleted first extent", THREE_EXTENTS + "setinfo \\F 0 status=0xFCAA\n", true, "second-third",
     Error::None},
    {"deleted last extent", THREE_EXTENTS + "setinfo \\F 2 status=0xFCBA\n", true, "first-second-",
     Error::None},
    {"replaced middle extent",
     THREE_EXTENTS +
         "setinfo \\SPARE 0 next=@\\F:2\nsetinfo \\F 1 status=0xFC89 secondary=@\\SPARE:0\n",
     true, "first-SECOND+third", Error::None},
    {"replaced first extent",
     THREE_EXTENTS +
         "setinfo \\SPARE 0 next=@\\F:1\nsetinfo \\F 0 status=0xFC89 secondary=@\\SPARE:0\n",
     true, "SECOND+second-third", Error::None},
    {"only extent deleted: no first extent in force",
     "card 3 512\nformat\nfile \\F\nextent \\F \"x\"\nsetinfo \\F 0 status=0xFCBA\n", false, "",
     Error::BadStructure},
    {"file without extents reads as empty", "card 3 512\nformat\nfile \\F\n", true, "",
     Error::None},
    {"zero-length extents between",
     "card 3 512\nformat\nfile \\F\nextent \\F 0\nextent \\F \"ab\"\nextent \\F 0\nextent \\F "
     "\"c\"\n",
     true, "abc", Error::None},
    {"a directory in the extent chain", THREE_EXTENTS + "dir \\D\nsetinfo \\F 1 next=@\\D\n", true,
     "first-second-", Error::BadStructure},
    {"extent in a block that is not there", THREE_EXTENTS + "setinfo \\F 1 extent=0x00090000\n",
     true, "first-", Error::BadStructure},
};

TEST(CardFileExtents, ReadingFollowsReplacedAndPassesDeletedExtents) {
  for (const ExtentCase& c : EXTENT_CASES) {
    auto volume = MountedVolume(c.image);
    uint16_t handle = 0;
    const Error opened = volume->OpenCardFile(volume->RootPath(), "F", &handle);
    // The handle starts at 0, so a failed open has to set it to 0xFFFF itself. A file whose only
    // extent is deleted fails here, while one that never had an extent opens and reads as empty.
    EXPECT_EQ(handle != 0xFFFF, c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(opened, c.error) << c.name;
      continue;
    }
    volume->CloseCardFile(handle);
    Error ended = Error::None;
    // Pieces of four bytes cross the borders between extents. In the damaged cases the data before
    // the bad place must still arrive, together with the error.
    const Bytes data = ReadWholeFile(*volume, "F", 4, &ended);
    EXPECT_EQ(std::string(data.begin(), data.end()), c.data) << c.name;
    EXPECT_EQ(ended, c.error) << c.name;
  }
}

TEST(CardFileExtents, AFailedCardReadIsNotTheEndOfTheData) {
  // F's extent entries lie in block 0, the data of its second extent in logical 1.
  ffs2test::ImageWriter writer = ImageScript::Writer(
      "card 3 512\nformat\nfile \\F\nextent \\F \"one\"\nextent \\F \"two\" in=1\n");
  // The offset on the card of the second extent's data, found by way of its extent entry. Failing
  // only there leaves the chain readable, so the open and the first extent succeed.
  const size_t twoAt = writer.StructureOffset(writer.InfoAt(writer.ExtentOf("\\F", 1)).extent);
  // With pieces of 2 the failure comes in a later call, after some data has been delivered; with
  // 100 the first call meets both extents. Either way three bytes arrive and the error is
  // reported.
  for (uint16_t piece : {2, 100}) {
    auto volume = MountedVolume(writer.Card());
    volume->FailReadsIn(twoAt, twoAt + 1);
    uint16_t handle = 0;
    ASSERT_EQ(volume->OpenCardFile(volume->RootPath(), "F", &handle), Error::None);
    uint8_t buffer[100];
    uint32_t total = 0;
    Error error = Error::None;
    // The limit of ten calls keeps the test from running on for ever if the reader returns neither
    // data nor an error.
    for (int calls = 0; calls < 10 && error == Error::None; ++calls) {
      uint16_t n = 0;
      error = volume->ReadCardFile(handle, buffer, piece, &n);
      total += n;
      EXPECT_TRUE(error != Error::None || n == piece) << piece << ": no end before the failure";
    }
    EXPECT_EQ(total, 3u) << piece;
    EXPECT_EQ(error, Error::ReadFailed) << piece;
  }
}

// A file without extents opens without error, so a failed read of the first extent entry must not
// be taken for that case. The open itself has to report it.
TEST(CardFileExtents, AFailedReadOfTheFirstExtentEntryIsNotAnEmptyFile) {
  ffs2test::ImageWriter writer =
      ImageScript::Writer("card 3 512\nformat\nfile \\F\nblock 1\nextent \\F \"one\"\n");
  const size_t infoAt = writer.StructureOffset(writer.ExtentOf("\\F", 0));
  auto volume = MountedVolume(writer.Card());
  volume->FailReadsIn(infoAt, infoAt + 1);
  uint16_t handle = 0;
  EXPECT_EQ(volume->OpenCardFile(volume->RootPath(), "F", &handle), Error::ReadFailed);
  EXPECT_EQ(handle, 0xFFFF);
}

struct DateCase {
  const char* name;
  std::string image;
  Error error;
  uint16_t date;
  uint16_t time;
  uint8_t attributes;
};

// What counts is bit 0x02 of the status, not the place in the chain. If the entry that has it is
// deleted, the search gives NotFound and does not fall back to an older extent, so the date 0x3333
// is never returned. In 0xFCAF the bits that tell the kind of entry are all set, which fits no
// kind.
const DateCase DATE_CASES[] = {
    {"file without extents: its own entry",
     "card 3 512\nformat\nfile \\F attrs=0x21 date=0x1234 time=0x5678\n", Error::None, 0x1234,
     0x5678, 0x21},
    {"newest extent holds them",
     THREE_EXTENTS + "setinfo \\F 2 date=0x4444 time=0x5555 attrs=0x01\n", Error::None, 0x4444,
     0x5555, 0x01},
    {"deleted newest extent: still the one with the bit",
     THREE_EXTENTS + "setinfo \\F 2 status=0xFCBA date=0x4444\nsetinfo \\F 1 date=0x3333\n",
     Error::NotFound, 0, 0, 0},
    {"replaced extent followed to its replacement",
     THREE_EXTENTS + "setinfo \\F 0 status=0xFC89 secondary=@\\SPARE:0\nsetinfo \\SPARE 0 "
                     "status=0xFCBB date=0x7777\n",
     Error::None, 0x7777, 0, 0x20},
    {"no entry keeps the bit", THREE_EXTENTS + "setinfo \\F 2 status=0xFCB9\n", Error::NotFound, 0,
     0, 0},
    {"invalid entry on the way", THREE_EXTENTS + "setinfo \\F 1 status=0xFCAF\n",
     Error::BadStructure, 0, 0, 0},
};

TEST(DateTimeAttributes, TakenFromTheNewestEntryThatHasThem) {
  for (const DateCase& c : DATE_CASES) {
    // The writer is kept beside the volume because it gives the pointer of \F. The call is thus
    // tested without a lookup by name.
    ffs2test::ImageWriter writer = ImageScript::Writer(c.image);
    auto volume = MountedVolume(writer.Card());
    uint16_t date = 0, time = 0;
    uint8_t attributes = 0;
    EXPECT_EQ(volume->GetDateTimeAttributes(writer.PointerOf("\\F"), &date, &time, &attributes),
              c.error)
        << c.name;
    // After a failure the three outputs are not looked at; the zeros in those cases only fill the
    // fields.
    if (c.error != Error::None) continue;
    EXPECT_EQ(date, c.date) << c.name;
    EXPECT_EQ(time, c.time) << c.name;
    EXPECT_EQ(attributes, c.attributes) << c.name;
  }
}

// The counterpart to the built images: after a real write the values must come from the extent
// entry, which took over the newest mark from the file entry.
TEST_F(CardFiles, DateTimeAndAttributesOfAWrittenFile) {
  Use(FRESH);
  WriteFile("F", Pattern(5), 0x23);
  uint16_t date = 0, time = 0;
  uint8_t attributes = 0;
  ASSERT_EQ(volume->GetDateTimeAttributes(Found("F"), &date, &time, &attributes), Error::None);
  EXPECT_EQ(date, DATE);
  EXPECT_EQ(time, TIME);
  EXPECT_EQ(attributes, 0x23);
}

}  // namespace
