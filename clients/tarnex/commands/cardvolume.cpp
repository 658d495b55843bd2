#include "commands/cardvolume.h"

#include "cardaccess/volumes.h"

CardVolume::CardVolume(CardTarget target)
    : session_(target), media_(session_.Drive()), volume_(media_) {
  QueryFlashMediaParameters(session_.Drive(), &mediaSize_, &blockSize_);
  media_.KeepPages(mediaSize_);
}

uint16_t CardVolume::Mount() {
  volume_.RememberStructures();
  return volume_.Mount(mediaSize_, blockSize_);
}
