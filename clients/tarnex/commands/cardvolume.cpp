#include "commands/cardvolume.h"

#include "cardaccess/volumes.h"

CardVolume::CardVolume(CardTarget target)
    : session_(target), media_(session_.Drive()), volume_(media_) {
  QueryFlashMediaParameters(session_.Drive(), &mediaSize_, &blockSize_);
  // The volume is locked: only this process writes the card, so what was read stays true.
  volume_.KeepPages();
}

uint16_t CardVolume::Mount() {
  volume_.RememberStructures();
  return volume_.Mount(mediaSize_, blockSize_) == ffs2::Error::None ? 1 : 0;
}
