#include "cardgeometry.h"
#include "ffs2probe.h"
#include "identifydata.h"

namespace cardbay {

IdentifyData CardIdentifyData(Bay& bay, uint16_t socket) {
  const SocketConfig& card = bay.Socket(socket);
  if (!card.identifyDataFile.empty()) return card.identifyData;
  switch (card.card) {
    case CardKind::Ata: return AtaIdentifyData(card.size, CardGeometry(card), socket);
    case CardKind::Sram: return SramIdentifyData(card.size);
    case CardKind::Flash: {
      ImageFile& image = bay.Runtime(socket).image;
      CardReader read = [&image](uint32_t offset, uint32_t length, uint8_t* data) {
        return image.ReadAt(offset, data, length);
      };
      bool ffs2 = HoldsFfs2BootRecord(read, card.size, card.eraseBlock);
      return FlashIdentifyData(card.size, card.eraseBlock, ffs2 ? PARTITION_FFS2 : PARTITION_NONE);
    }
    default: return IdentifyData{};
  }
}

}  // namespace cardbay
