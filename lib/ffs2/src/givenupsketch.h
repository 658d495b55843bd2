// What a directory chain's given-up entries held, in a fixed amount of memory: their names
// in force and the card addresses their structures start at. It answers "certainly not"
// or "maybe", never a wrong "not".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ffs2/entrypointer.h"

namespace ffs2 {

class GivenUpSketch {
 public:
  GivenUpSketch();

  void AddName(std::string_view key);
  // A structure (an entry or its allocation entry) that starts at the card address.
  void AddStart(uint32_t address);

  bool MayHoldName(std::string_view key) const;
  bool MayHoldStart(uint32_t address) const;

 private:
  // About 40 bits for each entry the index keeps at most, four probes each: one wrong
  // "maybe" in 100,000 while a chain has given up fewer entries than the index keeps.
  static constexpr uint32_t BITS = 1u << 22;
  static constexpr uint32_t PROBES = 4;
  void Add(uint64_t key);
  bool MayHold(uint64_t key) const;

  std::vector<uint64_t> bits_;
};

}  // namespace ffs2
