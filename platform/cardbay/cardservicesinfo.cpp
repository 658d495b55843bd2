/*
 * Answers the Card Services information request by filling a packet with the socket count and the
 * configured revision and level, in a short or a long form chosen by the caller's length.
 */
#include "cscodes.h"
#include "host/littleendian.h"
#include "servicecalls.h"

namespace cardbay {

uint32_t AnswerCardServicesInfo(const Bay& bay, uint32_t length, uint8_t* packet) {
  constexpr uint32_t kThroughLevel = 10;
  constexpr uint32_t kWhole = 14;
  if (!packet || length < kThroughLevel) return CS_BAD_ARGS;
  // Lengths 10 to 13 get the 10-byte form and leave any further bytes untouched; 14 and more get
  // 14 bytes. The first word tells the caller which.
  uint32_t filled = length < kWhole ? kThroughLevel : kWhole;
  StoreLe16(packet + 0, static_cast<uint16_t>(filled));
  packet[2] = 'C';
  packet[3] = 'S';
  StoreLe16(packet + 4, bay.SocketCount());
  StoreLe16(packet + 6, bay.Config().services.revision);
  StoreLe16(packet + 8, bay.Config().services.level);
  if (filled == kWhole) {
    StoreLe16(packet + 10, 0);  // no vendor string
    StoreLe16(packet + 12, 0);
  }
  return CS_SUCCESS;
}

}  // namespace cardbay
