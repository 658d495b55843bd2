#include "ffs2/cardvolume.h"

#include "cardaccess/volumes.h"
#include "cardaccess/zorp.h"

CardVolume::~CardVolume() {
  if (drive_ != 0) ZORPCloseTARNEXVolume(drive_);
}

uint16_t CardVolume::ReadMedia(uint32_t offset, uint32_t length, void* buffer) {
  return static_cast<uint16_t>(ZORPReadCommonMemory(drive_, offset, length, buffer));
}

uint16_t CardVolume::WriteMedia(uint32_t offset, uint32_t length, const void* buffer) {
  return static_cast<uint16_t>(ZORPWriteCommonMemory(drive_, offset, length, buffer));
}

uint16_t CardVolume::Open(CardTarget target) {
  drive_ = OpenCardVolume(&target);
  uint32_t mediaSize = 0;
  uint32_t blockSize = 0;
  QueryFlashMediaParameters(drive_, target, &mediaSize, &blockSize);
  return Mount(target, mediaSize, blockSize);
}
