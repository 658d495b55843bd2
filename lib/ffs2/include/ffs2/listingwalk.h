// The walk of a directory listing: every entry in force of a directory of the volume,
// in chain order, handed to the caller with what its line shows.
#pragma once

#include <cstdint>

#include "ffs2/directoryentry.h"
#include "ffs2/ffs2volume.h"

namespace ffs2 {

class ListingReceiver {
 public:
  virtual ~ListingReceiver() = default;

  virtual void Directory(const DirectoryEntry& entry) = 0;
  // A file with the date, time and attributes of its chain (a volume label among them).
  virtual void File(const DirectoryEntry& entry, uint16_t date, uint16_t time,
                    uint8_t attributes) = 0;
  // A file whose date, time and attributes could not be found.
  virtual void FileWithoutDetails(const DirectoryEntry& entry) = 0;
  // An entry that is neither a directory nor a file.
  virtual void OtherEntry(const DirectoryEntry& entry) = 0;
};

struct ListingCounts {
  uint16_t directories = 0;
  uint16_t files = 0;  // every file entry, with or without its details
};

// The counts of what was handed on; the error that ended the walk early, if one did.
Error WalkListing(Ffs2Volume& volume, EntryPointer directory, ListingReceiver& receiver,
                  ListingCounts* counts);

}  // namespace ffs2
