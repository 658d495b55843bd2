// A card's common memory as FFS2 media, reached through the driver-interface library on
// the drive of a volume a command holds. With pages kept, what was read of the card is
// kept meanwhile (MediaCache).
#pragma once

#include <cstdint>
#include <memory>

#include "ffs2/ffs2.h"

class CardMedia : public ffs2::Ffs2Media {
 public:
  explicit CardMedia(uint8_t drive) : drive_(drive) {}

  // Keeps the pages read from here on. Only while the volume is locked: then only this
  // process writes the card.
  void KeepPages(uint32_t mediaSize);

  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override;
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override;
  bool StoppedAnswering() const override { return stopped_; }
  bool PassOverKept(uint32_t offset, uint32_t length, uint32_t piece) override {
    return cache_ && cache_->PassOverKept(offset, length, piece);
  }

 private:
  // A card that no longer answers (pulled, failing) is read afresh from then on, so that
  // every later step meets the card as it is.
  void StopRemembering();

  uint8_t drive_;  // 1 = A:
  std::unique_ptr<ffs2::MediaCache> cache_;
  bool stopped_ = false;
};
