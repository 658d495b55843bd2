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
      // One pass over the card that does not come back: its pages are not kept.
      CardReader read = [&image](uint32_t offset, uint32_t length, uint8_t* data) {
        return image.ReadAtOnce(offset, data, length);
      };
      SpacedReads expect = [&image](uint32_t offset, uint32_t length, uint32_t stride,
                                    uint32_t count) {
        image.ExpectSpacedReads(offset, length, stride, count);
      };
      bool ffs2 = HoldsFfs2BootRecord(read, card.size, card.eraseBlock, expect);
      return FlashIdentifyData(card.size, card.eraseBlock, ffs2 ? PARTITION_FFS2 : PARTITION_NONE);
    }
    default: return IdentifyData{};
  }
}

}  // namespace cardbay
