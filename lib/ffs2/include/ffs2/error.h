// What went wrong in an operation of the FFS2 library: every operation returns one.
#pragma once

namespace ffs2 {

// One error enum returned by every façade operation.
enum class Error {
  None,
  NotFfs2,       // no boot record: not an FFS2 card
  NotFound,      // a path component or the entry is missing
  Exists,        // create/mkdir over an existing name
  NotDirectory,  // a component or the target is a file
  IsDirectory,   // a file operation on a directory
  NotEmpty,      // rmdir of a directory with entries in force
  BadName,       // not a valid 8.3 name (also "." and ".." as new names)
  NoSpace,       // no room; nothing in force was changed
  BadStructure,  // a structure that cannot be followed (loop, bad type, outside the card)
  ReadFailed,    // the media did not answer a read
  WriteFailed,   // the media did not take a write
  NoMemory,
};

}  // namespace ffs2
