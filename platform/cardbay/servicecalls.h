// The Card Services functions the bay answers. Each takes the packet as DoCS got it and
// returns the Card Services return code.
#pragma once

#include <cstdint>

#include "bay.h"

namespace cardbay {

// GetCardServicesInfo: InfoLen 0, Signature "CS" 2, Count 4, Revision 6, CSLevel 8,
// VStrOff 10, VStrLen 12, as far as the packet holds them (at least up to CSLevel).
uint32_t AnswerCardServicesInfo(const Bay& bay, uint32_t length, uint8_t* packet);
// GetStatus: Socket 0 in; CardState 2 (0x80 detected, 0x01 write protected) and
// SocketState 4 out.
uint32_t AnswerStatus(const Bay& bay, uint32_t length, uint8_t* packet);
// GetClientInfo sent to a client driver: its private requests.
uint32_t AnswerClientRequest(Bay& bay, const uint32_t* handle, uint32_t length, uint8_t* packet);

}  // namespace cardbay
