// Closing a card file: nothing is left to write, every extent is complete already.
#include "ffs2/ffs2volume.h"

void Ffs2Volume::CloseCardFile(uint16_t handle) {
  status = StatusOk;
  if (!openFiles_.Remove(handle)) status = StatusBadHandle;
}
