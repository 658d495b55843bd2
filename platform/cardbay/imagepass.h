// One pass over a card image in order that reads a few bytes here and there, such as the
// look for a boot record at the end of every erase block.
//
// Reads far apart in a file that is not in memory each wait for the disk, one after
// another, and the pages they leave in memory stop the system's read-ahead of a transfer
// that reads the card after them. So when the image's first page is not in memory, the
// pass reads every byte of the image up to each read, in order and in long reads, as a
// sequential reader does; the system then reads ahead of it. With the image in memory,
// each read reads only its own bytes. No page read is kept by the image.
//
// Whether to read in order is the caller's to say: `!image.InMemory(0)`.
#pragma once

#include <cstdint>

#include "alignedbytes.h"
#include "imagefile.h"

namespace cardbay {

class ImagePass {
 public:
  // How much the pass reads at once when it reads in order.
  static constexpr uint32_t kStretch = 256 * 1024;

  // `inOrder`: read every byte up to each read, in order.
  ImagePass(ImageFile& image, bool inOrder) : image_(image), inOrder_(inOrder) {}

  // As ImageFile::ReadAtOnce; reads at increasing offsets make the pass.
  bool Read(uint32_t offset, uint8_t* data, uint32_t length);

  // Bytes read in order so far (for tests).
  uint64_t ReadInOrder() const { return readTo_; }

 private:
  ImageFile& image_;
  bool inOrder_;
  uint64_t readTo_ = 0;  // bytes [0, readTo_) have been read in order
  AlignedBytes stretch_;
};

}  // namespace cardbay
