/*
 * Carries the volume's media access to the card: reads go through the cache once it exists, writes
 * go to the card first and are then shown to the cache. A failed transfer in either direction
 * drops the cache and the remembered structures together.
 */
#include "ffs2/cardvolume.h"

#include "cardaccess/volumes.h"
#include "cardaccess/zorp.h"

CardVolume::~CardVolume() {
  if (drive_ != 0) ZORPCloseTARNEXVolume(drive_);
}

uint16_t CardVolume::ReadMedia(uint32_t offset, uint32_t length, void* buffer) {
  const uint16_t result =
      cache_ ? cache_->Read(offset, length, buffer)
             : static_cast<uint16_t>(ZORPReadCommonMemory(drive_, offset, length, buffer));
  if (result == 0) StopRemembering();
  return result;
}

uint16_t CardVolume::WriteMedia(uint32_t offset, uint32_t length, const void* buffer) {
  const uint16_t result =
      static_cast<uint16_t>(ZORPWriteCommonMemory(drive_, offset, length, buffer));
  // The cache hears of failed writes too, through the last argument.
  if (cache_) cache_->Written(offset, length, buffer, result != 0);
  if (result == 0) StopRemembering();
  return result;
}

void CardVolume::StopRemembering() {
  cache_.reset();
  ForgetStructures();
}

uint16_t CardVolume::Open(CardTarget target) {
  drive_ = OpenCardVolume(&target);
  uint32_t mediaSize = 0;
  uint32_t blockSize = 0;
  QueryFlashMediaParameters(drive_, target, &mediaSize, &blockSize);
  // A local copy lets the cache's reader hold the drive number instead of a pointer to this
  // object.
  const uint8_t drive = drive_;
  cache_ = std::make_unique<MediaCache>(
      mediaSize, [drive](uint32_t offset, uint32_t length, void* buffer) {
        return static_cast<uint16_t>(ZORPReadCommonMemory(drive, offset, length, buffer));
      });
  // The volume is locked until this object goes: only its own writes change the card.
  RememberStructures();
  // Mounting comes last because it needs the media sizes, and its reads can already use the cache.
  return Mount(target, mediaSize, blockSize);
}
