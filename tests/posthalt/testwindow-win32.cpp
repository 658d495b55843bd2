// Test helper for the restart program's wine cases.
//
//   testwindow open TITLE [--close-after MS] [--refuse-end-session]
//       opens a top-level window titled TITLE, prints "ready PID" on standard output and
//       waits for messages. With --close-after it ends after MS milliseconds
//       ("timer-close"), its window with it, with exit code 0. With --refuse-end-session
//       it answers the system's end-of-session query with "no". Every end-of-session and
//       close message it receives is printed as a line.
//   testwindow run PROGRAM [ARGUMENT...]
//       starts PROGRAM with the arguments (quoted so that the C run-time splits them back
//       unchanged), waits for it and prints "exit-code 0xXXXXXXXX" with the exit code as
//       Windows reports it; its own exit code is the same.
//   testwindow list TITLE
//       prints the process id of every top-level window titled TITLE, one a line, in the
//       order a search continuing after the last window found returns them.
//   testwindow settle TITLE
//       waits until no end-of-session run is left (wine's restart request starts
//       wineboot.exe, which asks every window and waits for the answers), then has the
//       window titled TITLE print "settled": any query such a run sent to that window was
//       answered, and its line printed, before.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kSettledMessage = WM_APP;
constexpr DWORD kSettleTimeoutMs = 60000;
bool refuseEndSession = false;

void Report(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kCloseTimer) break;
      KillTimer(window, kCloseTimer);
      Report("timer-close");
      // The process ends with its window: a destroyed window of a process that lingers
      // stays findable for a while under wine, and the wait cases would race with it.
      ExitProcess(0);
    case WM_QUERYENDSESSION:
      Report(refuseEndSession ? "query-end-session refused" : "query-end-session");
      return refuseEndSession ? FALSE : TRUE;
    case WM_ENDSESSION: Report(wParam != FALSE ? "end-session" : "end-session cancelled"); return 0;
    case WM_CLOSE: Report("close"); break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case kSettledMessage: Report("settled"); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int OpenWindow(int argc, char** argv) {
  const char* title = argv[2];
  UINT closeAfter = 0;
  for (int at = 3; at < argc; ++at) {
    if (std::strcmp(argv[at], "--close-after") == 0 && at + 1 < argc) {
      closeAfter = static_cast<UINT>(std::strtoul(argv[++at], nullptr, 10));
    } else if (std::strcmp(argv[at], "--refuse-end-session") == 0) {
      refuseEndSession = true;
    } else {
      return 1;
    }
  }
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PosthaltTestWindow";
  if (RegisterClassA(&windowClass) == 0) return 2;
  HWND window =
      CreateWindowExA(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 3;
  ShowWindow(window, SW_SHOW);
  if (closeAfter != 0) SetTimer(window, kCloseTimer, closeAfter, nullptr);
  std::printf("ready %lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
  std::fflush(stdout);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

// Quotes one argument by the rules the C run-time uses to split a command line: a run of
// backslashes is doubled before a quote (and before the closing quote), a quote is escaped.
std::string QuoteArgument(const std::string& argument) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

int RunProgram(int argc, char** argv) {
  std::string commandLine;
  for (int at = 2; at < argc; ++at) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += QuoteArgument(argv[at]);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(argv[2], &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", argv[2],
                 static_cast<unsigned long>(GetLastError()));
    return 4;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  std::printf("exit-code 0x%08lX\n", static_cast<unsigned long>(exitCode));
  std::fflush(stdout);
  return static_cast<int>(exitCode);
}

int ListWindows(const char* title) {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, nullptr, title)) != nullptr) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    std::printf("%lu\n", static_cast<unsigned long>(processId));
  }
  std::fflush(stdout);
  return 0;
}

// The id of a running process whose program file is named name, or 0.
DWORD FindProcess(const char* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
       more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

int Settle(const char* title) {
  const DWORD started = GetTickCount();
  while (DWORD processId = FindProcess("wineboot.exe")) {
    if (GetTickCount() - started > kSettleTimeoutMs) return 5;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) continue;  // ended meanwhile
    WaitForSingleObject(process, kSettleTimeoutMs);
    CloseHandle(process);
  }
  HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return 6;
  SendMessageA(window, kSettledMessage, 0, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "open") == 0) return OpenWindow(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return RunProgram(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return ListWindows(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "settle") == 0) return Settle(argv[2]);
  std::fprintf(stderr,
               "usage: testwindow open TITLE [--close-after MS] [--refuse-end-session]\n"
               "       testwindow run PROGRAM [ARGUMENT...]\n"
               "       testwindow list TITLE\n"
               "       testwindow settle TITLE\n");
  return 1;
}
