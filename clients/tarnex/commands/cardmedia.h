// A card's common memory as FFS2 media, reached through the driver-interface library on
// the drive of a volume a command holds. Every read and write goes to the card; the
// library keeps the pages it read.
#pragma once

#include <cstdint>

#include "ffs2/ffs2.h"

class CardMedia : public ffs2::Ffs2Media {
 public:
  explicit CardMedia(uint8_t drive) : drive_(drive) {}

  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override;
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override;
  // From its first failed transfer on, a card counts as no longer answering (pulled,
  // failing), so that every later step meets the card as it is.
  bool StoppedAnswering() const override { return stopped_; }

 private:
  uint8_t drive_;  // 1 = A:
  bool stopped_ = false;
};
