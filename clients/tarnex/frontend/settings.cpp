/*
 * Keeps the settings as globals and restores their initial values together.
 */
#include "frontend/settings.h"

SettingsRecord Settings;
uint16_t ReadVerifyGiven = 0;
uint16_t FtlSupportGiven = 0;

void ResetSettings() {
  Settings = SettingsRecord();
  ReadVerifyGiven = 0;
  FtlSupportGiven = 0;
}
