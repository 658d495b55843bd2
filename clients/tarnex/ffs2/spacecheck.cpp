/*
 * Counts the bytes used on a card and prints them by kind. CheckCard opens the volume and passes
 * it to PrintSpaceStatistics, which has CountTree fill the counters in one walk and then prints
 * them with their sum.
 */
#include "ffs2/spacecheck.h"

#include "console/outputstream.h"
#include "ffs2/cardvolume.h"
#include "ffs2/spacecount.h"

namespace {

void PrintLine(const char* label, uint32_t bytes) {
  Output->Print("%s%lu Bytes\n", label, bytes);
}

}  // namespace

void CheckCard(CardTarget target) {
  CardVolume volume;
  if (volume.Open(target) == 0) return;
  PrintSpaceStatistics(volume);
}

uint16_t PrintSpaceStatistics(Ffs2Volume& volume) {
  SpaceCounters counters;
  const uint16_t result = CountTree(volume, NO_ENTRY, &counters);
  // Silent mode suppresses only the printing; the walk has already run, so the caller still gets
  // its result.
  if (result == 0 || Settings.SilentMode != 0 || Output == nullptr) return result;
  PrintLine("Files occupy                       : ", counters.fileBytes);
  PrintLine("File control structures occupy     : ", counters.fileControlBytes);
  PrintLine("Directories occupy                 : ", counters.directoryBytes);
  PrintLine("Block allocation structures occupy : ", counters.allocationBytes);
  PrintLine("All files and structures occupy    : ",
            counters.fileBytes + counters.fileControlBytes + counters.directoryBytes +
                counters.allocationBytes);
  return result;
}
