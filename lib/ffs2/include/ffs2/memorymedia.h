// A card image held in memory, with the card's FLASH rules: a write can only clear bits.
// For tests and for checking images without a card.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ffs2/ffs2media.h"

namespace ffs2 {

class MemoryMedia : public Ffs2Media {
 public:
  explicit MemoryMedia(std::vector<uint8_t> image) : image_(std::move(image)) {}

  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override;
  // ANDs the data into the image. With write verify on, a write whose stored bytes then
  // differ from the data fails, as the card's driver does.
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override;

  const std::vector<uint8_t>& Image() const { return image_; }
  std::vector<uint8_t>& Image() { return image_; }

  void SetWriteVerify(bool on) { writeVerify_ = on; }
  // Transfers touching a byte of [from, to) fail and move nothing.
  void FailReadsIn(uint64_t from, uint64_t to) { readFault_ = {from, to}; }
  void FailWritesIn(uint64_t from, uint64_t to) { writeFault_ = {from, to}; }
  void FailReadsFrom(uint32_t offset) { FailReadsIn(offset, UINT64_MAX); }
  void FailWritesFrom(uint32_t offset) { FailWritesIn(offset, UINT64_MAX); }

  // Writes so far that would have needed a bit set (whether or not they failed).
  uint32_t BitSettingWrites() const { return bitSettingWrites_; }
  uint64_t Reads() const { return reads_; }
  uint64_t Writes() const { return writes_; }

 private:
  struct Fault {
    uint64_t from = UINT64_MAX;
    uint64_t to = UINT64_MAX;
  };
  bool Reachable(uint32_t offset, uint32_t length, const Fault& fault) const;

  std::vector<uint8_t> image_;
  bool writeVerify_ = false;
  Fault readFault_;
  Fault writeFault_;
  uint32_t bitSettingWrites_ = 0;
  uint64_t reads_ = 0;
  uint64_t writes_ = 0;
};

}  // namespace ffs2
