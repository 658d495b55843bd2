// The FFS2 volume the FFS2 commands use: the card in a socket or drive, held by a card
// session. The volume stays open and locked until the object goes, and what was read of
// it is kept meanwhile.
#pragma once

#include <cstdint>

#include "cardaccess/cardsession.h"
#include "commands/cardmedia.h"
#include "ffs2/ffs2.h"

class CardVolume {
 public:
  // Opens and locks the target's volume and reads the media parameters. Failures of the
  // card access end the run.
  explicit CardVolume(CardTarget target);
  CardVolume(const CardVolume&) = delete;
  CardVolume& operator=(const CardVolume&) = delete;

  // Mounts the card; 1 when it holds FFS2. The block structures are remembered from then
  // on: only this volume writes the locked card.
  uint16_t Mount();

  ffs2::Ffs2Volume& Volume() { return volume_; }
  uint8_t Drive() const { return session_.Drive(); }

 private:
  CardSession session_;
  CardMedia media_;
  ffs2::Ffs2Volume volume_;
  uint32_t mediaSize_ = 0;
  uint32_t blockSize_ = 0;
};
