/*
 * Carries out the commands that switch or query driver settings, socket power and mounted volumes.
 * The flag and setting commands send a typed request to one client driver, while unmounting and
 * power go straight to the ZORP calls. Each command ends by showing the resulting state, except
 * unmounting, which reports drive by drive. Failed requests go through ReportRequestError, which
 * ends the run, so the state message is reached only after success.
 */
#include "cardaccess/drivercontrol.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/clientrequest.h"
#include "cardaccess/onoffword.h"
#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/outputstream.h"

namespace {

constexpr uint8_t FIRST_DRIVE = 3;  // C:
constexpr uint8_t LAST_DRIVE = 31;
constexpr uint8_t POWER_ON = 1;
constexpr uint8_t POWER_OFF = 2;
// Preset before the power query, so that a refusal that leaves the return code untouched is still
// reported as an error.
constexpr uint32_t POWER_QUERY_NOT_ANSWERED = 25;

struct PrivateFlag {
  uint16_t index;
  const char* name;
};

constexpr PrivateFlag PRIVATE_FLAGS[] = {
    {0, "FTLUseVBM"},
    {1, "FTLFullErrorChecking"},
    {2, "FLASHWriteFullVerify"},
    {3, "FLASHWriteCommandsViaASM"},
    {4, "FTLCheckStructures"},
};
// Must match the last index in PRIVATE_FLAGS: the command checks against this bound, while the
// name comes from the table.
constexpr uint16_t HIGHEST_FLAG_INDEX = 4;

const char* PowerModeText(uint32_t mode) {
  switch (mode) {
    case 0: return "Active";
    case 1: return "Idle";
    case 2: return "StandBy";
    case 3: return "Sleep";
    default: return "";
  }
}

const char* OnOff(uint32_t state) {
  return state != 0 ? "ON" : "OFF";
}

}  // namespace

void ReadVerifyCommand(uint16_t value) {
  ClientRequest packet = ReadVerifyRequest{value}.Encode();
  SendClientRequestOrStop(MIRVA_CLIENT, packet, NO_SOCKET,
                          "Can't change number of retries for Read Verify command\n");
  ShowMessage(MSG_READ_VERIFY_STATE, {value != 0 ? "enable" : "disable"});
}

void FtlSupportCommand(uint16_t value) {
  ClientRequest packet = FtlSupportRequest{value}.Encode();
  SendClientRequestOrStop(BRENNIK_CLIENT, packet, NO_SOCKET, nullptr);
  ShowMessage(MSG_FTL_SUPPORT_STATE, {OnOff(value)});
}

void UnmountAllCommand(const RunContext& run) {
  for (uint8_t drive = FIRST_DRIVE; drive <= LAST_DRIVE; ++drive) {
    if (static_cast<uint16_t>(ZORPOpenTARNEXVolume(drive)) == 0) continue;
    if (static_cast<uint16_t>(ZORPIsTARNEXVolume(drive)) == 0) {
      // The open above succeeded, so a volume that is not TARNEX's must be closed here or it would
      // stay open while the loop goes on.
      ZORPCloseTARNEXVolume(drive);
      continue;
    }
    const char letter = static_cast<char>('A' + drive - 1);
    if (static_cast<uint16_t>(ZORPUnMountTARNEXVolume(drive)) == 1) {
      if (!run.silent) Output->Print("The drive '%c' was unmount.\n", letter);
    } else {
      AlertMessage(MSG_UNMOUNT_FAILED, {letter});
    }
    ZORPCloseTARNEXVolume(drive);
  }
}

void SocketPowerCommand(uint16_t socket, uint8_t action) {
  // Starting at 1 lets an action other than on or off skip both calls and pass the check, which
  // makes it a plain query.
  uint32_t changed = 1;
  if (action == POWER_ON) changed = static_cast<uint16_t>(ZORPRestorePower(socket));
  if (action == POWER_OFF) changed = static_cast<uint16_t>(ZORPRemovePower(socket));
  if (changed != 1) ShowMessageAndStop(MSG_GENERAL_FAILURE);

  uint32_t mode = 0;
  uint32_t power = 0;
  uint32_t returnCode = POWER_QUERY_NOT_ANSWERED;
  if (static_cast<uint16_t>(ZORPQueryPower(socket, &mode, &power, &returnCode)) == 0) {
    // A refused query that left "success" behind has still told us nothing.
    if (returnCode == CS_SUCCESS) returnCode = POWER_QUERY_NOT_ANSWERED;
    ReportRequestError(returnCode, socket, "");
  }
  ShowMessage(MSG_SOCKET_POWER_STATE, {socket, power == 1 ? "ON" : "OFF", PowerModeText(mode)});
}

void PrivateFlagCommand(uint16_t index, const char* valueText) {
  if (index > HIGHEST_FLAG_INDEX) AlertMessage(MSG_UNKNOWN_FLAG_INDEX, {index});
  const uint16_t handle = GetClientHandle(BRENNIK_CLIENT);
  const bool setting = valueText != nullptr && valueText[0] != '\0';

  uint16_t state;
  if (setting) {
    // The word is parsed before the request is built, so a bad word ends the run with no flag
    // changed. The state shown afterwards is the one asked for, not one read back.
    state = ParseOnOff(valueText);
    ClientRequest packet = SetPrivateFlagRequest{index, state}.Encode();
    SendClientRequestOrStop(handle, packet, NO_SOCKET, nullptr);
  } else {
    ClientRequest packet = QueryPrivateFlagRequest{index}.Encode();
    SendClientRequestOrStop(handle, packet, NO_SOCKET, nullptr);
    state = QueryPrivateFlagReply::Decode(packet).state;
  }
  ShowMessage(MSG_PRIVATE_FLAG_STATE, {PrivateFlagName(index), OnOff(state)});
}

const char* PrivateFlagName(uint16_t index) {
  for (const PrivateFlag& flag : PRIVATE_FLAGS)
    if (flag.index == index) return flag.name;
  AlertMessage(MSG_UNKNOWN_FLAG_INDEX, {index});
  return "";
}
