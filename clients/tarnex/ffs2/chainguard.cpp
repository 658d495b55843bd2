/*
 * Answers false for a repeated pointer or exhausted memory, so chain walks end.
 */
#include "ffs2/chainguard.h"

#include <new>

bool ChainGuard::Visit(EntryPointer pointer) {
  try {
    return seen_.insert(pointer).second;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
