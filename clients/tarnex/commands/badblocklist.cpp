#include "commands/badblocklist.h"

#include <new>

bool BadBlockList::Append(uint32_t blockNumber) {
  // Called from inside the library: nothing may be thrown through its frames.
  try {
    blocks_.push_back(blockNumber);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint32_t OnBadEraseBlock(uint32_t blockNumber, void* list) {
  if (list != nullptr) static_cast<BadBlockList*>(list)->Append(blockNumber);
  return 1;
}
