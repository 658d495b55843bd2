// The ON/OFF word that switches a driver setting, on the command line and in /PF's value.
#pragma once

#include <cstdint>

// ON gives 1, OFF gives 0 (any case); anything else ends the run with message 13.
uint16_t ParseOnOff(const char* text);
