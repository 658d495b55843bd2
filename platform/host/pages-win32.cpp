// Pages on Windows: reserved and committed in one step, readable and writable.
#include <windows.h>

#include "host/pages.h"

namespace host {

void* AllocatePages(uint32_t size) {
  if (size == 0) return nullptr;
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreePages(void* pages, uint32_t) {
  // A release frees the whole reservation and takes no size.
  if (pages != nullptr) ::VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace host
