/*
 * Turns a card size into cylinders, heads and sectors per track, unless the card's configuration
 * already brings a geometry, which is then used unchecked.
 */
#include "cardgeometry.h"

namespace cardbay {

Geometry DeriveGeometry(uint32_t size) {
  uint32_t sectors = size / 512;
  // A card under 512 bytes has no whole sector and gets the default Geometry.
  if (sectors == 0) return Geometry{};
  // The first exact fit wins, so many heads and long tracks are preferred: 4 MiB is 8192 sectors
  // and gives 16 cylinders, 16 heads, 32 sectors.
  for (uint32_t heads = 16; heads >= 1; --heads) {
    for (uint32_t perTrack = 63; perTrack >= 1; --perTrack) {
      uint32_t track = heads * perTrack;
      if (sectors % track == 0 && sectors / track <= 0xFFFF) {
        return Geometry{static_cast<uint16_t>(sectors / track), static_cast<uint16_t>(heads),
                        static_cast<uint16_t>(perTrack)};
      }
    }
  }
  // Reached only above 65535 sectors, as 1 head and 1 sector fit any smaller count. 65537 sectors,
  // a prime, give 65 cylinders and cover 65520.
  uint32_t cylinders = sectors / (16 * 63);
  if (cylinders > 0xFFFF) cylinders = 0xFFFF;
  return Geometry{static_cast<uint16_t>(cylinders), 16, 63};
}

Geometry CardGeometry(const SocketConfig& card) {
  return card.geometry ? *card.geometry : DeriveGeometry(card.size);
}

}  // namespace cardbay
