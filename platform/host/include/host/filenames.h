// How the host's file system treats file names.
#pragma once

namespace host {

// True when names that differ only in letter case name the same file, so a name may be
// upper-cased without naming another file.
bool FileNamesIgnoreCase();

}  // namespace host
