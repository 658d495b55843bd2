/*
 * Reads single facts out of a status word; STATUS_SECONDARY_OPEN works inverted, an entry counting
 * as replaced once it is clear.
 */
#include "ffs2/entrystatus.h"

namespace ffs2 {

uint16_t EntryType(uint16_t status) {
  return static_cast<uint16_t>((status >> 2) & 0x03);
}

bool IsActive(uint16_t status) {
  return (status & STATUS_ACTIVE) != 0;
}

bool IsReplaced(uint16_t status) {
  return (status & STATUS_SECONDARY_OPEN) == 0;
}

bool HasCurrentDateTime(uint16_t status) {
  return (status & STATUS_CURRENT) != 0;
}

}  // namespace ffs2
