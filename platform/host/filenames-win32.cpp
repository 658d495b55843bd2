/*
 * Names that differ only in letter case count as one here.
 */
#include "host/filenames.h"

namespace host {

bool FileNamesIgnoreCase() {
  return true;
}

}  // namespace host
