// The erase blocks a FLASH erase found bad, in the order the library reported them.
#pragma once

#include <cstdint>
#include <vector>

class BadBlockList {
 public:
  // False when there was no memory for the entry; the list is then unchanged.
  bool Append(uint32_t blockNumber);
  uint32_t Count() const { return static_cast<uint32_t>(blocks_.size()); }
  uint32_t At(uint32_t index) const { return blocks_[index]; }

 private:
  std::vector<uint32_t> blocks_;
};

// Bad-block callback of the FLASH erase: appends the block to `list` (a BadBlockList,
// or null) and always lets the erase go on.
uint32_t OnBadEraseBlock(uint32_t blockNumber, void* list);
