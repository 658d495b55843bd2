// What the last operation of a volume met. FFS2 routines leave it in the volume instead
// of printing; the commands decide what to report.
#pragma once

#include <cstdint>

namespace ffs2 {

enum Ffs2Status : uint32_t {
  StatusOk = 0,
  StatusNoMemory = 1,      // memory ran out, or the current path is full
  StatusNotFound = 2,      // a path or file was not found
  StatusBadStructure = 3,  // an invalid entry, an entry of the wrong type, or a structure
                           // that leads outside the card or back into itself
  StatusReadFailed = 4,    // file data could not be read from the card
  StatusBadHandle = 5,     // the handle is not open
  StatusEndOfChain = 6,    // the end of a file's data
  StatusNoSpace = 9,       // no block had room
};

}  // namespace ffs2
