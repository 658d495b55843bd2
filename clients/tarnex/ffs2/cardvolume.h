// The volume the FFS2 commands use: the card in a socket or drive, reached through the
// driver-interface library. The volume stays open and locked until the object goes, and
// what was read of it is kept meanwhile (MediaCache).
#pragma once

#include <cstdint>
#include <memory>

#include "ffs2/ffs2volume.h"
#include "ffs2/mediacache.h"
#include "frontend/settings.h"

class CardVolume : public Ffs2Volume {
 public:
  CardVolume() = default;
  ~CardVolume() override;

  uint16_t ReadMedia(uint32_t offset, uint32_t length, void* buffer) override;
  uint16_t WriteMedia(uint32_t offset, uint32_t length, const void* buffer) override;
  // Opens and locks the target's volume, reads the media parameters and mounts; 1 when
  // the card holds FFS2. Failures of the card access end the run.
  virtual uint16_t Open(CardTarget target);

  uint8_t Drive() const { return drive_; }

 private:
  // A card that no longer answers (pulled, failing) is read afresh from then on, so that
  // every later step meets the card as it is.
  void StopRemembering();

  uint8_t drive_ = 0;  // 1 = A:; 0 until opened
  std::unique_ptr<MediaCache> cache_;  // from the open on
};
