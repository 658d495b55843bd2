// Nothing to open on Windows: the run-time library keeps descriptors 0, 1 and 2 for the
// standard streams even when the process was started without their handles (they stay
// marked open, on no handle), so no file opened later is given one of them; and a handle
// that CreateFile returns never becomes a standard handle, which only SetStdHandle
// changes. The card images are opened with CreateFile.
#include "host/standardstreams.h"

namespace host {

bool OpenMissingStandardStreams() {
  return true;
}

}  // namespace host
