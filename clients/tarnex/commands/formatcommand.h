// The FORMAT run that follows an FTL format.
#pragma once

#include <cstdint>
#include <string>

// True when the /FS name asks for no file system: "NONE" in any case, and nothing more.
bool NamesNoFileSystem(const char* fileSystem);

// The FORMAT command line for a drive (1 = A:): "FORMAT E:" for drive 5. The file-system
// name is not passed on.
std::string FormatCommandLine(uint8_t drive);
