/*
 * Converts directory entries between their packed card bytes and the struct. Walks then follow
 * sibling to the next entry, secondary to a replacement and primary to a directory's first entry.
 */
#include "ffs2/directoryentry.h"

#include "recordbytes.h"

namespace ffs2 {

void DirectoryEntry::Encode(uint8_t* bytes) const {
  StoreLe16(bytes + 0, status);
  StoreLe32(bytes + 2, sibling);
  StoreLe32(bytes + 6, primary);
  StoreLe32(bytes + 10, secondary);
  // This single byte puts time, date and reserved at odd offsets, so the struct cannot simply be
  // copied over the bytes.
  bytes[14] = attributes;
  StoreLe16(bytes + 15, time);
  StoreLe16(bytes + 17, date);
  StoreLe16(bytes + 19, reserved);
  bytes[21] = nameLength;
  // Both name fields are copied at full width, whatever nameLength says, so their padding survives
  // a round trip.
  for (uint32_t i = 0; i < NAME_BYTES; ++i) bytes[22 + i] = name[i];
  for (uint32_t i = 0; i < EXTENSION_BYTES; ++i) bytes[30 + i] = extension[i];
}

// Any status is decoded as it stands; judging the type is left to the caller.
DirectoryEntry DirectoryEntry::Decode(const uint8_t* bytes) {
  DirectoryEntry entry;
  entry.status = LoadLe16(bytes + 0);
  entry.sibling = LoadLe32(bytes + 2);
  entry.primary = LoadLe32(bytes + 6);
  entry.secondary = LoadLe32(bytes + 10);
  entry.attributes = bytes[14];
  entry.time = LoadLe16(bytes + 15);
  entry.date = LoadLe16(bytes + 17);
  entry.reserved = LoadLe16(bytes + 19);
  entry.nameLength = bytes[21];
  for (uint32_t i = 0; i < NAME_BYTES; ++i) entry.name[i] = bytes[22 + i];
  for (uint32_t i = 0; i < EXTENSION_BYTES; ++i) entry.extension[i] = bytes[30 + i];
  return entry;
}

}  // namespace ffs2
