/*
 * Looks up configuration values and supplies a fallback for those not given.
 */
#include "bayconfig.h"

namespace cardbay {

uint16_t MediaTypeOf(CardKind kind) {
  switch (kind) {
    case CardKind::Flash: return MEDIA_FLASH;
    case CardKind::Sram: return MEDIA_SRAM;
    case CardKind::Ata: return MEDIA_ATA;
    default: return MEDIA_UNSUPPORTED;
  }
}

int SocketConfig::LineOf(const std::string& key) const {
  auto it = keyLines.find(key);
  return it == keyLines.end() ? line : it->second;
}

uint16_t BayConfig::SocketCount() const {
  if (services.sockets) return *services.sockets;
  if (sockets.empty()) return 1;
  // The map is ordered, so the last key is the highest: sections 0 and 3 give 4 sockets.
  return static_cast<uint16_t>(sockets.rbegin()->first + 1);
}

const SocketConfig& BayConfig::Socket(uint16_t socket) const {
  // The empty socket is returned by reference, so it must be static; its kind is set because the
  // default is Flash.
  static const SocketConfig emptySocket = [] {
    SocketConfig config;
    config.card = CardKind::Empty;
    return config;
  }();
  auto it = sockets.find(socket);
  return it == sockets.end() ? emptySocket : it->second;
}

}  // namespace cardbay
