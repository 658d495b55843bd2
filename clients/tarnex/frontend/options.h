// The option parser: the pre-pass that settles silent mode and the main pass that fills
// the settings record.
#pragma once

#include <cstdint>

// Removes /E, /TB and /TP from the vector (shifting the later arguments down) and toggles
// silentMode for every /E without a value.
void PreScanOptions(int& argc, char** argv, uint16_t& silentMode);
// Fills Settings from argv[1] .. argv[argc - 1]. Help, /UH, /PF and every error end the
// run. Value texts are edited in place (a drive letter is upper-cased, /ES:n,m is cut).
void ParseOptions(int argc, char** argv);
