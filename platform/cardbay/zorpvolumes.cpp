// TARNEX volumes: one per drive letter of a socket that holds a card.
#include "cardlibs/zorp.h"
#include "clients.h"
#include "traceformat.h"
#include "zorpcall.h"

namespace cardbay {
namespace {

// Opens, locks, closes, unmounts and remounts card volumes by drive number. Each call that takes a
// drive first resolves it to a socket. The open flag and the image lock live in that socket's
// CardRuntime, while an unmount is recorded by drive letter in the BayState through ChangeState.
// Locking needs an earlier open, and closing undoes both.
char DriveLetter(const Bay& bay, uint16_t socket) {
  return bay.Socket(socket).drive;
}

// Neither the open flag nor the lock is tested first, so this also runs for volumes that were
// never opened, and Unlock has to cope with an image that is not locked.
void CloseVolume(Bay& bay, uint16_t socket) {
  CardRuntime& runtime = bay.Runtime(socket);
  runtime.volumeOpen = false;
  runtime.image.Unlock();
}

}  // namespace
}  // namespace cardbay

using namespace cardbay;

extern "C" uint32_t ZORPOpenTARNEXVolume(uint32_t drive) {
  return RunZorpCall("ZORPOpenTARNEXVolume", DriveArgument(drive), 0, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    // The socket has no value until CardOfDrive succeeds, so that test must stay left of the ||.
    if (!bay.CardOfDrive(drive, &socket) || bay.Socket(socket).openFails) return 0;
    bay.Runtime(socket).volumeOpen = true;
    return 1;
  });
}

extern "C" uint32_t ZORPLockTARNEXVolume(uint32_t drive) {
  return RunZorpCall("ZORPLockTARNEXVolume", DriveArgument(drive), 0, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    if (!bay.CardOfDrive(drive, &socket) || !bay.Runtime(socket).volumeOpen) return 0;
    if (bay.Socket(socket).volumeBusy) return 0;
    return bay.Runtime(socket).image.Lock() ? 1 : 0;
  });
}

extern "C" uint32_t ZORPCloseTARNEXVolume(uint32_t drive) {
  return RunZorpCall("ZORPCloseTARNEXVolume", DriveArgument(drive), 0, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    // SocketOfDrive also finds a socket without a card, so a volume can still be closed after its
    // card is taken out.
    if (!bay.SocketOfDrive(drive, &socket)) return 0;
    CloseVolume(bay, socket);
    return 1;
  });
}

extern "C" uint32_t ZORPCloseTARNEXVolumes(void) {
  // Called at the end of every run: a run that never reached the bay holds no volume, and
  // loading the bay just to close nothing would make its image and report its faults.
  if (!BayLoadAttempted()) return 1;
  return RunZorpCall("ZORPCloseTARNEXVolumes", "", 0, [&](Bay& bay) -> uint32_t {
    for (const auto& entry : bay.Config().sockets) CloseVolume(bay, entry.first);
    return 1;
  });
}

extern "C" uint32_t ZORPIsTARNEXVolume(uint32_t drive) {
  return RunZorpCall("ZORPIsTARNEXVolume", DriveArgument(drive), 0, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    if (!bay.CardOfDrive(drive, &socket)) return 0;
    // A card's volume counts as mounted unless its letter is in the unmounted set.
    return bay.State().unmounted.count(DriveLetter(bay, socket)) ? 0 : 1;
  });
}

extern "C" uint32_t ZORPUnMountTARNEXVolume(uint32_t drive) {
  return RunZorpCall("ZORPUnMountTARNEXVolume", DriveArgument(drive), 0, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    if (!bay.CardOfDrive(drive, &socket)) return 0;
    if (bay.Socket(socket).unmountFails) return 0;
    char letter = DriveLetter(bay, socket);
    // Only the letter is recorded; the open flag and the image lock stay as they were.
    return bay.ChangeState([&](BayState& s) { s.unmounted.insert(letter); }) ? 1 : 0;
  });
}

extern "C" uint32_t ZORPDrive2Skt(uint32_t drive) {
  return RunZorpCall("ZORPDrive2Skt", DriveArgument(drive), 0xFFFF, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    return bay.SocketOfDrive(drive, &socket) ? socket : 0xFFFF;
  });
}

extern "C" uint32_t ZORPForceMediaChange(uint32_t drive, uint32_t socket, uint32_t clientHandle) {
  std::string arguments = DriveArgument(drive) + ", socket=" + std::to_string(socket) +
                          ", handle=" + Hex(clientHandle, 4);
  return RunZorpCall("ZORPForceMediaChange", arguments, 0, [&](Bay& bay) -> uint32_t {
    uint16_t driveSocket;
    if (ClientOfHandle(clientHandle) != CLIENT_TARNEX || !bay.ClientInstalled(CLIENT_TARNEX)) {
      return 0;
    }
    // The caller's socket must agree with the drive's own, compared in the low 16 bits: 0x10002
    // matches socket 2.
    if (!bay.SocketOfDrive(drive, &driveSocket) || driveSocket != (socket & 0xFFFF)) return 0;
    if (!bay.CardPresent(driveSocket) || bay.Socket(driveSocket).resetFails) return 0;
    // The media change mounts the volume again.
    char letter = DriveLetter(bay, driveSocket);
    // Erasing a letter that is not in the set changes nothing, so a volume that is still mounted
    // passes here too.
    if (!bay.ChangeState([&](BayState& s) { s.unmounted.erase(letter); })) return 0;
    return 1;
  });
}

extern "C" uint32_t ZORPIsDriveRemoved(uint32_t drive) {
  return RunZorpCall("ZORPIsDriveRemoved", DriveArgument(drive), 0, [&](Bay& bay) -> uint32_t {
    uint16_t socket;
    // The && binds before the ?:, so a drive without a socket gives 0, the same answer as a card
    // still in place.
    return bay.SocketOfDrive(drive, &socket) && !bay.CardPresent(socket) ? 1 : 0;
  });
}

extern "C" uint32_t ZORPSetFlagMediaInfoChanged(uint32_t drive) {
  return RunZorpCall("ZORPSetFlagMediaInfoChanged", DriveArgument(drive), 0,
                     [&](Bay& bay) -> uint32_t {
                       // Every request reads the card afresh: nothing is cached to drop.
                       uint16_t socket;
                       return bay.SocketOfDrive(drive, &socket) ? 1 : 0;
                     });
}
