// Progress callback of the FLASH erase and the FTL build.
#pragma once

#include <cstdint>

// Shows the percentage in place; 1 to go on, 0 once Ctrl+C was pressed (the library then
// stops).
uint32_t OnEraseProgress(uint32_t percent);
