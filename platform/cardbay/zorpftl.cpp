// Building an FTL partition: a header in every good erase unit.
#include <algorithm>

#include "cardlibs/zorp.h"
#include "cardmemory.h"
#include "ftllayout.h"
#include "progressreport.h"
#include "traceformat.h"
#include "zorpcall.h"

namespace cardbay {
namespace {

// A power of two has a single bit set, so clearing the lowest bit leaves 0; zero itself is ruled
// out first.
bool PowerOfTwo(uint32_t value) {
  return value && (value & (value - 1)) == 0;
}

// Counts the halvings down to 1: 0x20000 gives 17. Exact only for powers of two, which BuildFtl
// makes sure of.
uint8_t Log2(uint32_t value) {
  uint8_t shift = 0;
  while (value > 1) {
    value >>= 1;
    ++shift;
  }
  return shift;
}

// A unit is bad when one of the card's bad erase blocks lies in it.
bool UnitIsBad(const SocketConfig& card, uint32_t unit, uint32_t unitSize) {
  // Worked out in 64 bits so that large unit numbers do not wrap. With erase blocks of 0x20000 and
  // units of 0x40000, bad block 3 starts at 0x60000 and so marks unit 1.
  uint64_t start = uint64_t{unit} * unitSize;
  for (uint32_t block : card.badBlocks) {
    uint64_t at = uint64_t{block} * card.eraseBlock;
    if (at >= start && at < start + unitSize) return true;
  }
  return false;
}

// Returns 1 when every unit in range was handled, else 0. One pass finds the bad units and a
// second writes the headers, because each header carries the formatted size, which depends on the
// number of good units.
uint32_t BuildFtl(Bay& bay, uint32_t drive, uint32_t unitCount, uint32_t unitSize,
                  ZorpProgressCallback onProgress, uint32_t unitLimit) {
  uint16_t socket;
  if (!HeldDrive(bay, drive, &socket) || !bay.CardPresent(socket)) return 0;
  const SocketConfig& card = bay.Socket(socket);
  if (card.card != CardKind::Flash || card.writeProtect || card.ftlFails) return 0;
  if (!PowerOfTwo(unitSize) || unitSize < FTL_BLOCK_SIZE || unitCount == 0) return 0;
  // The product needs 64 bits here. Once it is known to fit the card's 32-bit size, the 32-bit
  // unit offsets in the loop below cannot overflow.
  if (uint64_t{unitCount} * unitSize > card.size) return 0;

  uint32_t limit =
      (unitLimit & 0xFFFF) == 0xFFFF ? unitCount : std::min(unitCount, unitLimit & 0xFFFF);
  // The header keeps the unit count in 16 bits, and a unitLimit of 0xFFFF would let a larger
  // unitCount through.
  limit = std::min<uint32_t>(limit, 0xFFFF);
  std::vector<bool> bad(limit);
  uint32_t good = 0;
  for (uint32_t unit = 0; unit < limit; ++unit) {
    bad[unit] = UnitIsBad(card, unit, unitSize);
    if (!bad[unit]) ++good;
  }
  if (good < 2) return 0;  // a transfer unit and at least one data unit

  // Each unit gives up some blocks to control data; only the rest count towards the formatted
  // size.
  uint32_t dataBlocks = unitSize / FTL_BLOCK_SIZE - FtlControlBlocks(unitSize);
  FtlUnitHeader header;
  header.unitShift = Log2(unitSize);
  header.unitCount = static_cast<uint16_t>(limit);
  header.formattedSize = (good - header.transferUnits) * dataBlocks * FTL_BLOCK_SIZE;
  std::vector<uint8_t> controlEntries = EncodeFtlControlEntries(unitSize);

  ProgressReport progress(onProgress, limit);
  bool transferPlaced = false;
  // Logical numbers skip the transfer unit and bad units: if unit 1 of 4 is bad, unit 0 becomes
  // the transfer unit and units 2 and 3 become logical 0 and 1.
  uint16_t nextLogical = 0;
  for (uint32_t unit = 0; unit < limit; ++unit) {
    if (!bay.CardPresent(socket)) return 0;
    if (!bad[unit]) {
      uint32_t start = unit * unitSize;
      // The first good unit is the transfer unit; its map stays erased.
      header.logicalUnit = transferPlaced ? nextLogical++ : FTL_TRANSFER_UNIT;
      std::vector<uint8_t> bytes = EncodeFtlUnitHeader(header);
      if (!ProgramCard(bay, socket, start, FTL_HEADER_SIZE, bytes.data(), false)) return 0;
      // Tests the flag before it is set below, so the first good unit gets its header only.
      if (transferPlaced && !ProgramCard(bay, socket, start + FTL_BAM_OFFSET,
                                         static_cast<uint32_t>(controlEntries.size()),
                                         controlEntries.data(), false)) {
        return 0;
      }
      transferPlaced = true;
    }
    // Bad units advance the progress as well. A stop returns 0 but leaves the headers already
    // written on the card.
    if (!progress.Advance(unit + 1)) return 0;
  }
  return 1;
}

}  // namespace
}  // namespace cardbay

extern "C" uint32_t ZORPProduceFTLFormat(uint32_t drive, uint32_t reserved1, uint32_t unitCount,
                                         uint32_t unitSize, ZorpProgressCallback onProgress,
                                         uint32_t reserved2, void* badBlockList,
                                         uint32_t unitLimit) {
  using namespace cardbay;
  // The bad units are the bay's own bad blocks; the caller's list is its business.
  (void)reserved1;
  (void)reserved2;
  (void)badBlockList;
  // Put in words even when nothing is traced, unlike the arguments of a memory transfer.
  std::string arguments = DriveArgument(drive) + ", units=" + std::to_string(unitCount) +
                          ", unit_size=" + Hex(unitSize, 8) + ", unit_limit=" + Hex(unitLimit, 4);
  return RunZorpCall("ZORPProduceFTLFormat", arguments, 0, [&](Bay& bay) {
    return BuildFtl(bay, drive, unitCount, unitSize, onProgress, unitLimit);
  });
}
