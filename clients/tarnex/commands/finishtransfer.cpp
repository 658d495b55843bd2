/*
 * Winds up a raw transfer in one place: the console first, then the data file, the changed mark
 * for the drive, the buffer and paging. Output may be null here, so its fields are set only after
 * a test.
 */
#include "commands/finishtransfer.h"

#include "cardlibs/zorp.h"
#include "commands/transferbuffer.h"
#include "console/interaction.h"
#include "console/outputstream.h"
#include "host/datafile.h"
#include "host/pages.h"

namespace {

constexpr uint16_t CURSOR_SHOWN = 2;

}  // namespace

void FinishTransfer(std::FILE* file, void* allocatedBuffer, uint8_t drive,
                    uint16_t readDirection) {
  DisableBreakHandler();
  EndProgressLine();
  SetCursorShape(CURSOR_SHOWN);
  host::CloseDataFile(file);
  if (readDirection == 0) ZORPSetFlagMediaInfoChanged(drive);
  host::FreePages(allocatedBuffer, TRANSFER_BUFFER_SIZE);
  if (Output != nullptr) {
    Output->pageLines = 0;
    Output->pagingOn = 1;
  }
}
