// Pages on POSIX: an anonymous private mapping, readable and writable.
#include <sys/mman.h>

#include "host/pages.h"

namespace host {

void* AllocatePages(uint32_t size) {
  if (size == 0) return nullptr;
  void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void FreePages(void* pages, uint32_t size) {
  if (pages != nullptr) ::munmap(pages, size);
}

}  // namespace host
