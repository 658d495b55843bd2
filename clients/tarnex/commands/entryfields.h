// The date, time and attribute columns of a directory listing. Nothing is printed in
// silent mode.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

// DD.MM.YYYY from an MS-DOS packed date.
void PrintFfs2Date(const RunContext& run, uint16_t date);
// HH:MM:SS from an MS-DOS packed time.
void PrintFfs2Time(const RunContext& run, uint16_t time);
// Six characters, "." for a clear bit: R H S V S A for 0x01 0x02 0x04 0x08 0x10 0x20.
void PrintFfs2Attributes(const RunContext& run, uint8_t attributes);
