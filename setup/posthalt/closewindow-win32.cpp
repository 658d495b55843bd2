/*
 * Finds a window by its title and by text in its process's image path, waits for it to go, ends
 * its process if it stays, and then asks for a restart. The search and the wait get their system
 * calls as lambdas. The restart is requested even when no window matched.
 */
#include "posthalt/closewindow-win32.h"

#include <windows.h>

#include <string>
#include <utility>

#include "posthalt/ansitext.h"
#include "posthalt/processimage-win32.h"
#include "posthalt/restart-win32.h"
#include "posthalt/scopedhandle-win32.h"
#include "posthalt/targetsearch.h"

namespace posthalt {

namespace {

constexpr DWORD kPauseMilliseconds = 100;
constexpr UINT kEndedProcessExitCode = 0xFFFFFFFF;

bool IsAnsiLeadByte(uint8_t byte) {
  return IsDBCSLeadByte(byte) != FALSE;
}

HWND ToHwnd(WindowId window) {
  return reinterpret_cast<HWND>(window);
}
WindowId ToWindowId(HWND window) {
  return reinterpret_cast<WindowId>(window);
}

}  // namespace

void CloseWindowAndRestart(const PosthaltOptions& options) {
  const std::string path = LowerAnsi(options.path, &IsAnsiLeadByte);
  ScopedHandle targetProcess;

  const WindowId target = FindTargetWindow(
      [&options](WindowId after) {
        // With a null parent the search covers top-level windows; it goes on behind `after`, or
        // starts at the first when that is 0.
        return ToWindowId(FindWindowExA(nullptr, ToHwnd(after), nullptr, options.title.c_str()));
      },
      [&path, &targetProcess](WindowId window) {
        DWORD processId = 0;
        if (GetWindowThreadProcessId(ToHwnd(window), &processId) == 0) return false;
        std::string imagePath;
        ScopedHandle process;
        if (!GetProcessImagePath(processId, imagePath, process)) return false;
        // Only A to Z match regardless of case; other letters in the path must agree byte for
        // byte.
        if (!ContainsAnsi(LowerAnsi(imagePath, &IsAnsiLeadByte), path, &IsAnsiLeadByte)) {
          return false;
        }
        targetProcess = std::move(process);
        return true;
      });

  const bool stillThere =
      target != 0 && WaitForWindowToGo(
                         options.waitCount, [target] { return IsWindow(ToHwnd(target)) != FALSE; },
                         [] { Sleep(kPauseMilliseconds); });
  if (stillThere) {
    // The handle opened when the process was examined: it still names that process.
    TerminateProcess(targetProcess.Get(), kEndedProcessExitCode);
  }
  RequestRestart();
}

}  // namespace posthalt
