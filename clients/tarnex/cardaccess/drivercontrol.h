// Driver control commands: /VR, /FL, /UM, /PS and /PF.
#pragma once

#include <cstdint>

#include "console/runcontext.h"

void ReadVerifyCommand(uint16_t value);
void FtlSupportCommand(uint16_t value);
void UnmountAllCommand(const RunContext& run);
void SocketPowerCommand(uint16_t socket, uint8_t action);
// valueText: what followed the comma of /PF, or empty/null to query.
void PrivateFlagCommand(uint16_t index, const char* valueText);
const char* PrivateFlagName(uint16_t index);
