/*
 * Converts a file information entry between its fields and its 25 stored bytes, little-endian and
 * without padding. Encode() and Decode() must keep the same offsets.
 */
#include "ffs2/fileinfoentry.h"

#include "recordbytes.h"

namespace ffs2 {

void FileInfoEntry::Encode(uint8_t* bytes) const {
  StoreLe16(bytes + 0, status);
  StoreLe32(bytes + 2, extent);
  StoreLe32(bytes + 6, next);
  StoreLe32(bytes + 10, secondary);
  bytes[14] = attributes;
  // The single attribute byte at 14 puts the later 16-bit fields on odd offsets, so they are
  // stored one by one instead of copying the struct.
  StoreLe16(bytes + 15, time);
  StoreLe16(bytes + 17, date);
  StoreLe16(bytes + 19, reserved);
  StoreLe16(bytes + 21, extentLength);
  StoreLe16(bytes + 23, reserved2);
}

FileInfoEntry FileInfoEntry::Decode(const uint8_t* bytes) {
  FileInfoEntry entry;
  entry.status = LoadLe16(bytes + 0);
  entry.extent = LoadLe32(bytes + 2);
  entry.next = LoadLe32(bytes + 6);
  entry.secondary = LoadLe32(bytes + 10);
  entry.attributes = bytes[14];
  entry.time = LoadLe16(bytes + 15);
  entry.date = LoadLe16(bytes + 17);
  entry.reserved = LoadLe16(bytes + 19);
  entry.extentLength = LoadLe16(bytes + 21);
  entry.reserved2 = LoadLe16(bytes + 23);
  return entry;
}

}  // namespace ffs2
