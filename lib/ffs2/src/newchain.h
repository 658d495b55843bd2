// A new run of file information entries and their data, written where nothing reaches it
// yet: the caller links its first entry (an append) or switches an entry to it (a change
// inside the data). Until then a cut leaves only unused space behind.
#pragma once

#include <cstdint>
#include <vector>

#include "ffs2/entrypointer.h"
#include "ffs2/error.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

class Ffs2Volume;

// One piece of the new run: data already on the card (an extent kept, or its first
// bytes), or bytes to place.
struct ChainPiece {
  EntryPointer keptData = NO_ENTRY;  // with keptLength, when the data is on the card
  uint16_t keptLength = 0;
  const uint8_t* bytes = nullptr;  // else `length` bytes (null: zeros)
  uint32_t length = 0;
};

struct ChainLook {
  uint8_t attributes = 0;
  uint16_t date = 0;
  uint16_t time = 0;
};

struct NewChain {
  EntryPointer first = NO_ENTRY;
  EntryPointer last = NO_ENTRY;
  struct Extent {
    EntryPointer pointer;
    EntryPointer data;
    uint16_t length;
    FileInfoEntry info;  // as written
  };
  std::vector<Extent> extents;  // in chain order
};

// The largest extent one entry describes.
constexpr uint32_t LARGEST_EXTENT = 0xFFFF;

// Places the pieces' bytes (each extent as large as a block's room and LARGEST_EXTENT
// allow), writes one file information entry per extent carrying `look`, the last one
// followed by `lastNext`. The last entry holds the date and time when it ends the chain.
Error WriteNewChain(Ffs2Volume& volume, const std::vector<ChainPiece>& pieces,
                    EntryPointer lastNext, const ChainLook& look, NewChain* chain);

}  // namespace ffs2
