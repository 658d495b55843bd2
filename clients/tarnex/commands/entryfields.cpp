/*
 * Unpacks the bit fields of a directory entry into fixed-width text columns, each printer checking
 * for silence itself.
 */
#include "commands/entryfields.h"

#include "console/outputstream.h"

namespace {

constexpr uint16_t YEAR_BASE = 1980;
// The directory bit shows the same letter as the system bit.
constexpr char ATTRIBUTE_LETTERS[] = "RHSVSA";

bool Silent(const RunContext& run) {
  return run.silent || Output == nullptr;
}

}  // namespace

void PrintFfs2Date(const RunContext& run, uint16_t date) {
  if (Silent(run)) return;
  Output->Print("%02d.%02d.%d", date & 0x1F, (date >> 5) & 0x0F, (date >> 9) + YEAR_BASE);
}

void PrintFfs2Time(const RunContext& run, uint16_t time) {
  if (Silent(run)) return;
  // Seconds are stored halved: 0x6C50 holds 13, 34 and 16, and prints as 13:34:32.
  Output->Print("%02d:%02d:%02d", time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

void PrintFfs2Attributes(const RunContext& run, uint8_t attributes) {
  if (Silent(run)) return;
  char text[sizeof ATTRIBUTE_LETTERS];
  // Bit 0 comes first, so 0x21 prints as "R....A"; the two highest bits are not shown.
  for (unsigned bit = 0; bit < sizeof ATTRIBUTE_LETTERS - 1; ++bit)
    text[bit] = (attributes & (1u << bit)) != 0 ? ATTRIBUTE_LETTERS[bit] : '.';
  text[sizeof ATTRIBUTE_LETTERS - 1] = '\0';
  Output->Print("%s", text);
}
