/*
 * Picks the identify data a socket reports: the configured data when a file was named for it,
 * otherwise data built from the kind of card. For FLASH the card's present contents matter too,
 * because the image is searched for a boot record.
 */
#include "cardgeometry.h"
#include "ffs2probe.h"
#include "identifydata.h"
#include "imagepass.h"

namespace cardbay {

IdentifyData CardIdentifyData(Bay& bay, uint16_t socket) {
  const SocketConfig& card = bay.Socket(socket);
  if (!card.identifyDataFile.empty()) return card.identifyData;
  switch (card.card) {
    case CardKind::Ata: return AtaIdentifyData(card.size, CardGeometry(card), socket);
    case CardKind::Sram: return SramIdentifyData(card.size);
    case CardKind::Flash: {
      ImageFile& image = bay.Runtime(socket).image;
      ImagePass pass(image, !image.InMemory(0));
      // Swaps the last two arguments to suit ImagePass. It holds pass by reference, so the reader
      // must not outlive this case.
      CardReader read = [&pass](uint32_t offset, uint32_t length, uint8_t* data) {
        return pass.Read(offset, data, length);
      };
      bool ffs2 = HoldsFfs2BootRecord(read, card.size, card.eraseBlock);
      return FlashIdentifyData(card.size, card.eraseBlock, ffs2 ? PARTITION_FFS2 : PARTITION_NONE);
    }
    default: return IdentifyData{};
  }
}

}  // namespace cardbay
