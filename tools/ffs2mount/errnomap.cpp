#include "errnomap.h"

#include <cerrno>

int ErrnoOf(ffs2::Error error) {
  switch (error) {
    case ffs2::Error::None: return 0;
    case ffs2::Error::NotFound: return ENOENT;
    case ffs2::Error::Exists: return EEXIST;
    case ffs2::Error::NotDirectory: return ENOTDIR;
    case ffs2::Error::IsDirectory: return EISDIR;
    case ffs2::Error::NotEmpty: return ENOTEMPTY;
    case ffs2::Error::BadName: return EINVAL;
    case ffs2::Error::NoSpace: return ENOSPC;
    case ffs2::Error::NoMemory: return ENOMEM;
    case ffs2::Error::NotPermitted: return EPERM;
    case ffs2::Error::TooLarge: return EFBIG;
    // A card that cannot be followed or read or written is an input/output failure to the
    // program that asked: the card is the device.
    case ffs2::Error::NotFfs2:
    case ffs2::Error::NotMounted:
    case ffs2::Error::BadStructure:
    case ffs2::Error::ReadFailed:
    case ffs2::Error::WriteFailed: return EIO;
  }
  return EIO;
}
