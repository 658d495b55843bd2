#include "entryswitch.h"

#include <vector>

#include "ffs2/chainguard.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"
#include "recordbytes.h"

namespace ffs2 {

namespace {

// Directory entries and file information entries share their first 14 bytes: status and
// the pointers at offsets 2, 6 and 10.
constexpr uint32_t HEAD_BYTES = 14;
constexpr uint32_t SECONDARY_OFFSET = 10;

struct EntryHead {
  uint16_t status = 0;
  EntryPointer secondary = NO_ENTRY;
};

Error ReadHead(Ffs2Volume& volume, EntryPointer pointer, EntryHead* head) {
  uint8_t bytes[HEAD_BYTES];
  if (const Error error = volume.ReadEntry(pointer, bytes, HEAD_BYTES); error != Error::None)
    return error;
  head->status = LoadLe16(bytes);
  head->secondary = LoadLe32(bytes + SECONDARY_OFFSET);
  return Error::None;
}

Error WriteStatus(Ffs2Volume& volume, EntryPointer pointer, uint16_t status) {
  uint8_t bytes[2];
  StoreLe16(bytes, status);
  return volume.WriteEntry(pointer, bytes, sizeof bytes);
}

// Directory and file entries may stand in for each other; file information entries only
// for their own kind.
bool SameKind(uint16_t a, uint16_t b) {
  return (EntryType(a) == ENTRY_FILE_INFO) == (EntryType(b) == ENTRY_FILE_INFO) &&
         EntryType(a) != ENTRY_INVALID && EntryType(b) != ENTRY_INVALID;
}

}  // namespace

Error SwitchToReplacement(Ffs2Volume& volume, EntryPointer entry, EntryPointer replacement) {
  // The entries from `entry` along written secondary pointers: only the first is
  // reachable, so the bits of the others are cleared first.
  std::vector<EntryPointer> path;
  std::vector<uint16_t> statuses;
  ChainGuard guard;
  EntryPointer at = entry;
  EntryHead head;
  for (;;) {
    if (!guard.Visit(at)) return Error::BadStructure;
    if (const Error error = ReadHead(volume, at, &head); error != Error::None) return error;
    if (!path.empty() && !SameKind(statuses.front(), head.status)) return Error::BadStructure;
    path.push_back(at);
    statuses.push_back(head.status);
    if (head.secondary == NO_ENTRY) break;
    at = head.secondary;
  }
  if (IsReplaced(statuses.front()) || IsReplaced(statuses.back())) return Error::BadStructure;
  uint8_t bytes[4];
  StoreLe32(bytes, replacement);
  if (const Error error = volume.WriteEntry(at, bytes, sizeof bytes, SECONDARY_OFFSET);
      error != Error::None)
    return error;
  for (size_t i = path.size(); i-- > 0;) {
    if (IsReplaced(statuses[i])) continue;
    const auto status = static_cast<uint16_t>(statuses[i] & ~STATUS_SECONDARY_OPEN);
    if (const Error error = WriteStatus(volume, path[i], status); error != Error::None)
      return error;
  }
  return Error::None;
}

Error DeleteEntry(Ffs2Volume& volume, EntryPointer entry) {
  EntryHead head;
  if (const Error error = ReadHead(volume, entry, &head); error != Error::None) return error;
  if (IsReplaced(head.status) || EntryType(head.status) == ENTRY_INVALID)
    return Error::BadStructure;
  if (!IsActive(head.status)) return Error::None;
  return WriteStatus(volume, entry, static_cast<uint16_t>(head.status & ~STATUS_ACTIVE));
}

}  // namespace ffs2
