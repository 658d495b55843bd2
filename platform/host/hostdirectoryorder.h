// The order and the short names that every host gives a directory's entries.
#pragma once

#include <vector>

#include "host/hostdirectory.h"

namespace host {

// Sorts the entries by name with letter case ignored (ties by bytes) and settles their
// short names. On entry an entry's shortName holds the host's own short name for it, or
// its name where the host keeps none: each one that is a valid 8.3 name no earlier entry
// holds is kept; the others then get generated names, in the sorted order.
void OrderHostDirectoryEntries(std::vector<HostDirectoryEntry>* entries);

}  // namespace host
