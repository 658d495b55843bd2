/*
 * Opens the current user's key, sets one string value and closes the key again; a failure is not
 * reported to the caller.
 */
#include "posthalt/runonce-win32.h"

#include <windows.h>

namespace posthalt {

namespace {

const char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

}  // namespace

void RegisterRunOnce(const char* valueName, const std::string& data) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
    return;
  }
  // The size includes the terminating zero, so "abc" is stored as 4 bytes.
  RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

}  // namespace posthalt
