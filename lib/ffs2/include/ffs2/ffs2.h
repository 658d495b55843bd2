// The FFS2 library as its users see it: a volume over the media it is handed, the entries
// a walk yields, the counts of the check, and the format of an empty volume. The library
// never prints, asks or ends the run: every operation returns what went wrong (ffs2::Error).
#pragma once

#include "ffs2/cardpath.h"
#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/directorypath.h"
#include "ffs2/entryname.h"
#include "ffs2/entrypointer.h"
#include "ffs2/entrystatus.h"
#include "ffs2/error.h"
#include "ffs2/ffs2media.h"
#include "ffs2/ffs2volume.h"
#include "ffs2/formatwriters.h"
#include "ffs2/listingwalk.h"
#include "ffs2/memorymedia.h"
#include "ffs2/openfile.h"
#include "ffs2/spacecount.h"

namespace ffs2 {}  // namespace ffs2
