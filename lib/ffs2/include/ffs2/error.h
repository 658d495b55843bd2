// What a façade operation of the FFS2 library met: one value for every operation, so that
// a caller turns it into its own message or errno in one place.
#pragma once

namespace ffs2 {

enum class Error {
  None,
  NotFfs2,       // no boot record: not an FFS2 card
  NotFound,      // a path component or the entry is missing
  Exists,        // create/mkdir over an existing name
  NotDirectory,  // a component or the target is a file
  IsDirectory,   // a file operation on a directory
  NotEmpty,      // rmdir of a directory with entries in force
  BadName,       // not a valid 8.3 name (also "." and ".." as new names), or a directory
                 // moved into itself
  NoSpace,       // no room; nothing in force was changed
  BadStructure,  // a structure that cannot be followed (loop, bad type, outside the card)
  ReadFailed,    // the media did not answer a read
  WriteFailed,   // the media did not take a write
  NoMemory,
  NotPermitted,  // the root cannot be removed, renamed or changed
  NotMounted,    // no card is mounted on the volume
  TooLarge,      // a file would pass the largest size the volume handles
};

// A short English text for the error, for one-line messages.
const char* ErrorText(Error error);

}  // namespace ffs2
