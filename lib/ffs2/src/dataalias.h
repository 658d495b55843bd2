// A second allocation entry over data already on the card: the last bytes of an extent
// named again without copying them. Readers take a structure's bytes from its allocation
// entry's offset, whatever else points there; the block's room is unchanged (the new entry
// ends inside the data already counted), but for the entry itself.
#pragma once

#include <cstdint>

#include "ffs2/entrypointer.h"

namespace ffs2 {

class Ffs2Volume;

// An entry for the `length` bytes that start `skip` bytes into the data at `data`, in the
// block that holds them. False when that block has no room for another entry, or a step
// failed: the caller then copies the bytes.
bool AliasData(Ffs2Volume& volume, EntryPointer data, uint32_t skip, uint16_t length,
               EntryPointer* alias);

}  // namespace ffs2
