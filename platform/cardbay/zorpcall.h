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
// out values).
uint32_t RunZorpCall(const char* name, const std::string& arguments, uint32_t failure,
                     const std::function<uint32_t(Bay&)>& answer,
                     const std::function<std::string(uint32_t)>& outputs = nullptr);
// The same for a frequent call: its arguments are put in words only when the call is
// traced.
uint32_t RunZorpCall(const char* name, const std::function<std::string()>& arguments,
                     uint32_t failure, const std::function<uint32_t(Bay&)>& answer,
                     const std::function<std::string(uint32_t)>& outputs = nullptr);

// The socket of a drive whose volume this process holds locked.
bool HeldDrive(Bay& bay, uint32_t drive, uint16_t* socket);

std::string DriveArgument(uint32_t drive);

}  // namespace cardbay
