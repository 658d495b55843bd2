// The identify request: media type and status per card, BRENNIK's answer when TARNEX
// defers, and the identify data synthesised for ATA, SRAM and FLASH cards.
#include <fstream>

#include "bayfixture.h"
#include "cardgeometry.h"

namespace baytest {
namespace {

class IdentifyTest : public BayTest {
 protected:
  // Sends one request and returns the packet as the reply left it. In the reply the status is at
  // byte 8, the media type at 10 and 128 bytes of identify data run from 12 to the end at 140.
  Packet Identify(const char* client, uint16_t socket, uint32_t* code) {
    Packet packet(140, 0xAB);
    packet.Set16(6, socket);
    // The reply area starts out as 0xEE, so a byte the driver leaves unwritten is not mistaken for
    // a zero it wrote.
    for (uint32_t i = 8; i < 140; ++i) packet[i] = 0xEE;
    *code = Send(client, packet);
    return packet;
  }

  // Identify data word n of a reply.
  static uint16_t Word(const Packet& reply, uint32_t n) { return reply.Get16(12 + 2 * n); }

  // An ATA string: two characters per word, the first in the high byte.
  static std::string AtaString(const Packet& reply, uint32_t first, uint32_t words) {
    std::string text;
    for (uint32_t n = first; n < first + words; ++n) {
      // Get16 has already joined the two bytes with the low one first, so the string's first
      // character is in the upper half of the word.
      text += static_cast<char>(Word(reply, n) >> 8);
      text += static_cast<char>(Word(reply, n) & 0xFF);
    }
    return text;
  }

  void Patch(const std::string& image, uint32_t offset, const std::vector<uint8_t>& bytes) {
    // Opening for input as well as output keeps the present contents; output alone would empty the
    // image. The image must already exist, because this mode does not create it.
    std::fstream file(Path(image), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
};

struct KindCase {
  const char* card;
  uint16_t mediaType;
};

// Names the case in test listings.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.card;
}

class IdentifyKind : public IdentifyTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(IdentifyKind, TarnexAnswersStatusZeroAndTheMediaType) {
  UseBay(std::string("[socket 0]\nsize = 64K\ncard = ") + GetParam().card + "\n");
  uint32_t code;
  Packet reply = Identify("TARNEX", 0, &code);
  ASSERT_EQ(code, 0u);
  EXPECT_EQ(reply.Get16(8), 0);
  EXPECT_EQ(reply.Get16(10), GetParam().mediaType);
}

INSTANTIATE_TEST_SUITE_P(Table, IdentifyKind,
                         ::testing::Values(KindCase{"flash", 5}, KindCase{"sram", 6},
                                           KindCase{"ata", 0xFE}, KindCase{"other", 0x01}));

TEST_F(IdentifyTest, DeferredIdentifyIsAnsweredByBrennikForFlashOnly) {
  // The two sockets carry the two different deferral codes, 0xFFF8 and 0xFFF9, and both are
  // expected back from TARNEX unchanged.
  UseBay(
      "[socket 0]\nsize = 128K\nerase_block = 32K\nidentify_status = 0xFFF8\n"
      "[socket 1]\ncard = sram\nsize = 1K\nidentify_status = 0xFFF9\n");
  uint32_t code;
  Packet tarnex = Identify("TARNEX", 0, &code);
  ASSERT_EQ(code, 0u);
  EXPECT_EQ(tarnex.Get16(8), 0xFFF8);
  // The check starts at the media type, so a deferred reply must clear that and all the data,
  // leaving none of the 0xEE filler.
  for (uint32_t i = 10; i < 140; ++i) ASSERT_EQ(tarnex[i], 0) << "byte " << i;

  Packet brennik = Identify("BRENNIK", 0, &code);
  ASSERT_EQ(code, 0u);
  EXPECT_EQ(brennik.Get16(8), 0);
  EXPECT_EQ(brennik.Get16(10), 5);
  EXPECT_EQ(brennik.Get16(12), 1) << "one region";
  // The data starts at 12, the first region record 6 bytes into it, and the size 2 bytes into the
  // record, so this reads byte 20.
  EXPECT_EQ(brennik.Get32(12 + 6 + 2), 128u * 1024) << "region size";

  EXPECT_EQ(Identify("TARNEX", 1, &code).Get16(8), 0xFFF9);
  Packet notFlash = Identify("BRENNIK", 1, &code);
  ASSERT_EQ(code, 0u);
  // The request itself succeeds with code 0; that the card is not flash is told only by the status
  // in the packet.
  EXPECT_NE(notFlash.Get16(8), 0);
}

TEST_F(IdentifyTest, GivenIdentifyDataIsAnsweredAsItIs) {
  std::string bytes;
  // The products pass 255 from i = 86 on, where 258 is stored as 2. As 3 is odd, the 128 bytes are
  // still all different, so data shifted by any amount would fail the comparison below.
  for (int i = 0; i < 128; ++i) bytes += static_cast<char>(i * 3);
  WriteFile("data.bin", bytes);
  UseBay(
      "[socket 0]\nsize = 64K\nidentify_data = data.bin\nidentify_status = 0xFFF9\n"
      "[socket 1]\ncard = other\nsize = 1K\nidentify_data = data.bin\n");
  uint32_t code;
  Packet brennik = Identify("BRENNIK", 0, &code);
  Packet other = Identify("TARNEX", 1, &code);
  for (uint32_t i = 0; i < 128; ++i) {
    // The given data must take precedence over what BRENNIK would otherwise make up for a flash
    // card, as well as over the kind "other" in socket 1.
    ASSERT_EQ(brennik[12 + i], static_cast<uint8_t>(i * 3)) << i;
    ASSERT_EQ(other[12 + i], static_cast<uint8_t>(i * 3)) << i;
  }
  EXPECT_EQ(other.Get16(10), 0x01);
}

TEST_F(IdentifyTest, OtherStatusIsPassedOnWithoutData) {
  UseBay("[socket 0]\ncard = ata\nsize = 64K\nidentify_status = 7\n");
  uint32_t code;
  Packet reply = Identify("TARNEX", 0, &code);
  ASSERT_EQ(code, 0u);
  EXPECT_EQ(reply.Get16(8), 7);
}

TEST_F(IdentifyTest, SramDataIsOneRegionOverTheCard) {
  UseBay("[socket 0]\ncard = sram\nsize = 0x30000\n");
  uint32_t code;
  Packet reply = Identify("TARNEX", 0, &code);
  // The count of regions is in bytes 0 and 1, and the size 0x30000 is little-endian in bytes 6 to
  // 9 as 00 00 03 00. Here the size follows the 6 leading bytes directly, whereas a flash record
  // has a 2-byte field before it.
  const uint8_t expected[16] = {1, 0, 0, 0, 0, 0, 0x00, 0x00, 0x03, 0x00, 0, 0, 0, 0, 0, 0};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(reply[12 + i], expected[i]) << "byte " << i;
  for (uint32_t i = 16; i < 128; ++i) ASSERT_EQ(reply[12 + i], 0) << "byte " << i;
}

TEST_F(IdentifyTest, FlashDataIsOneHandledRegionRecord) {
  UseBay("[socket 0]\nsize = 2M\nerase_block = 128K\n");
  uint32_t code;
  Packet reply = Identify("TARNEX", 0, &code);
  const uint32_t r = 12 + 6;  // the first region record
  EXPECT_EQ(reply.Get16(12), 1);
  EXPECT_EQ(reply.Get32(14), 0u) << "bias";
  EXPECT_EQ(reply.Get16(r + 0), 0) << "physical";
  EXPECT_EQ(reply.Get32(r + 2), 2u * 1024 * 1024);
  EXPECT_EQ(reply.Get32(r + 6), 0u);
  EXPECT_EQ(reply.Get32(r + 10), 128u * 1024) << "boundary";
  // From here on, fields whose exact value is the driver's choice are only required to be
  // non-zero, while those with a fixed meaning are compared exactly.
  EXPECT_NE(reply.Get32(r + 14), 0u) << "walk";
  EXPECT_EQ(reply.Get32(r + 18), 128u * 1024) << "erase block";
  EXPECT_NE(reply.Get16(r + 23), 0) << "JEDEC id";
  EXPECT_NE(reply[r + 25], 0) << "erase algorithm";
  EXPECT_EQ(reply[r + 26], 0xFF) << "read command";
  EXPECT_EQ(reply.Get16(r + 27), 0) << "no partition on an erased card";
  EXPECT_NE(reply[r + 29], 0);
  EXPECT_NE(reply[r + 30], 0);
  EXPECT_NE(reply[r + 31], 0);
  EXPECT_EQ(reply.Get16(r + 32), 0) << "in the database";
  EXPECT_EQ(reply.Get16(r + 35), 0) << "same parameters";
  EXPECT_EQ(reply.Get16(r + 37), 1) << "handled";
  // The record is 39 bytes long, its last field being the two bytes at r + 37, so the data must be
  // zero from 6 + 39 = 45 up to 127.
  for (uint32_t i = 6 + 39; i < 128; ++i) ASSERT_EQ(reply[12 + i], 0) << "byte " << i;
}

TEST_F(IdentifyTest, AtaDataDescribesTheCard) {
  UseBay(
      "[socket 0]\ncard = ata\nsize = 1M\n[socket 1]\ncard = ata\nsize = 1M\n"
      "image = b.img\ngeometry = 32 2 16\n");
  uint32_t code;
  Packet derived = Identify("TARNEX", 0, &code);
  Packet given = Identify("TARNEX", 1, &code);
  EXPECT_EQ(Word(derived, 0) & 0x8000, 0) << "not magnetic";
  // For the derived geometry only the product is fixed: 1 MiB / 512 = 2048 sectors. How it is
  // split among cylinders, heads and sectors is left open.
  EXPECT_EQ(uint32_t{Word(derived, 1)} * Word(derived, 3) * Word(derived, 6), 2048u);
  EXPECT_EQ(Word(given, 1), 32);
  EXPECT_EQ(Word(given, 3), 2);
  EXPECT_EQ(Word(given, 6), 16);
  EXPECT_EQ(Word(given, 54), 32);
  EXPECT_EQ(Word(given, 55), 2);
  EXPECT_EQ(Word(given, 56), 16);
  // The capacity in words 57 and 58 comes from the geometry, 32 * 2 * 16 = 1024 sectors, while
  // words 60 and 61 below count the whole card, 2048. The given geometry covers half the card on
  // purpose, so that the two cannot be confused.
  EXPECT_EQ(Word(given, 57) | (uint32_t{Word(given, 58)} << 16), 1024u);
  EXPECT_EQ(Word(given, 60) | (uint32_t{Word(given, 61)} << 16), 2048u) << "total sectors";
  EXPECT_EQ(Word(given, 49) & 0x0200, 0x0200) << "LBA";
  EXPECT_NE(Word(given, 21), 0) << "buffer size";
  // The field has a fixed width of 20 words, so the 20 characters of the name are followed by 20
  // spaces.
  EXPECT_EQ(AtaString(given, 27, 20), "CARDBAY ATA CARD 1MB                    ");
  EXPECT_EQ(AtaString(given, 23, 4), "BAY 1.00");
  std::string serial = AtaString(given, 10, 10);
  EXPECT_NE(serial[0], ' ');
  EXPECT_NE(serial, AtaString(derived, 10, 10)) << "each socket its own serial";
}

// A formatted FFS2 card of 1 KiB erase blocks: the trailer of the block that holds the
// boot record, allocation entry 0 and the record at the block's start.
struct BootRecordCase {
  const char* name;
  uint32_t block;    // physical block of the record
  // The upper 16 bits name a logical block and the lower 16 an allocation entry in it: 0x00020000
  // is entry 0 of logical block 2.
  uint32_t pointer;  // the trailer's bootRecordPointer
  uint16_t logicalBlock;
  uint16_t status;
  uint16_t signature;
  uint16_t version;
  uint16_t partitionType;  // expected
};

// Names the case in test listings.
void PrintTo(const BootRecordCase& c, std::ostream* os) {
  *os << c.name;
}

class Ffs2Detection : public IdentifyTest, public ::testing::WithParamInterface<BootRecordCase> {};

// Builds a boot record by hand in the image behind the bay, then identifies again. The second
// identify must see bytes written after the bay was loaded.
TEST_P(Ffs2Detection, PartitionTypeTellsWhetherABootRecordIsFound) {
  const BootRecordCase& c = GetParam();
  UseBay("[socket 0]\nsize = 8K\nerase_block = 1K\n");
  uint32_t code;
  Identify("TARNEX", 0, &code);  // loads the bay, which makes the erased image
  const uint32_t start = c.block * 1024;
  // The 14 trailer bytes are the pointer, a 32-bit 1, the logical block number, its complement and
  // the status, each little-endian. For block 2 the number is 02 00 and the complement FD FF.
  std::vector<uint8_t> trailer = {static_cast<uint8_t>(c.pointer),
                                  static_cast<uint8_t>(c.pointer >> 8),
                                  static_cast<uint8_t>(c.pointer >> 16),
                                  static_cast<uint8_t>(c.pointer >> 24),
                                  1,
                                  0,
                                  0,
                                  0,
                                  static_cast<uint8_t>(c.logicalBlock),
                                  static_cast<uint8_t>(c.logicalBlock >> 8),
                                  static_cast<uint8_t>(~c.logicalBlock),
                                  static_cast<uint8_t>(~c.logicalBlock >> 8),
                                  static_cast<uint8_t>(c.status),
                                  static_cast<uint8_t>(c.status >> 8)};
  // The trailer ends flush with the block, at offsets 1010 to 1023. Entry 0 is the 6 bytes right
  // below it, from 1004: a status byte, a 3-byte offset into the block, here 0, and a 2-byte
  // length of 26.
  Patch("socket0.img", start + 1024 - 14, trailer);
  Patch("socket0.img", start + 1024 - 20, {0x3F, 0, 0, 0, 26, 0});
  std::vector<uint8_t> record(26, 0);
  record[0] = static_cast<uint8_t>(c.signature);
  record[1] = static_cast<uint8_t>(c.signature >> 8);
  // The record carries two version fields, at 6 and at 8, and both are given the same value;
  // 0x0200 is stored as 00 02.
  record[6] = record[8] = static_cast<uint8_t>(c.version);
  record[7] = record[9] = static_cast<uint8_t>(c.version >> 8);
  Patch("socket0.img", start, record);

  Packet reply = Identify("TARNEX", 0, &code);
  ASSERT_EQ(code, 0u);
  EXPECT_EQ(reply.Get16(12 + 6 + 27), c.partitionType);
}

// Every row with an expected type of 0 differs from InBlockZero in one input only, so each shows
// one condition alone. InALaterBlock has physical block 3 but logical block 2, which fails if the
// pointer is compared with the physical number.
INSTANTIATE_TEST_SUITE_P(
    Table, Ffs2Detection,
    ::testing::Values(
        BootRecordCase{"InBlockZero", 0, 0x00000000, 0, 0xC3FE, 0xF1A5, 0x0200, 3},
        BootRecordCase{"InALaterBlock", 3, 0x00020000, 2, 0xC3FE, 0xF1A5, 0x0200, 3},
        BootRecordCase{"WrongSignature", 0, 0x00000000, 0, 0xC3FE, 0xF1A4, 0x0200, 0},
        BootRecordCase{"WrongVersion", 0, 0x00000000, 0, 0xC3FE, 0xF1A5, 0x0100, 0},
        BootRecordCase{"BlockNotUsable", 0, 0x00000000, 0, 0xC3CE, 0xF1A5, 0x0200, 0},
        BootRecordCase{"BlockWithoutBootRecord", 0, 0x00000000, 0, 0xC3FF, 0xF1A5, 0x0200, 0},
        BootRecordCase{"PointerToOtherLogicalBlock", 0, 0x00010000, 0, 0xC3FE, 0xF1A5, 0x0200, 0},
        // An entry index far below the block's start must not lead out of the block.
        BootRecordCase{"EntryIndexBeyondTheBlock", 0, 0x0000FFFF, 0, 0xC3FE, 0xF1A5, 0x0200, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IdentifyTest, RecordOffsetBeyondTheBlockIsNoBootRecord) {
  UseBay("[socket 0]\nsize = 2K\nerase_block = 1K\n");
  uint32_t code;
  Identify("TARNEX", 0, &code);
  // A trailer that would be accepted: pointer 0, logical block 0 with complement 0xFFFF, and
  // status 0xC3FE.
  Patch("socket0.img", 1024 - 14, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFE, 0xC3});
  Patch("socket0.img", 1024 - 20, {0x3F, 0xF0, 0x03, 0x00, 26, 0});  // offset 0x3F0
  // A 26-byte record at 1008 would end at 1034, beyond the block's 1024. These ten bytes lie over
  // the entry's length and the trailer's first 8 bytes; the pointer stays 0, and the block number,
  // its complement and the status, from 1018 on, are untouched.
  Patch("socket0.img", 0x3F0, {0xA5, 0xF1, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x02});
  EXPECT_EQ(Identify("TARNEX", 0, &code).Get16(12 + 6 + 27), 0);
}

struct GeometryCase {
  uint32_t size;
  // False where no geometry within the limits covers every sector, so that less than the card is
  // described.
  bool exact;
};

// Names the case in test listings.
void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << c.size;
}

class GeometryDerivation : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryDerivation, FactorsWithinAtaLimitsCoverTheCard) {
  const GeometryCase& c = GetParam();
  cardbay::Geometry g = cardbay::DeriveGeometry(c.size);
  // Widened to 64 bits before multiplying, since a product of large factors could wrap in 32 bits
  // and seem to fit.
  uint64_t covered = uint64_t{g.cylinders} * g.heads * g.sectors * 512;
  EXPECT_LE(g.heads, 16);
  EXPECT_LE(g.sectors, 63);
  if (c.exact) {
    EXPECT_EQ(covered, c.size);
  } else {
    EXPECT_LT(covered, c.size);
    EXPECT_GT(covered, 0u);
  }
}

// 65537 is prime and does not fit 16 bits, so it cannot be split into cylinders, up to 16 heads
// and up to 63 sectors, and some sectors must be given up. 20971008 bytes are 40959 sectors, an
// odd number that still has to come out exact.
INSTANTIATE_TEST_SUITE_P(Table, GeometryDerivation,
                         ::testing::Values(GeometryCase{4u << 20, true},
                                           GeometryCase{1u << 20, true},
                                           GeometryCase{20u << 20, true},
                                           GeometryCase{64u << 20, true}, GeometryCase{512, true},
                                           GeometryCase{20971008, true},
                                           GeometryCase{512u * 65537, false}));

// 511 / 512 leaves no whole sector, so at least one factor has to be 0 and the product shows it
// whichever it is.
TEST(GeometryDerivationEdge, CardBelowOneSectorHasNoGeometry) {
  cardbay::Geometry g = cardbay::DeriveGeometry(511);
  EXPECT_EQ(uint32_t{g.cylinders} * g.heads * g.sectors, 0u);
}

}  // namespace
}  // namespace baytest
