// The open files of a volume, found by handle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ffs2/openfile.h"

namespace ffs2 {

constexpr uint16_t NO_FILE_HANDLE = 0xFFFF;

class OpenFileTable {
 public:
  // Takes the record; false (the record is dropped) when there is no memory for it.
  bool Add(std::unique_ptr<OpenFile> record);
  OpenFile* Find(uint16_t handle) const;
  // False when no record has the handle.
  bool Remove(uint16_t handle);
  void Clear() { records_.clear(); }
  uint32_t Count() const { return static_cast<uint32_t>(records_.size()); }

  // One more than the largest handle in use, 1 for an empty table. A handle is never
  // given twice and never equals NO_FILE_HANDLE: past the top the lowest free one is taken;
  // 0 when every handle is in use.
  uint16_t NextHandle() const;

 private:
  bool InUse(uint16_t handle) const { return Find(handle) != nullptr; }

  std::vector<std::unique_ptr<OpenFile>> records_;
};

}  // namespace ffs2
