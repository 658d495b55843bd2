// Sockets, drives and volumes: a CardTarget becomes an open, locked TARNEX volume.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"

// Drive index (0 = A:) of TARNEX's drive on the socket, 0xFF when none is allocated.
uint8_t FindSocketDrive(uint16_t socket, uint8_t* allocated);
// A volume opened and locked for a target: its drive (1 = A:) and the socket it sits on.
struct OpenedVolume {
  uint8_t drive;
  uint16_t socket;
};
// Opens and locks the volume of the target; a drive letter is looked up as a socket only
// once the volume is held. Every failure reports its message and ends the run.
OpenedVolume OpenTargetVolume(CardTarget target);
uint16_t DriveToSocket(uint8_t drive);
void OpenVolume(uint8_t drive);
// Counts down `seconds`, then forces a media change; non-zero = done.
uint16_t ResetSocket(uint8_t drive, uint16_t socket, uint16_t seconds, const RunContext& run);
// The card size and the erase-block size of the drive's card; a refusal ends the run.
void QueryFlashMediaParameters(uint8_t drive, uint32_t* mediaSize, uint32_t* eraseBlockSize);
// The /FC command.
void ForceMediaChangeCommand(uint16_t socket, const RunContext& run);
