// Tells when a walk along a chain of entries comes back to an entry it has passed, so that
// a chain with a loop ends like a broken one instead of running forever.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "ffs2/entrypointer.h"

namespace ffs2 {

// Each step's pointer is fed in; the walk ends at the first pointer it has passed before,
// so no entry of a looping chain is handed out twice.
class ChainGuard {
 public:
  // False when the pointer was seen before on this walk (or there is no memory left to
  // remember it: the walk then ends as well).
  bool Visit(EntryPointer pointer);
  bool Passed(EntryPointer pointer) const { return seen_.count(pointer) != 0; }
  // The walk is taken back to before the pointer, to pass it again.
  void Forget(EntryPointer pointer) { seen_.erase(pointer); }

 private:
  std::unordered_set<EntryPointer> seen_;
};

}  // namespace ffs2
