// Where a structure's bytes were found: everything reading it again depends on besides
// the block trailers.
#pragma once

#include <cstdint>

namespace ffs2 {

struct EntryPlace {
  uint32_t entry = 0;       // card address of the structure
  uint32_t allocation = 0;  // card address of its allocation entry
  uint32_t offset = 0;      // the allocation entry's offset field
};

}  // namespace ffs2
