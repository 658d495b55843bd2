// The /DI command: ATA, SRAM and FLASH identify screens.
#pragma once

#include <cstdint>

void IdentifyCard(uint16_t socket);
void ShowAtaScreen(const uint8_t* data);
void ShowSramScreen(const uint8_t* data);
void ShowFlashScreen(const uint8_t* data);
const char* PartitionTypeName(uint16_t value);
// label, the first of the string's words, its length in bytes.
void PrintAtaString(const char* label, const uint8_t* words, uint16_t length);
