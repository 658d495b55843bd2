#include "newchain.h"

#include <algorithm>

#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"
#include "ffs2/fileinfoentry.h"

namespace ffs2 {

namespace {

// Zeros for a gap, written a piece at a time.
const uint8_t* Zeros() {
  static const std::vector<uint8_t> zeros(LARGEST_EXTENT, 0);
  return zeros.data();
}

}  // namespace

Error WriteNewChain(Ffs2Volume& volume, const std::vector<ChainPiece>& pieces,
                    EntryPointer lastNext, const ChainLook& look, NewChain* chain) {
  *chain = NewChain();
  // Data first, each piece in as few extents as the blocks' room allows.
  for (const ChainPiece& piece : pieces) {
    if (piece.keptData != NO_ENTRY) {
      chain->extents.push_back({NO_ENTRY, piece.keptData, piece.keptLength, {}});
      continue;
    }
    uint32_t placed = 0;
    do {
      const auto want = static_cast<uint16_t>(std::min(piece.length - placed, LARGEST_EXTENT));
      EntryPointer data = NO_ENTRY;
      uint16_t granted = 0;
      if (const Error error = volume.Allocate(&data, want, false, &granted); error != Error::None)
        return error;
      const uint8_t* from = piece.bytes != nullptr ? piece.bytes + placed : Zeros();
      if (granted > 0) {
        if (const Error error = volume.WriteEntry(data, from, granted); error != Error::None)
          return error;
      }
      chain->extents.push_back({NO_ENTRY, data, granted, {}});
      placed += granted;
    } while (placed < piece.length);
  }
  // Then the entries, all allocated before the first is written, so that each knows the
  // next one's pointer.
  for (NewChain::Extent& extent : chain->extents) {
    uint16_t granted = 0;
    if (const Error error = volume.Allocate(&extent.pointer, FileInfoEntry::SIZE, true, &granted);
        error != Error::None)
      return error;
  }
  for (size_t i = 0; i < chain->extents.size(); ++i) {
    const bool lastOfRun = i + 1 == chain->extents.size();
    const EntryPointer next = lastOfRun ? lastNext : chain->extents[i + 1].pointer;
    FileInfoEntry entry;
    entry.status = STATUS_NEW_FILE_INFO;
    // An entry with a successor has its pointer written and leaves the date and time to
    // the entries after it.
    if (next != NO_ENTRY)
      entry.status = static_cast<uint16_t>(entry.status & ~(STATUS_PRIMARY_OPEN | STATUS_CURRENT));
    entry.extent = chain->extents[i].data;
    entry.next = next;
    entry.secondary = NO_ENTRY;
    entry.attributes = look.attributes;
    entry.time = look.time;
    entry.date = look.date;
    entry.reserved = 0;
    entry.extentLength = chain->extents[i].length;
    entry.reserved2 = 0;
    if (const Error error = volume.WriteFileInfoEntry(chain->extents[i].pointer, entry);
        error != Error::None)
      return error;
    chain->extents[i].info = entry;
  }
  if (!chain->extents.empty()) {
    chain->first = chain->extents.front().pointer;
    chain->last = chain->extents.back().pointer;
  }
  return Error::None;
}

}  // namespace ffs2
