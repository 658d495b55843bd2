// Every error of the FFS2 library as the errno value a FUSE request answers with.
#pragma once

#include "ffs2/error.h"

// 0 for Error::None; a positive errno value otherwise.
int ErrnoOf(ffs2::Error error);
