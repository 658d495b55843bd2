// The private requests of the client drivers TARNEX, MIRVA and BRENNIK. Each answer gets
// a packet of the request's exact length and returns the Card Services return code.
#pragma once

#include <cstdint>

#include "bay.h"

namespace cardbay {

struct RequestRule {
  uint8_t subfunction;
  uint8_t clients;  // the drivers that answer it
  uint16_t length;  // the exact packet length
  uint32_t (*answer)(Bay& bay, uint8_t client, uint8_t* packet);
};

// The rule of a subfunction, null for one that no driver knows.
const RequestRule* FindRequestRule(uint8_t subfunction);

// BAD_SOCKET beyond the bay, NO_CARD without a card, else SUCCESS.
uint32_t CheckCardSocket(const Bay& bay, uint16_t socket);

// TARNEX
uint32_t AnswerDriveAllocation(Bay& bay, uint8_t client, uint8_t* packet);
uint32_t AnswerDriveGeometry(Bay& bay, uint8_t client, uint8_t* packet);
uint32_t AnswerDriveFlag(Bay& bay, uint8_t client, uint8_t* packet);
// TARNEX and BRENNIK, each in its own way.
uint32_t AnswerIdentify(Bay& bay, uint8_t client, uint8_t* packet);
// MIRVA
uint32_t AnswerReadVerify(Bay& bay, uint8_t client, uint8_t* packet);
// BRENNIK
uint32_t AnswerFtlSupport(Bay& bay, uint8_t client, uint8_t* packet);
uint32_t AnswerCardSize(Bay& bay, uint8_t client, uint8_t* packet);
uint32_t AnswerSetPrivateFlag(Bay& bay, uint8_t client, uint8_t* packet);
uint32_t AnswerQueryPrivateFlag(Bay& bay, uint8_t client, uint8_t* packet);

}  // namespace cardbay
