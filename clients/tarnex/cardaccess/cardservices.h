// Card Services client: the DoCS wrapper, status probes, client handles and the report
// of failed requests.
#pragma once

#include <cstdint>

constexpr uint16_t NO_SOCKET = 65535;
constexpr uint16_t NO_HANDLE = 0xFFFF;

// Passes its arguments to DoCS unchanged; every Card Services call goes through here.
uint32_t CallCardServices(uint32_t function, uint32_t* handle, uint32_t* pointer,
                          uint32_t argLength, uint8_t* packet);

// GetCardServicesInfo: 1 with the non-null outputs filled on success, else 0.
uint16_t ReadCardServicesInfo(uint16_t* revision, uint16_t* level, uint16_t* socketCount);

uint16_t IsCardPresent(uint16_t socket);         // 1 = card detected
uint16_t IsCardWriteProtected(uint16_t socket);  // 1 = protected, or the probe failed

// Handle of "TARNEX", "MIRVA" or "BRENNIK"; ends the run when the driver is missing.
uint16_t GetClientHandle(const char* clientName);

// Turns the return code of a failed request into its message, which ends the run; does
// nothing for SUCCESS. text may be null.
void ReportRequestError(uint32_t code, uint16_t socket, const char* text);
