/*
 * Checks ErrnoOf against a table that pairs ffs2::Error values with the errno expected for each.
 */
#include "errnomap.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrnoMapTest, EveryErrorHasItsErrno) {
  struct Case {
    ffs2::Error error;
    int number;
  };
  // Five different errors share EIO, so an errno alone does not tell which ffs2::Error lay behind
  // it.
  const Case cases[] = {
      {ffs2::Error::None, 0},
      {ffs2::Error::NotFfs2, EIO},
      {ffs2::Error::NotFound, ENOENT},
      {ffs2::Error::Exists, EEXIST},
      {ffs2::Error::NotDirectory, ENOTDIR},
      {ffs2::Error::IsDirectory, EISDIR},
      {ffs2::Error::NotEmpty, ENOTEMPTY},
      {ffs2::Error::BadName, EINVAL},
      {ffs2::Error::NoSpace, ENOSPC},
      {ffs2::Error::BadStructure, EIO},
      {ffs2::Error::ReadFailed, EIO},
      {ffs2::Error::WriteFailed, EIO},
      {ffs2::Error::NoMemory, ENOMEM},
      {ffs2::Error::NotPermitted, EPERM},
      {ffs2::Error::NotMounted, EIO},
      {ffs2::Error::TooLarge, EFBIG},
  };
  for (const Case& c : cases) {
    // The error's own text goes into the failure message, since two bare numbers would not name
    // the row.
    EXPECT_EQ(ErrnoOf(c.error), c.number) << ffs2::ErrorText(c.error);
  }
}

}  // namespace
