// The bay file: INI text with a [services] section and [socket N] sections.
#pragma once

#include <string>

#include "bayconfig.h"
#include "bayfault.h"

namespace cardbay {

// Reads the text of a bay file into `config` (whose other defaults stay). Relative paths
// start at baseDirectory ("" = the current directory). Every socket section without an
// image gets "socketN.img" there. On a fault, returns false with its line and message.
bool ParseBayText(const std::string& text, const std::string& baseDirectory, BayConfig* config,
                  BayFault* fault);

}  // namespace cardbay
