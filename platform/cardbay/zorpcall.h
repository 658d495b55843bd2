// What every ZORP function does around its answer: find the bay, fail while Card
// Services are absent, and trace the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bay.h"

namespace cardbay {

// Returns `failure` without a bay or without Card Services, else what `answer` returns.
// Traces "name(arguments) = result", followed by what `outputs` makes of the result (the
// out values). The card write held back is written out before the call returns: only
// memory transfers in a row leave one held back.
uint32_t RunZorpCall(const char* name, const std::string& arguments, uint32_t failure,
                     const std::function<uint32_t(Bay&)>& answer,
                     const std::function<std::string(uint32_t)>& outputs = nullptr);
// The same for a memory transfer, the most frequent call: its arguments are put in words
// only when the call is traced, and the card write held back stays held back.
uint32_t RunZorpTransfer(const char* name, const std::function<std::string()>& arguments,
                         const std::function<uint32_t(Bay&)>& answer);

// The socket of a drive whose volume this process holds locked.
bool HeldDrive(Bay& bay, uint32_t drive, uint16_t* socket);

std::string DriveArgument(uint32_t drive);

}  // namespace cardbay
