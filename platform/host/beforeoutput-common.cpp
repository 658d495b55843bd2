#include "host/beforeoutput.h"

#include <atomic>

namespace host {
namespace {

// A signal handler may read it while it is set: one pointer, stored whole.
std::atomic<void (*)()> beforeOutput{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "readable from a signal handler");

}  // namespace

void SetBeforeOutput(void (*work)()) {
  beforeOutput.store(work, std::memory_order_relaxed);
}

void BeforeOutput() {
  void (*work)() = beforeOutput.load(std::memory_order_relaxed);
  if (work != nullptr) work();
}

}  // namespace host
