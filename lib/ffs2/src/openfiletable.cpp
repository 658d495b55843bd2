/*
 * Owns the records of the open files and hands out their handles. Lookups walk the list in the
 * order of opening, and a handle counts as used only while its record is in the table.
 */
#include "ffs2/openfiletable.h"

#include <algorithm>
#include <new>

namespace ffs2 {

namespace {

constexpr size_t GROWTH_STEP = 4;

}  // namespace

bool OpenFileTable::Add(std::unique_ptr<OpenFile> record) {
  try {
    // Growing first means a failed allocation leaves the table as it was; the record passed in is
    // then destroyed on return.
    if (records_.size() == records_.capacity()) records_.reserve(records_.size() + GROWTH_STEP);
    records_.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

OpenFile* OpenFileTable::Find(uint16_t handle) const {
  for (const auto& record : records_)
    if (record->handle == handle) return record.get();
  return nullptr;
}

bool OpenFileTable::Remove(uint16_t handle) {
  const auto found = std::find_if(records_.begin(), records_.end(), [handle](const auto& record) {
    return record->handle == handle;
  });
  if (found == records_.end()) return false;
  // Destroys the record, so a pointer from Find dangles afterwards.
  records_.erase(found);
  return true;
}

uint16_t OpenFileTable::NextHandle() const {
  uint16_t largest = 0;
  for (const auto& record : records_) largest = std::max(largest, record->handle);
  const uint16_t next = static_cast<uint16_t>(largest + 1);
  // With 0xFFFF as the largest, the sum wraps to 0 and the search for a gap takes over.
  if (next != 0 && next != NO_FILE_HANDLE) return next;
  for (uint32_t handle = 1; handle < NO_FILE_HANDLE; ++handle)
    if (!InUse(static_cast<uint16_t>(handle))) return static_cast<uint16_t>(handle);
  return 0;
}

}  // namespace ffs2
