/*
 * Mounts a card's volume, counts the bytes of its tree in one walk and prints the totals.
 * CheckCard keeps the CardVolume alive during the walk and returns without printing statistics
 * when Mount gives 0. PrintSpaceStatistics fills one set of counters and prints them only once the
 * walk has ended.
 */
#include "commands/spacecheck.h"

#include "commands/cardvolume.h"
#include "console/outputstream.h"

namespace {

void PrintLine(const char* label, uint32_t bytes) {
  Output->Print("%s%lu Bytes\n", label, bytes);
}

}  // namespace

void CheckCard(CardTarget target, const RunContext& run) {
  CardVolume card(target);
  if (card.Mount() == 0) return;
  PrintSpaceStatistics(card.Volume(), run);
}

uint16_t PrintSpaceStatistics(ffs2::Ffs2Volume& volume, const RunContext& run) {
  ffs2::SpaceCounters counters;
  // A structure error ends a chain; what was counted up to it is shown. A failed read
  // shows nothing.
  const uint16_t result =
      ffs2::CountTree(volume, ffs2::NO_ENTRY, &counters) == ffs2::Error::ReadFailed ? 0 : 1;
  // A silent run still returns 1 after a successful walk, so 0 means a failed read.
  if (result == 0 || run.silent || Output == nullptr) return result;
  PrintLine("Files occupy                       : ", counters.fileBytes);
  PrintLine("File control structures occupy     : ", counters.fileControlBytes);
  PrintLine("Directories occupy                 : ", counters.directoryBytes);
  PrintLine("Block allocation structures occupy : ", counters.allocationBytes);
  PrintLine("All files and structures occupy    : ",
            counters.fileBytes + counters.fileControlBytes + counters.directoryBytes +
                counters.allocationBytes);
  return result;
}
