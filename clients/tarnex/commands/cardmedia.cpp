#include "commands/cardmedia.h"

#include "cardlibs/zorp.h"

void CardMedia::KeepPages(uint32_t mediaSize) {
  const uint8_t drive = drive_;
  cache_ = std::make_unique<ffs2::MediaCache>(
      mediaSize, [drive](uint32_t offset, uint32_t length, void* buffer) {
        return static_cast<uint16_t>(ZORPReadCommonMemory(drive, offset, length, buffer));
      });
}

uint16_t CardMedia::Read(uint32_t offset, uint32_t length, void* buffer) {
  const uint16_t result =
      cache_ ? cache_->Read(offset, length, buffer)
             : static_cast<uint16_t>(ZORPReadCommonMemory(drive_, offset, length, buffer));
  if (result == 0) StopRemembering();
  return result;
}

uint16_t CardMedia::Write(uint32_t offset, uint32_t length, const void* buffer) {
  const uint16_t result =
      static_cast<uint16_t>(ZORPWriteCommonMemory(drive_, offset, length, buffer));
  if (cache_) cache_->Written(offset, length, buffer, result != 0);
  if (result == 0) StopRemembering();
  return result;
}

void CardMedia::StopRemembering() {
  cache_.reset();
  stopped_ = true;
}
