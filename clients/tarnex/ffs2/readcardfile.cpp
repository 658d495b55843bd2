// Reading a card file: its extents in chain order, an extent in pieces when the caller's
// buffer ends inside it.
#include <algorithm>

#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::ReadCardFile(uint16_t handle, void* buffer, uint16_t length) {
  status = StatusOk;
  OpenFile* file = openFiles_.Find(handle);
  if (file == nullptr) {
    status = StatusBadHandle;
    return 0;
  }
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  uint16_t count = 0;
  while (length > 0) {
    if (file->currentInfoPointer == NO_ENTRY || status != StatusOk) break;
    const uint32_t extentLength = file->currentInfo.extentLength;
    const uint32_t inExtent = file->position - file->extentStart;
    const uint32_t available = extentLength > inExtent ? extentLength - inExtent : 0;
    const uint16_t chunk = static_cast<uint16_t>(std::min<uint32_t>(available, length));
    if (chunk > 0 && !ReadEntry(file->currentInfo.extent, bytes + count, chunk, inExtent)) {
      // A failed read must not look like data still to come, or a caller that reads to
      // the end of the chain would wait for it forever.
      if (status == StatusOk) status = StatusReadFailed;
      break;
    }
    length = static_cast<uint16_t>(length - chunk);
    count = static_cast<uint16_t>(count + chunk);
    file->position += chunk;
    if (length == 0) break;
    file->extentStart += extentLength;
    file->currentInfoPointer =
        NextExtent(file->currentInfo.next, &file->extentWalk, &file->currentInfo);
    // The step ends with a status of its own except when a read failed.
    if (file->currentInfoPointer == NO_ENTRY && status == StatusOk) status = StatusReadFailed;
  }
  if (file->currentInfoPointer == NO_ENTRY && status == StatusOk) status = StatusEndOfChain;
  return count;
}
