// The card layer's test bay: socket 0 FLASH on E, 1 SRAM without a drive letter, 2 empty,
// 3 ATA on Z, with a call trace; and how each kind of target resolves on it.
#pragma once

#include <cstdint>
#include <string>

#include "cardaccess/cardtarget.h"
#include "cardbayfixture.h"

namespace cardaccesstest {

constexpr uint8_t DRIVE_E = 5;
constexpr uint8_t DRIVE_Z = 26;

class FourSocketBayTest : public CardBayTest {
 protected:
  void UseFourSockets(const std::string& servicesExtra = "", const std::string& socket0Extra = "") {
    UseBay("[services]\nsockets = 4\ntrace = calls.log\n" + servicesExtra +
           SocketSection(0, "flash", "drive = E\n" + socket0Extra) + SocketSection(1, "sram") +
           SocketSection(2, "empty") + SocketSection(3, "ata", "drive = Z\n"));
  }
};

struct TargetResolution {
  CardTarget target;
  uint8_t drive;
  uint16_t socket;
};

// A socket or a drive letter, on the card with a letter at each end of the alphabet.
constexpr TargetResolution TARGET_RESOLUTIONS[] = {
    {0, DRIVE_E, 0},
    {TARGET_DRIVE | 4, DRIVE_E, 0},  // E:
    {3, DRIVE_Z, 3},
    {TARGET_DRIVE | 25, DRIVE_Z, 3},  // Z:
};

}  // namespace cardaccesstest
