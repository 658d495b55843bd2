// What the drivers tell about a drive's media.
#include "cardlibs/zorp.h"
#include "traceformat.h"
#include "zorpcall.h"

using namespace cardbay;

extern "C" uint32_t ZORPGetCardMediaType(uint32_t drive) {
  // 0xFFFF stands for every failure: no bay, no Card Services, or no card found for the drive.
  return RunZorpCall("ZORPGetCardMediaType", DriveArgument(drive), 0xFFFF,
                     [&](Bay& bay) -> uint32_t {
                       uint16_t socket;
                       // Goes through CardOfDrive and not HeldDrive, the check for a locked volume
                       // that the erase and the transfers make.
                       if (!bay.CardOfDrive(drive, &socket)) return 0xFFFF;
                       return MediaTypeOf(bay.Socket(socket).card);
                     });
}

extern "C" uint32_t ZORPGetFlashMediaParameters(uint32_t drive, uint32_t* mediaSize,
                                                uint32_t* eraseBlockSize, uint8_t* flag) {
  constexpr uint32_t kSectorSize = 512;
  return RunZorpCall(
      "ZORPGetFlashMediaParameters", DriveArgument(drive), 0,
      [&](Bay& bay) -> uint32_t {
        uint16_t socket;
        // All three pointers are checked before any is written, so a failed call leaves the
        // caller's values untouched.
        if (!mediaSize || !eraseBlockSize || !flag || !bay.CardOfDrive(drive, &socket)) return 0;
        const SocketConfig& card = bay.Socket(socket);
        bool flash = card.card == CardKind::Flash;
        *mediaSize = card.size;
        // Memory that is not FLASH is written sector by sector, and says so with the flag.
        *eraseBlockSize = flash ? card.eraseBlock : kSectorSize;
        *flag = flash ? 0 : 1;
        return 1;
      },
      [&](uint32_t result) -> std::string {
        // Only a result of 1 means the out values were stored; on any other result the pointers
        // may be null and must not be read.
        if (result != 1) return "";
        return " size=" + Hex(*mediaSize, 8) + " erase_block=" + Hex(*eraseBlockSize, 8) +
               " flag=" + std::to_string(*flag);
      });
}
