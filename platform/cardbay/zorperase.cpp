// Erasing a FLASH card block by block.
#include <algorithm>

#include "cardlibs/zorp.h"
#include "cardmemory.h"
#include "progressreport.h"
#include "traceformat.h"
#include "zorpcall.h"

namespace cardbay {
namespace {

// Means the whole range was gone through; a smaller result is the block where the erase stopped.
constexpr uint32_t kDone = 0xFFFF;

// The erase block where an erase stopped; never the value that means done.
uint32_t StoppedAt(uint32_t block) {
  // Block 65535 would look like done, so it is given as 65534.
  return std::min<uint32_t>(block, kDone - 1);
}

uint32_t EraseCard(Bay& bay, uint32_t drive, ZorpBadBlockCallback onBadBlock,
                   ZorpProgressCallback onProgress, void* badBlockList, uint32_t unitLimit) {
  uint16_t socket;
  if (!HeldDrive(bay, drive, &socket) || !bay.CardPresent(socket)) return StoppedAt(0);
  const SocketConfig& card = bay.Socket(socket);
  if (card.card != CardKind::Flash || card.writeProtect || card.eraseBlock == 0) {
    return StoppedAt(0);
  }
  uint32_t blocks = card.size / card.eraseBlock;
  // Only the low 16 bits count, and 0xFFFF there means the whole card. With 16 blocks, a limit of
  // 4 erases blocks 0 to 3, and a limit of 100 is cut to 16.
  uint32_t limit = (unitLimit & 0xFFFF) == 0xFFFF ? blocks : std::min(blocks, unitLimit & 0xFFFF);
  ProgressReport progress(onProgress, limit);
  for (uint32_t block = 0; block < limit; ++block) {
    // Checked again for each block, since the card can go while the erase runs, for example during
    // a callback.
    if (!bay.CardPresent(socket) || (card.eraseFailsAt && *card.eraseFailsAt == block)) {
      return StoppedAt(block);
    }
    // A bad block keeps what it held: its erase failed, and the erase goes on.
    bool bad =
        std::find(card.badBlocks.begin(), card.badBlocks.end(), block) != card.badBlocks.end();
    if (bad) {
      if (onBadBlock) onBadBlock(block, badBlockList);
    } else if (!EraseCardBlock(bay, socket, block)) {
      return StoppedAt(block);
    }
    // This block is finished by now, so a stop asked for by the callback names the next one:
    // stopping after block 3 returns 4. Bad blocks count as progress too.
    if (!progress.Advance(block + 1)) return StoppedAt(block + 1);
  }
  return kDone;
}

}  // namespace
}  // namespace cardbay

extern "C" uint32_t ZORPEraseFlashCard(uint32_t drive, ZorpBadBlockCallback onBadBlock,
                                       ZorpProgressCallback onProgress, uint32_t reserved,
                                       void* badBlockList, uint32_t unitLimit) {
  using namespace cardbay;
  (void)reserved;
  // The failure value 0 reads the same as an erase that stopped at block 0.
  return RunZorpCall("ZORPEraseFlashCard",
                     DriveArgument(drive) + ", unit_limit=" + Hex(unitLimit, 4), 0, [&](Bay& bay) {
                       return EraseCard(bay, drive, onBadBlock, onProgress, badBlockList,
                                        unitLimit);
                     });
}
