/*
 * Finds the drive behind a socket, opens and locks its volume, and resets the card in it.
 * OpenTargetVolume joins the lookups with OpenVolume for a CardSession, and
 * ForceMediaChangeCommand uses the same parts in its own order: look up, hold, reset, close.
 * Indexes count from 0 for A: and drives from 1, so the step of one between them must not be lost.
 * Library results are judged by their low 16 bits.
 */
#include "cardaccess/volumes.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/cardsession.h"
#include "cardaccess/clientrequest.h"
#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/outputstream.h"

namespace {

constexpr uint8_t NO_DRIVE = 0xFF;
constexpr uint16_t NO_SOCKET_FOR_DRIVE = 0xFFFF;
constexpr uint32_t TICKS_PER_SECOND = 18;

char DriveLetter(uint8_t drive) {
  return static_cast<char>('A' + drive - 1);
}

}  // namespace

uint8_t FindSocketDrive(uint16_t socket, uint8_t* allocated) {
  ClientRequest packet = DriveAllocationRequest{socket}.Encode();
  SendClientRequestOrStop(TARNEX_CLIENT, packet, socket, "Can't retrive the drive allocation.\n");
  const DriveAllocationReply reply = DriveAllocationReply::Decode(packet);
  *allocated = reply.allocated;
  if (reply.allocated == 0) return NO_DRIVE;
  // Letter 'E' gives index 4, which callers turn into drive 5.
  return static_cast<uint8_t>(reply.letter - 'A');
}

OpenedVolume OpenTargetVolume(CardTarget target) {
  // The top bit marks a drive letter: 0x8004 gives index 4 and drive 5, E:, while 0x0001 is socket
  // 1 and needs the driver's answer. TARGET_NONE has the bit set too, so it is not a valid
  // argument.
  const bool byLetter = (target & TARGET_DRIVE) != 0;
  uint8_t index;
  if (byLetter) {
    index = static_cast<uint8_t>(target & 0xFF);
  } else {
    const uint16_t socket = target;
    uint8_t allocated = 0;
    index = FindSocketDrive(socket, &allocated);
    if (index == NO_DRIVE) {
      if (IsCardPresent(socket)) ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
      ShowMessageAndStop(MSG_NO_CARD_IN_SOCKET, {socket});
    }
  }
  const uint8_t drive = static_cast<uint8_t>(index + 1);
  OpenVolume(drive);
  // A letter names no socket: it is looked up only once the volume is held.
  return OpenedVolume{drive, byLetter ? DriveToSocket(drive) : target};
}

uint16_t DriveToSocket(uint8_t drive) {
  const uint16_t socket = static_cast<uint16_t>(ZORPDrive2Skt(drive));
  if (socket == NO_SOCKET_FOR_DRIVE) ShowMessageAndStop(MSG_IOCTL_FAILED);
  return socket;
}

void OpenVolume(uint8_t drive) {
  if (static_cast<uint16_t>(ZORPOpenTARNEXVolume(drive)) == 0)
    ShowMessageAndStop(MSG_VOLUME_NOT_LOCKED);
  // At a failed lock the volume is already open but no CardSession holds it yet, so closing it is
  // left to the end of the run.
  if (static_cast<uint16_t>(ZORPLockTARNEXVolume(drive)) == 0)
    ShowMessageAndStop(MSG_DRIVE_IN_USE, {DriveLetter(drive)});
}

uint16_t ResetSocket(uint8_t drive, uint16_t socket, uint16_t seconds, const RunContext& run) {
  const uint16_t handle = GetClientHandle(TARNEX_CLIENT);
  // Zero seconds skips the countdown, and stopping at 1 keeps the unsigned counter from wrapping.
  for (uint16_t left = seconds; left >= 1; --left) {
    ClearProgressLine();
    if (!run.silent) Output->Print("Wait %d seconds...", left);
    WaitTicks(TICKS_PER_SECOND);
  }
  ClearProgressLine();
  if (!run.silent) Output->Print("Reset the card in the socket %d. Please wait...", socket);
  const uint16_t result = static_cast<uint16_t>(ZORPForceMediaChange(drive, socket, handle));
  ClearProgressLine();
  return result;
}

void QueryFlashMediaParameters(uint8_t drive, uint32_t* mediaSize, uint32_t* eraseBlockSize) {
  uint8_t flag = 0;
  const uint32_t result = ZORPGetFlashMediaParameters(drive, mediaSize, eraseBlockSize, &flag);
  if (static_cast<uint16_t>(result) == 0) ShowMessageAndStop(MSG_IOCTL_FAILED);
}

void ForceMediaChangeCommand(uint16_t socket, const RunContext& run) {
  // Called only for its check: a missing driver ends the run here, before any request. ResetSocket
  // fetches the handle for itself.
  GetClientHandle(TARNEX_CLIENT);
  uint8_t allocated = 0;
  const uint8_t index = FindSocketDrive(socket, &allocated);
  // Without a drive letter there is nothing to reset, whether or not a card is there.
  if (index == NO_DRIVE) ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
  CardSession card(static_cast<uint8_t>(index + 1), socket);
  if (ResetSocket(card.Drive(), socket, 0, run) != 0)
    ShowMessage(MSG_SOCKET_WAS_RESET, {socket});
  else
    ShowMessageAndStop(MSG_IOCTL_FAILED);
  card.Close();
}
