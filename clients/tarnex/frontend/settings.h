// The settings record: filled by the option parser, read by every command.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"

constexpr unsigned DATA_FILE_SIZE = 256;
constexpr unsigned FILE_SYSTEM_SIZE = 20;
constexpr unsigned TARGET_PATH_SIZE = 268;

struct SettingsRecord {
  uint16_t SilentMode = 0;                    // 1 = silent
  CardTarget EraseTarget = TARGET_NONE;       // /ES
  uint16_t UnitLimit = 0xFFFF;                // m of /ES:n,m and /TL:n,m; 0xFFFF = all
  uint16_t IdentifySocket = 0xFFFF;           // /DI
  uint16_t ReadVerify = 0;                    // /VR: 1 on, 0 off
  uint16_t ResetTarget = 0xFFFF;              // /FC
  char DataFile[DATA_FILE_SIZE] = "";         // /DF, default extension applied
  uint32_t CardAddress = 0;                   // /A
  uint32_t TransferLength = 0xFFFFFFFF;       // /L; 0xFFFFFFFF = not given
  uint16_t ReadDirection = 1;                 // 1 = /RS (card to file), 0 = /WS
  CardTarget TransferTarget = TARGET_NONE;    // /RS, /WS
  CardTarget FtlTarget = TARGET_NONE;         // /TL
  uint16_t SkipErase = 0;                     // /SE
  char FileSystem[FILE_SYSTEM_SIZE] = "FAT";  // /FS
  uint16_t AssumeYes = 0;                     // /Y; forced to 1 in silent mode
  uint16_t FtlSupport = 1;                    // /FL: 1 on, 0 off
  uint16_t Unmount = 0;                       // /UM
  uint8_t PowerAction = 3;                    // /PS: 1 on, 2 off, 3 query
  uint16_t PowerSocket = 0xFFFF;              // /PS
  CardTarget DirTarget = TARGET_NONE;         // /DD
  CardTarget CopyFromTarget = TARGET_NONE;    // /CF
  CardTarget CopyToTarget = TARGET_NONE;      // /CC
  CardTarget CheckTarget = TARGET_NONE;       // /CH
  CardTarget FormatTarget = TARGET_NONE;      // /FF
  char TargetPath[TARGET_PATH_SIZE] = "";     // /CD
};

extern SettingsRecord Settings;
extern uint16_t ReadVerifyGiven;  // /VR was given
extern uint16_t FtlSupportGiven;  // /FL was given

// Restores the initial values (for tests that parse several command lines).
void ResetSettings();
