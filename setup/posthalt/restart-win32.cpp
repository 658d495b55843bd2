#include "posthalt/restart-win32.h"

#include <windows.h>

#include "posthalt/scopedhandle-win32.h"

namespace posthalt {

namespace {

void EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return;
  }
  ScopedHandle ownedToken(token);
  TOKEN_PRIVILEGES privileges{};
  if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
    return;
  }
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  AdjustTokenPrivileges(ownedToken.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

void RequestRestart() {
  // Without the privilege the request may still be granted (or refused): ask anyway.
  EnableShutdownPrivilege();
  ExitWindowsEx(EWX_REBOOT, 0);
}

}  // namespace posthalt
