#include "ffs2/listingwalk.h"

#include "ffs2/entrystatus.h"

namespace ffs2 {

ListingCounts WalkListing(Ffs2Volume& volume, EntryPointer directory, ListingReceiver& receiver) {
  ListingCounts counts;
  DirectoryCursor cursor;
  DirectoryEntry entry;
  for (uint16_t found = volume.FirstEntry(directory, &cursor, &entry); found != 0;
       found = volume.NextEntry(&cursor, &entry)) {
    switch (EntryType(entry.status)) {
      case ENTRY_DIRECTORY:
        receiver.Directory(entry);
        ++counts.directories;
        break;
      case ENTRY_FILE: {
        uint16_t date = 0;
        uint16_t time = 0;
        uint8_t attributes = 0;
        if (volume.GetDateTimeAttributes(cursor.pointer, &date, &time, &attributes) == 0) {
          receiver.FileWithoutDetails(entry);
        } else {
          receiver.File(entry, date, time, attributes);
        }
        ++counts.files;
        break;
      }
      default: receiver.OtherEntry(entry); break;
    }
  }
  return counts;
}

}  // namespace ffs2
