// The on-card structures against byte arrays written from the format's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "allocationentry.h"
#include "bitclearing.h"
#include "blocktrailer.h"
#include "bootrecord.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/fileinfoentry.h"

using namespace ffs2;

namespace {

using Bytes = std::vector<uint8_t>;

// Needs a structure with a static SIZE and an Encode that fills that many bytes, which is what
// lets one helper serve the trailers, allocation entries, boot records and both kinds of
// directory-chain entry.
template <typename Structure>
Bytes Encoded(const Structure& structure) {
  // Filled with 0xEE, which none of the expected arrays contain, so a byte that Encode leaves out
  // shows up as a mismatch instead of passing as a zero or 0xFF.
  Bytes bytes(Structure::SIZE, 0xEE);
  structure.Encode(bytes.data());
  return bytes;
}

// The complement is a parameter of its own and is not worked out from the logical number, so that
// cases can build trailers whose two numbers disagree.
BlockTrailer Trailer(EntryPointer boot, uint32_t erase, uint16_t logical, uint16_t complement,
                     uint16_t status) {
  BlockTrailer trailer;
  trailer.bootRecordPointer = boot;
  trailer.eraseCount = erase;
  trailer.logicalBlock = logical;
  trailer.logicalBlockComplement = complement;
  trailer.blockStatus = status;
  return trailer;
}

struct TrailerCase {
  const char* name;
  BlockTrailer trailer;
  Bytes bytes;
};

// Fields are little-endian and packed into 14 bytes: pointer at 0, erase count at 4, logical
// number at 8, its complement at 10, status at 12. Logical 1 has the complement 0xFFFE, stored as
// FE FF. The spare block has 0xFFFF in both, which do not complement each other. The last row
// gives every byte a different value, so two swapped fields or bytes cannot cancel out.
const TrailerCase TRAILER_CASES[] = {
    {"block 0 with the boot record",
     Trailer(0x00000000, 1, 0, 0xFFFF, 0xC3FE),
     {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFE, 0xC3}},
    {"the spare block",
     Trailer(0xFFFFFFFF, 1, 0xFFFF, 0xFFFF, 0xF3FF),
     {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF3}},
    {"physical block 2 is logical 1",
     Trailer(0xFFFFFFFF, 1, 1, 0xFFFE, 0xC3FF),
     {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xC3}},
    {"every field its own bytes",
     Trailer(0x12345678, 0x9ABCDEF0, 0x1357, 0xECA8, 0x2468),
     {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0x57, 0x13, 0xA8, 0xEC, 0x68, 0x24}},
};

TEST(BlockTrailerLayout, EncodesAndDecodesTheTable) {
  for (const TrailerCase& c : TRAILER_CASES) {
    EXPECT_EQ(Encoded(c.trailer), c.bytes) << c.name;
    // Decodes the table's bytes, not the output of Encode, so the same mistake made in both
    // directions is still found.
    const BlockTrailer decoded = BlockTrailer::Decode(c.bytes.data());
    EXPECT_EQ(decoded.bootRecordPointer, c.trailer.bootRecordPointer) << c.name;
    EXPECT_EQ(decoded.eraseCount, c.trailer.eraseCount) << c.name;
    EXPECT_EQ(decoded.logicalBlock, c.trailer.logicalBlock) << c.name;
    EXPECT_EQ(decoded.logicalBlockComplement, c.trailer.logicalBlockComplement) << c.name;
    EXPECT_EQ(decoded.blockStatus, c.trailer.blockStatus) << c.name;
  }
}

struct TrailerTestCase {
  const char* name;
  uint16_t status;
  uint16_t logical;
  uint16_t complement;
  bool usable;
  bool bootRecord;
  bool eligible;
};

// Three rules show in the low byte and the numbers: usable when 0x30 leaves any bit, boot record
// when the low three bits equal 6, eligible when usable and the logical number and its complement
// are exact inverses. For 0xC3CF, 0xCF AND 0x30 is 0, so the block is out although 4 and 0xFFFB
// match. 0xF6 has bit 3 clear where 0xFE has it set, and both carry the boot mark, so that bit
// must stay out of the test.
const TrailerTestCase TRAILER_TESTS[] = {
    {"in use", 0xC3FF, 4, 0xFFFB, true, false, true},
    {"in use with the boot record", 0xC3FE, 0, 0xFFFF, true, true, true},
    {"spare", 0xF3FF, 0xFFFF, 0xFFFF, true, false, false},
    {"erased", 0xFFFF, 0xFFFF, 0xFFFF, true, false, false},
    {"low byte without 0x30 is unusable", 0xC3CF, 4, 0xFFFB, false, false, false},
    {"only bit 4 of 0x30 keeps it usable", 0x0010, 4, 0xFFFB, true, false, true},
    {"the high byte is never tested", 0x00FE, 0, 0xFFFF, true, true, true},
    {"complement that does not complement", 0xC3FF, 4, 0x0004, true, false, false},
    {"boot mark 6 in the low three bits only", 0xC3F6, 0, 0xFFFF, true, true, true},
    {"boot mark 7 is not it", 0xC3F7, 0, 0xFFFF, true, false, true},
};

TEST(BlockTrailerLayout, StatusTestsLookAtTheLowByte) {
  for (const TrailerTestCase& c : TRAILER_TESTS) {
    // The boot pointer is NO_ENTRY in every case, also where a boot record is expected: the answer
    // must come from the status, not from the pointer.
    const BlockTrailer trailer = Trailer(NO_ENTRY, 1, c.logical, c.complement, c.status);
    EXPECT_EQ(trailer.IsUsable(), c.usable) << c.name;
    EXPECT_EQ(trailer.HoldsBootRecord(), c.bootRecord) << c.name;
    EXPECT_EQ(trailer.IsEligible(), c.eligible) << c.name;
  }
}

AllocationEntry Allocation(uint8_t status, uint32_t offset, uint16_t length) {
  AllocationEntry entry;
  entry.allocStatus = status;
  // Goes through SetOffset because the 24-bit offset is split over two fields, and Offset() puts
  // it together again.
  entry.SetOffset(offset);
  entry.length = length;
  return entry;
}

// On the card an entry takes 6 bytes: status, three offset bytes with the lowest first, and two
// length bytes. Offset 0x012345 therefore reads 45 23 01. The row of 0xFFFFFF and 0xFFFF is the
// largest offset and length an entry can hold.
TEST(AllocationEntryLayout, EncodesTheTwentyFourBitOffsetInTwoFields) {
  struct Case {
    AllocationEntry entry;
    Bytes bytes;
  } cases[] = {
      {Allocation(0x3F, 0, 26), {0x3F, 0x00, 0x00, 0x00, 0x1A, 0x00}},
      {Allocation(0xBF, 26, 33), {0xBF, 0x1A, 0x00, 0x00, 0x21, 0x00}},
      {Allocation(0xBF, 0x012345, 0x0102), {0xBF, 0x45, 0x23, 0x01, 0x02, 0x01}},
      {Allocation(0x3F, 0xFFFFFF, 0xFFFF), {0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encoded(c.entry), c.bytes);
    const AllocationEntry decoded = AllocationEntry::Decode(c.bytes.data());
    EXPECT_EQ(decoded.allocStatus, c.entry.allocStatus);
    EXPECT_EQ(decoded.Offset(), c.entry.Offset());
    EXPECT_EQ(decoded.length, c.entry.length);
  }
  // The bits above 24 are dropped without any error, so a caller with a larger offset would get a
  // different, valid-looking one: 0x1234567 turns into 0x234567.
  EXPECT_EQ(Allocation(0xBF, 0x1234567, 1).Offset(), 0x234567u) << "offsets keep 24 bits";
}

// Bit 7 is the last mark and bits 4 to 6 are the state, and the two are independent. Only state
// 111 is free: 0x7F is 0 111 1111, free with another entry after it, while 0xEF is 1 110 1111,
// last and occupied. Unfamiliar states count as occupied, so their space is not taken for free.
TEST(AllocationEntryLayout, StatesAndTheLastMark) {
  struct Case {
    uint8_t status;
    bool last;
    bool free;
  } cases[] = {
      {0xFF, true, true},    // never written
      {0xBF, true, false},   // allocated, last
      {0x3F, false, false},  // allocated, another follows
      {0x7F, false, true},   // free but not last
      {0x8F, true, false},   // state 000 counts as occupied
      {0xEF, true, false},   // state 110 counts as occupied
  };
  for (const auto& c : cases) {
    const AllocationEntry entry = Allocation(c.status, 0, 0);
    // The cast makes the message show a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(entry.IsLast(), c.last) << std::hex << int(c.status);
    EXPECT_EQ(entry.IsFree(), c.free) << std::hex << int(c.status);
  }
}

TEST(AllocationEntryLayout, EntryKLiesBelowTheTrailer) {
  // (i + 1) * blockSize - 20 - 6k
  EXPECT_EQ(AllocationEntryOffset(0, 0x10000, 0), 0x10000u - 20);
  // Entries grow downwards from the trailer: 20 is the 14 bytes of trailer plus the 6 of entry 0,
  // and each further entry lies 6 bytes lower.
  EXPECT_EQ(AllocationEntryOffset(0, 0x10000, 1), 0x10000u - 26);
  // The first argument is the offset of the block's start, not its number, so entry 5 of block 3
  // lies at 2048 - 50 = 1998.
  EXPECT_EQ(AllocationEntryOffset(3 * 512, 512, 5), 4u * 512 - 20 - 30);
  // Entry 82 starts exactly at the block's first byte, and 83 would start 6 bytes before it.
  EXPECT_TRUE(AllocationEntryInBlock(512, 82));  // 20 + 6 * 82 = 512
  EXPECT_FALSE(AllocationEntryInBlock(512, 83));
  // The sum must be worked out in more than 16 bits: 20 + 6 * 65535 is 393230, which cut to 16
  // bits is 14 and would pass as inside the block.
  EXPECT_FALSE(AllocationEntryInBlock(512, 0xFFFF));
  // One byte too small for even entry 0. Taking 20 from 19 in unsigned arithmetic would wrap to a
  // huge offset.
  EXPECT_FALSE(AllocationEntryInBlock(19, 0));
}

// Signature, both versions, the second reserved field and the label length are not set here, so
// the expected bytes also pin the defaults that a new BootRecord starts with.
TEST(BootRecordLayout, EncodesTheWrittenRecord) {
  BootRecord record;
  record.blockCount = 64;
  record.spareBlockCount = 1;
  record.blockSize = 0x10000;
  record.rootDirectory = 0x00000001;
  // The versions lie at 6 and 8, block count at 10, spare count at 12, block size at 14, root
  // pointer at 18 and label length at 24. The block size takes four bytes: 0x10000 would not fit
  // in two and is stored as 00 00 01 00.
  const Bytes expected = {0xA5, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                          0x02, 0x40, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
                          0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  EXPECT_EQ(Encoded(record), expected);
  const BootRecord decoded = BootRecord::Decode(expected.data());
  EXPECT_TRUE(decoded.IsAccepted());
  EXPECT_EQ(decoded.blockCount, 64);
  EXPECT_EQ(decoded.spareBlockCount, 1);
  EXPECT_EQ(decoded.blockSize, 0x10000u);
  EXPECT_EQ(decoded.rootDirectory, 1u);
  EXPECT_EQ(decoded.reserved2, 0xFFFF);
  EXPECT_EQ(decoded.labelLength, 0);
}

// Signature and versions must be equal to the expected values, not just near them: 0x0201 is
// refused although it is newer than 0x0200. 0xA5F1 is the signature with its bytes swapped, and
// the row of 0xFFFF is what erased bytes decode to.
TEST(BootRecordLayout, AcceptedOnlyWithSignatureAndBothVersions) {
  struct Case {
    uint16_t signature, versionA, versionB;
    bool accepted;
  } cases[] = {
      {0xF1A5, 0x0200, 0x0200, true},  {0xA5F1, 0x0200, 0x0200, false},
      {0xF1A5, 0x0100, 0x0200, false}, {0xF1A5, 0x0200, 0x0201, false},
      {0xFFFF, 0xFFFF, 0xFFFF, false},
  };
  for (const auto& c : cases) {
    BootRecord record;
    record.signature = c.signature;
    record.versionA = c.versionA;
    record.versionB = c.versionB;
    EXPECT_EQ(record.IsAccepted(), c.accepted)
        << std::hex << c.signature << " " << c.versionA << " " << c.versionB;
  }
}

// Sibling, primary and secondary keep their defaults, which the test below shows to be all 0xFF.
// The bit-clearing tests rely on that too, since a pointer of all ones can take any value by
// clearing bits.
DirectoryEntry RootEntry() {
  DirectoryEntry root;
  root.status = 0xFFF3;
  root.attributes = 0x10;
  root.time = 0;
  root.date = 0;
  root.reserved = 0;
  root.nameLength = 11;
  // Copies exactly 8 bytes, leaving out the literal's terminator: the fields are filled with
  // spaces and have no room for one. The name length of 11 is 8 + 3, the fields' full width, not
  // the 4 letters of the name.
  std::memcpy(root.name, "ROOT    ", 8);
  std::memcpy(root.extension, "   ", 3);
  return root;
}

// The entry is packed into 33 bytes. The one-byte attributes at 14 put the time at the odd offset
// 15, where an ordinarily aligned struct would have padding, so Encode has to place the fields one
// by one.
TEST(DirectoryEntryLayout, EncodesTheRootEntryOfAFreshCard) {
  const Bytes expected = {0xF3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B,
                          'R',  'O',  'O',  'T',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' '};
  EXPECT_EQ(Encoded(RootEntry()), expected);
}

// The three pointers at 2, 6 and 10 hold twelve different bytes, so a swapped pointer or byte
// order shows. The final encode must give back all 33 bytes.
TEST(DirectoryEntryLayout, EveryFieldAtItsOffset) {
  const Bytes bytes = {0xE3, 0x00, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x0C,
                       0x0B, 0x0A, 0x09, 0x21, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0x0B,
                       'R',  'E',  'A',  'D',  'M',  'E',  ' ',  ' ',  'T',  'X',  'T'};
  const DirectoryEntry entry = DirectoryEntry::Decode(bytes.data());
  EXPECT_EQ(entry.status, 0x00E3);
  EXPECT_EQ(entry.sibling, 0x01020304u);
  EXPECT_EQ(entry.primary, 0x05060708u);
  EXPECT_EQ(entry.secondary, 0x090A0B0Cu);
  EXPECT_EQ(entry.attributes, 0x21);
  EXPECT_EQ(entry.time, 0x1234);
  EXPECT_EQ(entry.date, 0x5678);
  EXPECT_EQ(entry.reserved, 0x9ABC);
  EXPECT_EQ(entry.nameLength, 11);
  // The length is given because the field has no terminator; without it the string would run on
  // into the bytes after the name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.name), 8), "README  ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.extension), 3), "TXT");
  EXPECT_EQ(Encoded(entry), bytes);
}

// The onward pointer lies at 6 and the extent at 2, the place where a directory entry has its
// sibling pointer. Code that walks a chain must therefore look at the type before it follows a
// pointer. Next is not set here and must encode as four 0xFF bytes.
TEST(FileInfoEntryLayout, EveryFieldAtItsOffset) {
  FileInfoEntry info;
  info.status = 0xFCBB;
  info.extent = 0x00020003;
  info.attributes = 0x20;
  info.time = 0x6000;
  info.date = 0x3A21;
  info.reserved = 0;
  info.extentLength = 100;
  info.reserved2 = 0;
  const Bytes expected = {0xBB, 0xFC, 0x03, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0x00, 0x60, 0x21,
                          0x3A, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00};
  EXPECT_EQ(Encoded(info), expected);
  Bytes linked = expected;
  linked[6] = 0x11;
  linked[7] = 0x22;
  linked[8] = 0x33;
  linked[9] = 0x44;
  const FileInfoEntry decoded = FileInfoEntry::Decode(linked.data());
  EXPECT_EQ(decoded.next, 0x44332211u);
  EXPECT_EQ(decoded.extent, 0x00020003u);
  EXPECT_EQ(decoded.extentLength, 100);
  // Encoding again must return all 25 bytes, which also covers the four at offset 10 that no check
  // above reads by name.
  EXPECT_EQ(Encoded(decoded), linked);
}

struct StatusCase {
  const char* name;
  uint16_t status;
  uint16_t type;
  bool active;
  bool replaced;
  bool current;
};

// In these values bits 2 and 3 tell the types apart: 00 directory, 01 file, 10 file information,
// 11 invalid. Bit 0 clear means deleted, bit 5 clear means replaced, bit 1 clear means no current
// date. 0xE5 is 1110 0101, an active file without the current mark. 0xFF is active yet invalid, so
// IsActive alone does not show that an entry can be used.
const StatusCase STATUS_CASES[] = {
    {"root directory", 0xFFF3, ENTRY_DIRECTORY, true, false, true},
    {"new directory", 0x00F3, ENTRY_DIRECTORY, true, false, true},
    {"new file", 0x00F7, ENTRY_FILE, true, false, true},
    {"file information", 0xFCBB, ENTRY_FILE_INFO, true, false, true},
    {"file with an extent gives up current", 0x00E5, ENTRY_FILE, true, false, false},
    {"deleted file", 0x00F6, ENTRY_FILE, false, false, true},
    {"replaced file", 0x00D7, ENTRY_FILE, true, true, true},
    {"deleted and replaced", 0x00D6, ENTRY_FILE, false, true, true},
    {"invalid type", 0x00FF, ENTRY_INVALID, true, false, true},
    {"high byte ignored", 0x12F7, ENTRY_FILE, true, false, true},
};

TEST(EntryStatusBits, TypeActiveReplacedCurrent) {
  for (const StatusCase& c : STATUS_CASES) {
    EXPECT_EQ(EntryType(c.status), c.type) << c.name;
    EXPECT_EQ(IsActive(c.status), c.active) << c.name;
    EXPECT_EQ(IsReplaced(c.status), c.replaced) << c.name;
    EXPECT_EQ(HasCurrentDateTime(c.status), c.current) << c.name;
  }
}

struct NameCase {
  const char* name;
  const char* nameField;  // 8 bytes
  const char* extField;   // 3 bytes
  const char* requestName;
  const char* requestExt;
  bool matches;
};

// A request matches when it is equal to the field up to the filling spaces, in the same case. An
// empty part is no wildcard: it matches only a blank field. A request longer than its field is
// refused even if the first 8 or 3 characters agree, so "TXTX" does not find "TXT".
const NameCase NAME_CASES[] = {
    {"root", "ROOT    ", "   ", "ROOT", "", true},
    {"prefix of a longer name", "ROOTS   ", "   ", "ROOT", "", false},
    {"exactly eight bytes", "ABCDEFGH", "TXT", "ABCDEFGH", "TXT", true},
    {"seven of eight bytes", "ABCDEFGH", "TXT", "ABCDEFG", "TXT", false},
    {"longer than the field", "ABCDEFGH", "   ", "ABCDEFGHI", "", false},
    {"short extension", "ABC     ", "TX ", "ABC", "TX", true},
    {"empty extension against one", "ABC     ", "TXT", "ABC", "", false},
    {"empty extension against spaces", "ABC     ", "   ", "ABC", "", true},
    {"case-sensitive", "abc     ", "   ", "ABC", "", false},
    {"extension too long", "ABC     ", "TXT", "ABC", "TXTX", false},
    {"empty name against a blank field", "        ", "TXT", "", "TXT", true},
    {"empty name against a name", "ABC     ", "TXT", "", "TXT", false},
};

// NameMatches gets bare pointers and no lengths, so each field in the table must be filled out to
// its full 8 or 3 bytes.
TEST(EntryNames, ComponentsMatchSpaceFilledFields) {
  for (const NameCase& c : NAME_CASES) {
    EXPECT_EQ(
        NameMatches(reinterpret_cast<const uint8_t*>(c.nameField),
                    reinterpret_cast<const uint8_t*>(c.extField), c.requestName, c.requestExt),
        c.matches)
        << c.name;
  }
}

TEST(EntryNames, FieldsAreFilledWithSpacesAndLongPartsRefused) {
  uint8_t name[8];
  uint8_t extension[3];
  ASSERT_TRUE(FillNameFields("DOC", "TX", name, extension));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 8), "DOC     ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(extension), 3), "TX ");
  // The buffers still hold "DOC" and "TX" here, so this call also shows that an empty extension
  // overwrites the old one with spaces.
  ASSERT_TRUE(FillNameFields("ABCDEFGH", "", name, extension));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 8), "ABCDEFGH");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(extension), 3), "   ");
  EXPECT_FALSE(FillNameFields("ABCDEFGHI", "", name, extension));
  // The name alone would fit. Both lengths must be checked before the first byte is written, or
  // "A" would already stand in the name field when the extension is refused.
  EXPECT_FALSE(FillNameFields("A", "TEXT", name, extension));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 8), "ABCDEFGH") << "left untouched";
}

// Trimming works from the end, so the space inside "A B" stays. The dot is added only if something
// of the extension is left: "T, " gives ".T", while a control byte and two spaces give nothing,
// and the result is plain "AB".
TEST(EntryNames, ComponentNameTrimsSpacesControlBytesAndCommas) {
  struct Case {
    const char* nameField;
    const char* extField;
    const char* component;
  } cases[] = {
      {"ROOT    ", "   ", "ROOT"},   {"README  ", "TXT", "README.TXT"},
      {"NAME,,  ", "T, ", "NAME.T"}, {"AB\x01\x1F    ", "\x01  ", "AB"},
      {"A B     ", "   ", "A B"},    {"ABCDEFGH", "XYZ", "ABCDEFGH.XYZ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComponentName(reinterpret_cast<const uint8_t*>(c.nameField),
                            reinterpret_cast<const uint8_t*>(c.extField)),
              c.component);
  }
}

// Flash can clear bits in place, but setting one takes an erase of the whole block. Each link must
// therefore turn a stored entry into one that has no new set bits, in the status as well as in the
// pointer.
TEST(BitClearingRewrites, EachChangeOnlyClearsBits) {
  DirectoryEntry directory = RootEntry();
  directory.status = STATUS_NEW_DIRECTORY;
  DirectoryEntry before = directory;
  LinkFirstChild(&directory, 0x00010002);
  // From 0x00F3, the new directory in STATUS_CASES, only 0x10 is cleared; type and active bits
  // stay as they were.
  EXPECT_EQ(directory.status, 0x00E3);
  EXPECT_EQ(directory.primary, 0x00010002u);
  EXPECT_TRUE(OnlyClearsBits(Encoded(before).data(), Encoded(directory).data(), 33));

  // Taken again so that the second link is compared with the entry as the first one left it, as it
  // would be on the card. This one clears 0x40.
  before = directory;
  LinkSibling(&directory, 0x00030004);
  EXPECT_EQ(directory.status, 0x00A3);
  EXPECT_EQ(directory.sibling, 0x00030004u);
  EXPECT_TRUE(OnlyClearsBits(Encoded(before).data(), Encoded(directory).data(), 33));

  DirectoryEntry file = RootEntry();
  file.status = STATUS_NEW_FILE;
  before = file;
  LinkFirstExtent(&file, 0x00000005);
  // 0xFFED clears two bits at once: 0x00F7 loses 0x10 and also 0x02, the current date mark, so a
  // file gives that up with its first extent.
  EXPECT_EQ(file.status, 0x00E5) << "status AND 0xFFED";
  EXPECT_TRUE(OnlyClearsBits(Encoded(before).data(), Encoded(file).data(), 33));

  FileInfoEntry info;
  info.status = STATUS_NEW_FILE_INFO;
  const FileInfoEntry infoBefore = info;
  LinkNextExtent(&info, 0x00000006);
  // The same two bits go here, 0xFCBB to 0xFCA9, and the high byte is kept.
  EXPECT_EQ(info.status, 0xFCA9);
  EXPECT_EQ(info.next, 6u);
  EXPECT_TRUE(OnlyClearsBits(Encoded(infoBefore).data(), Encoded(info).data(), 25));

  AllocationEntry entry = Allocation(ALLOC_ALLOCATED_LAST, 26, 33);
  ClearLastEntry(&entry);
  // Only bit 7 may change, as from 0xBF to 0x3F: the entry stays allocated and now says that
  // another follows.
  EXPECT_EQ(entry.allocStatus, ALLOC_ALLOCATED_INNER);
}

// The stored bytes come first and the new ones second, and the order matters: 0xF0 to 0x80 is
// allowed, the reverse is not. Writing equal bytes is allowed. In the last pair just the second
// byte sets a bit, 0x10 in 0x1F over 0x0F, so a check that stopped after the first byte would miss
// it.
TEST(BitClearingRewrites, ASetBitIsTold) {
  const uint8_t stored[] = {0xF0, 0x0F};
  const uint8_t same[] = {0xF0, 0x0F};
  const uint8_t cleared[] = {0x80, 0x00};
  const uint8_t setting[] = {0xF0, 0x1F};
  EXPECT_TRUE(OnlyClearsBits(stored, same, 2));
  EXPECT_TRUE(OnlyClearsBits(stored, cleared, 2));
  EXPECT_FALSE(OnlyClearsBits(stored, setting, 2));
}

}  // namespace
