// The FUSE requests, path by path, as operations of the FFS2 volume.
#pragma once

#define FUSE_USE_VERSION 312
#include <fuse.h>

// private_data of the FUSE context is the MountedCard.
const struct fuse_operations& FileOperations();
