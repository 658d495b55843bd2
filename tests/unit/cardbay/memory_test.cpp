// Card memory through the ZORP library: NOR programming, bounds, the held volume, write
// verify and the transfer faults.
#include "bayfixture.h"
#include "imagefile.h"

namespace baytest {
namespace {

// Drives card memory through the library calls a client would use and checks the outcome by the
// call's result, the bytes read back and, in some tests, the image file itself. A test describes a
// bay with UseBay, takes the volume with Hold, then transfers through Read and Write, or calls the
// library directly where buffer and length must differ. That order matters, since a transfer fails
// unless the volume is both open and locked. Write verify is a setting of the BRENNIK driver, so
// SetWriteVerify sends a request packet instead of calling a memory function.
class MemoryTest : public BayTest {
 protected:
  std::vector<uint8_t> Read(uint32_t offset, uint32_t length, uint32_t* ok) {
    // The filler is neither 0xFF, an erased flash byte, nor 0x00, a fresh sram byte, so bytes the
    // call did not deliver cannot pass for card contents.
    std::vector<uint8_t> data(length, 0xEE);
    *ok = ZORPReadCommonMemory(DRIVE_E, offset, length, data.data());
    return data;
  }
  // Takes the bytes by value so that a test can pass a braced list. The length sent is the size of
  // that list, so a test of a mismatched length has to call the library itself.
  uint32_t Write(uint32_t offset, std::vector<uint8_t> data) {
    return ZORPWriteCommonMemory(DRIVE_E, offset, static_cast<uint32_t>(data.size()), data.data());
  }
  // The flag index, 2, goes as 32 bits at byte 6 and the value as 16 bits at byte 10. The result
  // is a request code, where 0 means success, while the memory calls return 1 for success.
  uint32_t SetWriteVerify(bool on) {
    Packet set(12, 0xC1);
    set.Set32(6, 2);
    set.Set16(10, on ? 1 : 0);
    return Send("BRENNIK", set);
  }
};

TEST_F(MemoryTest, FlashWritesOnlyClearBits) {
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  ASSERT_EQ(Write(10, {0xF0, 0x0F, 0x55}), 1u);
  // Programming ANDs the new bytes into the old: 0xF0 & 0x3C = 0x30, 0x0F & 0xFF = 0x0F, 0x55 &
  // 0xAA = 0x00. The call still reports success because write verify is off by default.
  ASSERT_EQ(Write(10, {0x3C, 0xFF, 0xAA}), 1u);
  uint32_t ok;
  // The read starts one byte early and ends one byte late, so a write spilling over its range
  // would spoil an 0xFF at either end.
  EXPECT_EQ(Read(9, 5, &ok), (std::vector<uint8_t>{0xFF, 0x30, 0x0F, 0x00, 0xFF}));
  EXPECT_EQ(ok, 1u);
  // The last small writes may be held back until a call other than a transfer.
  ASSERT_EQ(ZORPCloseTARNEXVolume(DRIVE_E), 1u);
  // The length is spelled out because the third byte is zero; a string made from the literal alone
  // would stop after two bytes.
  EXPECT_EQ(ReadFile("socket0.img").substr(10, 3), std::string("\x30\x0F\x00", 3));
}

TEST_F(MemoryTest, SramAndAtaMemoryIsOverwritten) {
  for (const char* kind : {"sram", "ata"}) {
    UseBay(std::string("[socket 0]\nsize = 4K\ndrive = E\ncard = ") + kind + "\n");
    ASSERT_TRUE(Hold(DRIVE_E));
    ASSERT_EQ(Write(100, {0xF0, 0x0F}), 1u);
    ASSERT_EQ(Write(100, {0x3C, 0xC3}), 1u);
    uint32_t ok;
    // ANDing would have left 0x30 and 0x03, so these values can come only from plain overwriting.
    EXPECT_EQ(Read(100, 2, &ok), (std::vector<uint8_t>{0x3C, 0xC3})) << kind;
  }
}

// One expected result serves both directions: a range is accepted or refused alike for the write
// and the read.
struct RangeCase {
  uint32_t offset;
  uint32_t length;
  uint32_t expected;
};

// Names the case in test listings.
void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << std::hex << c.offset << "+" << c.length;
}

class MemoryBounds : public MemoryTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MemoryBounds, TransfersStayOnTheCard) {
  UseBay("[socket 0]\ncard = sram\nsize = 4K\ndrive = E\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  const RangeCase& c = GetParam();
  // The buffer is capped because a length such as 0xFFFFFFFF cannot sensibly be allocated, while
  // the calls still get the full length. Such a range must therefore be refused before any byte is
  // copied, or the copy would run past the buffer.
  std::vector<uint8_t> data(std::min<uint32_t>(c.length, 8192), 0x5A);
  EXPECT_EQ(ZORPWriteCommonMemory(DRIVE_E, c.offset, c.length, data.data()), c.expected);
  EXPECT_EQ(ZORPReadCommonMemory(DRIVE_E, c.offset, c.length, data.data()), c.expected);
  EXPECT_EQ(std::filesystem::file_size(Path("socket0.img")), 4096u) << "the image never grows";
}

// A range fits when offset plus length is at most 4096: 4095+1 just fits, 4000+97 is one byte
// over, and an empty range at the very end is accepted. The last two sums wrap in 32 bits to 1 and
// 0, so a check on the wrapped sum would let them through.
INSTANTIATE_TEST_SUITE_P(Table, MemoryBounds,
                         ::testing::Values(RangeCase{0, 4096, 1}, RangeCase{4095, 1, 1},
                                           RangeCase{4096, 0, 1}, RangeCase{4096, 1, 0},
                                           RangeCase{4000, 97, 0}, RangeCase{0, 4097, 0},
                                           RangeCase{0xFFFFFFFF, 2, 0},  // wraps in 32 bits
                                           RangeCase{1, 0xFFFFFFFF, 0}));

// Opens and locks in separate steps instead of using Hold, so that the state between them can be
// tried as well.
TEST_F(MemoryTest, TransfersNeedTheVolumeHeld) {
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  uint32_t ok;
  Read(0, 16, &ok);
  EXPECT_EQ(ok, 0u) << "not open";
  ASSERT_EQ(ZORPOpenTARNEXVolume(DRIVE_E), 1u);
  Read(0, 16, &ok);
  EXPECT_EQ(ok, 0u) << "open but not locked";
  ASSERT_EQ(ZORPLockTARNEXVolume(DRIVE_E), 1u);
  Read(0, 16, &ok);
  EXPECT_EQ(ok, 1u);
  ZORPCloseTARNEXVolume(DRIVE_E);
  EXPECT_EQ(Write(0, {0}), 0u) << "closed again";
  // Drive 6 is F:, so the library counts A: as 1, unlike the drive index in a 0xAA packet, where
  // E: is 4. Here `ok` merely serves as a one-byte buffer.
  EXPECT_EQ(ZORPReadCommonMemory(6, 0, 1, &ok), 0u) << "no card has F:";
}

TEST_F(MemoryTest, NullBufferIsRefused) {
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  // With the volume held and the range on the card, the null buffer is the one reason left to
  // refuse.
  EXPECT_EQ(ZORPReadCommonMemory(DRIVE_E, 0, 4, nullptr), 0u);
  EXPECT_EQ(ZORPWriteCommonMemory(DRIVE_E, 0, 4, nullptr), 0u);
}

TEST_F(MemoryTest, WriteVerifyFailsAWriteThatCannotSetBits) {
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  ASSERT_EQ(Write(0, {0x0F}), 1u);
  // The byte becomes 0x0F & 0xF0 = 0x00, not the 0xF0 asked for, and without verify nobody
  // compares the two.
  EXPECT_EQ(Write(0, {0xF0}), 1u) << "without verify the write is taken as done";
  ASSERT_EQ(SetWriteVerify(true), 0u);
  EXPECT_EQ(Write(0, {0x00}), 1u) << "clearing bits reads back right";
  EXPECT_EQ(Write(1, {0x12, 0x34}), 1u);
  // 0x35 needs the lowest bit that 0x34 has cleared. The AND gives 0x34 again, so the comparison
  // fails and the stored bytes stay as they were.
  EXPECT_EQ(Write(1, {0x12, 0x35}), 0u) << "0x34 cannot become 0x35";
  uint32_t ok;
  EXPECT_EQ(Read(1, 2, &ok), (std::vector<uint8_t>{0x12, 0x34}));
  ASSERT_EQ(SetWriteVerify(false), 0u);
  EXPECT_EQ(Write(1, {0x12, 0x35}), 1u);
}

// `stored` is what the card must hold afterwards, even when verify fails the write. Its size also
// places the write and sets the length read back, so it must match the size of `second`.
struct EdgeProgramCase {
  const char* name;
  std::vector<uint8_t> first;   // programmed onto the erased card
  std::vector<uint8_t> second;  // programmed over it
  bool verify;
  uint32_t secondOk;
  std::vector<uint8_t> stored;
};

// Names the case in test listings.
void PrintTo(const EdgeProgramCase& c, std::ostream* os) {
  *os << c.name;
}

// Bytes with every bit pattern, none of them 0xFF, so that an unprogrammed byte shows.
std::vector<uint8_t> WideData() {
  std::vector<uint8_t> bytes(160 * 1024);
  // 7 and 255 share no factor, so the values 0 to 254 repeat every 255 bytes. A block that landed
  // a power of two bytes away from its place would therefore read back wrong.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 255);
  return bytes;
}

// Erased bytes but one, which has its lowest bit cleared.
std::vector<uint8_t> OneClearedBit(size_t length, size_t at) {
  std::vector<uint8_t> bytes(length, 0xFF);
  // `at` must be below `length`, as the index is not checked.
  bytes[at] = 0xFE;
  return bytes;
}

class FlashAcrossPieceEdge : public MemoryTest,
                             public ::testing::WithParamInterface<EdgeProgramCase> {};

// The image is changed a piece at a time, small ranges through its kept pages; a write
// across a piece edge (also a page edge) is one write.
TEST_P(FlashAcrossPieceEdge, ProgrammingAndsAndVerifiesEveryByte) {
  const EdgeProgramCase& c = GetParam();
  UseBay("[socket 0]\nsize = 8M\nerase_block = 64K\ndrive = E\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  // Centres the write on the edge after the fourth piece: four bytes lie two on each side, and the
  // 160K write reaches 80K either way. The card must be large enough for four pieces plus half the
  // widest write.
  uint32_t offset = 4 * cardbay::ImageFile::kPieceSize - static_cast<uint32_t>(c.stored.size() / 2);
  // An empty `first` leaves the range erased, so that `second` is the first programming it sees.
  if (!c.first.empty()) {
    ASSERT_EQ(Write(offset, c.first), 1u);
  }
  ASSERT_EQ(SetWriteVerify(c.verify), 0u);
  EXPECT_EQ(Write(offset, c.second), c.secondOk);
  uint32_t length = static_cast<uint32_t>(c.stored.size());
  uint32_t ok;
  // One extra byte is read on each side and must still be 0xFF, which catches a write that starts
  // too early or runs on too long.
  EXPECT_EQ(Read(offset - 1, length + 2, &ok), [&] {
    std::vector<uint8_t> around{0xFF};
    around.insert(around.end(), c.stored.begin(), c.stored.end());
    around.push_back(0xFF);
    return around;
  }());
  EXPECT_EQ(ok, 1u);
  EXPECT_EQ(ReadFile("socket0.img").substr(offset, length),
            std::string(c.stored.begin(), c.stored.end()));
}

// The first two cases differ only in verify: 0xF0 & 0x3C is 0x30 and not 0x3C, so the verified
// write fails, yet its cleared bits remain, as nothing is rolled back. In the 40-byte cases,
// indexes 21, 29 and 38 fall in the first half, the second half and the remainder whether sixteens
// are counted from the start of the write (16+5, 16+13, 32+6) or from the edge at index 20 (1, 9,
// 16+2).
INSTANTIATE_TEST_SUITE_P(
    Table, FlashAcrossPieceEdge,
    ::testing::Values(EdgeProgramCase{"Ands",
                                      {0xF0, 0x0F, 0x55, 0xAA},
                                      {0x3C, 0xFF, 0xAA, 0x0F},
                                      false,
                                      1,
                                      {0x30, 0x0F, 0x00, 0x0A}},
                      EdgeProgramCase{"VerifyKeepsTheClearedBits",
                                      {0xF0, 0x0F, 0x55, 0xAA},
                                      {0x3C, 0xFF, 0xAA, 0x0F},
                                      true,
                                      0,
                                      {0x30, 0x0F, 0x00, 0x0A}},
                      EdgeProgramCase{"VerifyFailsBeyondTheEdge",
                                      {0x00, 0x00, 0x00, 0x00},
                                      {0x00, 0x00, 0x00, 0x01},
                                      true,
                                      0,
                                      {0x00, 0x00, 0x00, 0x00}},
                      EdgeProgramCase{"VerifyPassesWhenOnlyClearing",
                                      {0xF0, 0x0F, 0x55, 0xAA},
                                      {0x30, 0x0F, 0x00, 0x0A},
                                      true,
                                      1,
                                      {0x30, 0x0F, 0x00, 0x0A}},
                      EdgeProgramCase{
                          "WideWriteOntoTheErasedCard", {}, WideData(), true, 1, WideData()},
                      // Bytes are ANDed sixteen at a time and the rest one by one; a write
                      // that clears one bit, in either part, of either half of a sixteen,
                      // reaches the file.
                      EdgeProgramCase{"OneClearedBitInTheFirstHalfOfASixteen",
                                      {},
                                      OneClearedBit(40, 21),
                                      false,
                                      1,
                                      OneClearedBit(40, 21)},
                      EdgeProgramCase{"OneClearedBitInTheSecondHalfOfASixteen",
                                      {},
                                      OneClearedBit(40, 29),
                                      false,
                                      1,
                                      OneClearedBit(40, 29)},
                      EdgeProgramCase{"OneClearedBitInTheBytesAfterTheSixteens",
                                      {},
                                      OneClearedBit(40, 38),
                                      false,
                                      1,
                                      OneClearedBit(40, 38)}),
    [](const ::testing::TestParamInfo<EdgeProgramCase>& info) { return info.param.name; });

TEST_F(MemoryTest, WriteVerifyConcernsFlashOnly) {
  UseBay("[socket 0]\ncard = sram\nsize = 4K\ndrive = E\n");
  ASSERT_EQ(SetWriteVerify(true), 0u);
  ASSERT_TRUE(Hold(DRIVE_E));
  ASSERT_EQ(Write(0, {0x00}), 1u);
  // On flash the byte would stay 0x00 and the verified write would fail; sram takes the 0xFF, so
  // the setting has nothing to object to.
  EXPECT_EQ(Write(0, {0xFF}), 1u);
}

TEST_F(MemoryTest, WriteProtectedCardTakesNoWrite) {
  UseBay("[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\nwrite_protect = yes\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  // Protection stops the write alone: the volume could still be held, and the read below succeeds
  // and finds the byte erased.
  EXPECT_EQ(Write(0, {0x00}), 0u);
  uint32_t ok;
  EXPECT_EQ(Read(0, 1, &ok), std::vector<uint8_t>{0xFF});
  EXPECT_EQ(ok, 1u);
}

// `key` is the bay setting that plants the fault, always at 0x1000; the range is then tried in
// both directions, each with its own expected result.
struct FaultOffsetCase {
  const char* key;
  uint32_t offset;
  uint32_t length;
  uint32_t readOk;
  uint32_t writeOk;
};

// Names the case in test listings.
void PrintTo(const FaultOffsetCase& c, std::ostream* os) {
  *os << c.key << " " << std::hex << c.offset << "+" << c.length;
}

class TransferFault : public MemoryTest, public ::testing::WithParamInterface<FaultOffsetCase> {};

TEST_P(TransferFault, EveryTransferTouchingTheOffsetFails) {
  const FaultOffsetCase& c = GetParam();
  UseBay(std::string("[socket 0]\ncard = sram\nsize = 8K\ndrive = E\n") + c.key + " = 0x1000\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  std::vector<uint8_t> data(c.length, 0x77);
  EXPECT_EQ(ZORPReadCommonMemory(DRIVE_E, c.offset, c.length, data.data()), c.readOk);
  EXPECT_EQ(ZORPWriteCommonMemory(DRIVE_E, c.offset, c.length, data.data()), c.writeOk);
  if (!c.writeOk) {
    // Fresh sram is all zeros, so a single 0x77 in the image would betray a partial write, even in
    // the case whose first byte lies before the fault.
    EXPECT_EQ(ReadFile("socket0.img"), std::string(8192, '\0')) << "a failed write writes nothing";
  }
}

// The end of a range is exclusive: 0+0x1000 stops at 0x0FFF and passes, one byte more fails. The
// read at 0x1800 fails without covering 0x1000 itself, so a read fault holds from its offset
// onwards. A fault in one direction leaves the other working.
INSTANTIATE_TEST_SUITE_P(Table, TransferFault,
                         ::testing::Values(FaultOffsetCase{"read_fails_at", 0, 0x1000, 1, 1},
                                           FaultOffsetCase{"read_fails_at", 0, 0x1001, 0, 1},
                                           FaultOffsetCase{"read_fails_at", 0x1800, 16, 0, 1},
                                           FaultOffsetCase{"write_fails_at", 0x0FFF, 1, 1, 1},
                                           FaultOffsetCase{"write_fails_at", 0x0FFF, 2, 1, 0},
                                           FaultOffsetCase{"write_fails_at", 0x1000, 1, 1, 0}));

TEST_F(MemoryTest, CardIsPulledAfterTheGivenTransfers) {
  UseBay("[socket 0]\ncard = sram\nsize = 4K\ndrive = E\nremoved_after = 3\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  uint32_t ok;
  Read(0, 16, &ok);
  EXPECT_EQ(ok, 1u);
  EXPECT_EQ(Write(0, {1}), 1u);
  // Two transfers are spent by now. Asking for the drive or socket state is not a transfer, so
  // these checks do not bring the removal forward.
  EXPECT_EQ(ZORPIsDriveRemoved(DRIVE_E), 0u);
  EXPECT_EQ(CardState(0), 0x0080);
  Read(0, 16, &ok);
  EXPECT_EQ(ok, 1u) << "the third transfer still succeeds";
  EXPECT_EQ(ZORPIsDriveRemoved(DRIVE_E), 1u);
  Read(0, 16, &ok);
  EXPECT_EQ(ok, 0u);
  EXPECT_EQ(Write(0, {1}), 0u);
  EXPECT_EQ(CardState(0), 0) << "no card detected";
  // Once the card is out, requests and the media type query must agree with the failed transfers
  // that it is gone.
  Packet identify(140, 0xAB);
  EXPECT_EQ(Send("TARNEX", identify), CS_NO_CARD);
  EXPECT_EQ(ZORPGetCardMediaType(DRIVE_E), 0xFFFFu);
}

TEST_F(MemoryTest, CardRemovedAfterNoTransfersIsOutFromTheStart) {
  // Zero is a real count here, not a way to say that the card stays in: even opening the volume
  // fails.
  UseBay("[socket 0]\ncard = sram\nsize = 4K\ndrive = E\nremoved_after = 0\n");
  EXPECT_EQ(CardState(0), 0);
  EXPECT_EQ(ZORPIsDriveRemoved(DRIVE_E), 1u);
  EXPECT_EQ(ZORPOpenTARNEXVolume(DRIVE_E), 0u);
}

TEST_F(MemoryTest, FailedTransfersDoNotCountTowardsRemoval) {
  UseBay("[socket 0]\ncard = sram\nsize = 4K\ndrive = E\nremoved_after = 1\n");
  ASSERT_TRUE(Hold(DRIVE_E));
  uint32_t ok;
  // 4090+16 ends at 4106, beyond the 4096 bytes, so the read is refused and the one transfer
  // allowed is still unspent.
  Read(4090, 16, &ok);
  EXPECT_EQ(ok, 0u);
  EXPECT_EQ(ZORPIsDriveRemoved(DRIVE_E), 0u);
}

}  // namespace
}  // namespace baytest
