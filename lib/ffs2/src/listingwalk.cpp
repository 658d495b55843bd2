/*
 * Walks a directory's chain with a cursor and hands each entry to the receiver by its type,
 * counting files and directories as it goes.
 */
#include "ffs2/listingwalk.h"

#include "ffs2/entrystatus.h"

namespace ffs2 {

Error WalkListing(Ffs2Volume& volume, EntryPointer directory, ListingReceiver& receiver,
                  ListingCounts* counts) {
  *counts = ListingCounts();
  DirectoryCursor cursor;
  DirectoryEntry entry;
  Error error = volume.FirstEntry(directory, &cursor, &entry);
  for (; error == Error::None && cursor.AtEntry(); error = volume.NextEntry(&cursor, &entry)) {
    switch (EntryType(entry.status)) {
      case ENTRY_DIRECTORY:
        receiver.Directory(entry);
        ++counts->directories;
        break;
      case ENTRY_FILE: {
        uint16_t date = 0;
        uint16_t time = 0;
        uint8_t attributes = 0;
        // A file whose details cannot be read is still reported and counted, and the walk goes on.
        if (volume.GetDateTimeAttributes(cursor.pointer, &date, &time, &attributes) !=
            Error::None) {
          receiver.FileWithoutDetails(entry);
        } else {
          receiver.File(entry, date, time, attributes);
        }
        ++counts->files;
        break;
      }
      default: receiver.OtherEntry(entry); break;
    }
  }
  // After an error the receiver has already had the entries before it, and *counts covers just
  // those.
  return error;
}

}  // namespace ffs2
