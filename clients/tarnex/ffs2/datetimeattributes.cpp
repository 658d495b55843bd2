// Date, time and attributes of a file: every entry that gets a successor gives up its
// "current" bit, so the newest entry of the chain that still has it holds them.
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"

uint16_t Ffs2Volume::GetDateTimeAttributes(EntryPointer fileEntry, uint16_t* date, uint16_t* time,
                                           uint8_t* attributes) {
  status = StatusOk;
  ChainGuard guard;
  EntryPointer pointer = fileEntry;
  while (pointer != NO_ENTRY) {
    if (!guard.Visit(pointer)) {
      status = StatusBadStructure;
      return 0;
    }
    // A file entry and a file information entry agree in their first 19 bytes: status,
    // the pointers at offsets 2, 6 and 10, attributes, time and date.
    FileInfoEntry read;
    if (!ReadFileInfoEntry(pointer, &read)) return 0;
    if (EntryType(read.status) == ENTRY_INVALID) {
      status = StatusBadStructure;
      return 0;
    }
    if (IsReplaced(read.status)) {
      pointer = read.secondary;
    } else if (IsActive(read.status) && HasCurrentDateTime(read.status)) {
      *date = read.date;
      *time = read.time;
      *attributes = read.attributes;
      return 1;
    } else {
      pointer = read.next;
    }
  }
  status = StatusEndOfChain;
  return 0;
}
