// What a directory chain's given-up entries held, in a fixed amount of memory: their names
// in force, their pointers and the card bytes they were read from. It answers "certainly
// not" or "maybe", never a wrong "not".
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
  void AddPointer(EntryPointer pointer);
  // The card bytes [offset, offset + length).
  void AddBytes(uint32_t offset, uint32_t length);

  bool MayHoldName(std::string_view key) const;
  bool MayHoldPointer(EntryPointer pointer) const;
  bool MayHoldBytes(uint32_t offset, uint32_t length) const;

 private:
  // About 10 bits for each entry the index keeps at most, four probes each: one wrong
  // "maybe" in thousands while a chain has given up fewer entries than the index keeps.
  // A chain has a sketch only while it holds more than a short chain's entries, so there
  // are never more than a few (directoryindex.h).
  static constexpr uint32_t BITS = 1u << 20;
  static constexpr uint32_t PROBES = 4;
  // Card bytes are sketched in granules: an entry spans one or two.
  static constexpr uint32_t GRANULE = 64;

  void Add(uint64_t key);
  bool MayHold(uint64_t key) const;

  std::vector<uint64_t> bits_;
};

}  // namespace ffs2
