/*
 * Remembers visited pointers; a repeat, or memory running out, returns false.
 */
#include "ffs2/chainguard.h"

#include <new>

namespace ffs2 {

bool ChainGuard::Visit(EntryPointer pointer) {
  try {
    return seen_.insert(pointer).second;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace ffs2
