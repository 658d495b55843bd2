/*
 * Fills in a ready-made configuration for a single FLASH socket and makes sure its directory
 * exists. Both failure checks come before the first change to config, so a failed call leaves it
 * as it was.
 */
#include "defaultbay.h"

#include <filesystem>

#include "userdatadir.h"

namespace cardbay {

bool MakeDefaultBay(BayConfig* config, BayFault* fault) {
  std::string data = UserDataDirectory();
  if (data.empty()) {
    fault->file = "default bay";
    fault->message = "no user data directory to keep the card image in";
    return false;
  }
  std::filesystem::path directory = std::filesystem::path(data) / "tarnex";
  std::error_code code;
  // With an error code passed in, a failure is reported through the fault rather than thrown; a
  // directory that already exists is no error.
  std::filesystem::create_directories(directory, code);
  if (code) {
    fault->file = directory.string();
    fault->message = "cannot create the directory: " + code.message();
    return false;
  }
  config->name = directory.string();
  config->stateFile = (directory / "default-bay.state").string();
  config->services.sockets = 1;
  SocketConfig& socket = config->sockets[0];
  socket.card = CardKind::Flash;
  socket.image = (directory / "socket0.img").string();
  socket.size = 4 * 1024 * 1024;
  socket.eraseBlock = 64 * 1024;
  socket.drive = 'E';
  return true;
}

}  // namespace cardbay
