// The loaded bay: its configuration, the persisted state, and what this process holds of
// each card (image, volume, lock, transfer count).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bayconfig.h"
#include "baystate.h"
#include "imagefile.h"

namespace cardbay {

struct CardRuntime {
  ImageFile image;
  bool volumeOpen = false;
  uint32_t transfers = 0;  // successful memory transfers, for removed_after
  uint8_t driveFlag = 0;   // the byte of TARNEX's drive-flag request
};

class Bay {
 public:
  Bay(BayConfig config, BayState state);

  const BayConfig& Config() const { return config_; }
  const BayState& State() const { return state_; }
  bool ServicesPresent() const { return config_.services.present; }
  bool ClientInstalled(uint8_t client) const { return (config_.services.clients & client) != 0; }

  uint16_t SocketCount() const { return config_.SocketCount(); }
  bool SocketExists(uint32_t socket) const { return socket < SocketCount(); }
  const SocketConfig& Socket(uint16_t socket) const { return config_.Socket(socket); }
  // A card sits in the socket: not empty, and not pulled after removed_after transfers.
  bool CardPresent(uint16_t socket) const;
  // The socket whose drive letter has this drive number (1 = A:, low 8 bits).
  bool SocketOfDrive(uint32_t drive, uint16_t* socket) const;
  // The socket of a drive whose card is present.
  bool CardOfDrive(uint32_t drive, uint16_t* socket) const;
  // What this process holds of the card in a socket (sockets that hold a card).
  CardRuntime& Runtime(uint16_t socket) { return runtime_[socket]; }
  bool PowerOn(uint16_t socket) const;

  // Opens the image of every card; on a fault returns false with its line and message.
  bool OpenImages(BayFault* fault);
  // Applies the change and writes the state file; false, with nothing changed, when the
  // state file cannot be written.
  bool ChangeState(const std::function<void(BayState&)>& change);
  // Whether there is a trace file.
  bool Tracing() const { return !config_.services.trace.empty(); }
  // Appends one line to the trace file, when there is one.
  void Trace(const std::string& line) const;

 private:
  BayConfig config_;
  BayState state_;
  std::map<uint16_t, CardRuntime> runtime_;
};

// The bay of this process, loaded on first use. Null when it could not be loaded; its
// fault was then reported once on standard error.
Bay* AttachedBay();
// Whether a call has loaded the bay, or tried to.
bool BayLoadAttempted();

}  // namespace cardbay
