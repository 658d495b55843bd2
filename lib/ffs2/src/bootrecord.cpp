/*
 * Converts the boot record between its 26 fixed bytes and the struct, and checks whether it is one
 * this library accepts. Label bytes are not handled here, only their count.
 */
#include "bootrecord.h"

#include "recordbytes.h"

namespace ffs2 {

void BootRecord::Encode(uint8_t* bytes) const {
  StoreLe16(bytes + 0, signature);
  StoreLe32(bytes + 2, reserved1);
  StoreLe16(bytes + 6, versionA);
  StoreLe16(bytes + 8, versionB);
  StoreLe16(bytes + 10, blockCount);
  StoreLe16(bytes + 12, spareBlockCount);
  StoreLe32(bytes + 14, blockSize);
  StoreLe32(bytes + 18, rootDirectory);
  StoreLe16(bytes + 22, reserved2);
  StoreLe16(bytes + 24, labelLength);
}

// Nothing is validated while decoding: the caller must supply SIZE readable bytes and ask
// IsAccepted before relying on the fields.
BootRecord BootRecord::Decode(const uint8_t* bytes) {
  BootRecord record;
  record.signature = LoadLe16(bytes + 0);
  record.reserved1 = LoadLe32(bytes + 2);
  record.versionA = LoadLe16(bytes + 6);
  record.versionB = LoadLe16(bytes + 8);
  record.blockCount = LoadLe16(bytes + 10);
  record.spareBlockCount = LoadLe16(bytes + 12);
  record.blockSize = LoadLe32(bytes + 14);
  record.rootDirectory = LoadLe32(bytes + 18);
  record.reserved2 = LoadLe16(bytes + 22);
  record.labelLength = LoadLe16(bytes + 24);
  return record;
}

// Block count and block size play no part, so an accepted record may still disagree with the
// media.
bool BootRecord::IsAccepted() const {
  return signature == BOOT_SIGNATURE && versionA == BOOT_VERSION && versionB == BOOT_VERSION;
}

}  // namespace ffs2
