// The /DI command: ATA, SRAM and FLASH identify screens.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

void IdentifyCard(uint16_t socket, const RunContext& run);
// The screens show nothing in a silent run.
void ShowAtaScreen(const uint8_t* data, const RunContext& run);
void ShowSramScreen(const uint8_t* data, const RunContext& run);
void ShowFlashScreen(const uint8_t* data, const RunContext& run);
const char* PartitionTypeName(uint16_t value);
// label, the first of the string's words, its length in bytes.
void PrintAtaString(const char* label, const uint8_t* words, uint16_t length);
