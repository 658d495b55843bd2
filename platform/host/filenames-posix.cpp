/*
 * Names that differ only in letter case count as different here.
 */
#include "host/filenames.h"

namespace host {

bool FileNamesIgnoreCase() {
  return false;
}

}  // namespace host
