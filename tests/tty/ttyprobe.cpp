// Exercises the console layer on a real terminal for the pseudo-terminal tests. Each
// sub-command prints READY (or its own first line) before it waits for the test's input.
//
//   ttyprobe lines N   N numbered lines through the paging console, then DONE
//   ttyprobe ask [typeahead]
//                      the query "Continue?" with keys YN; with "typeahead" it waits for a
//                      key pressed before the query first
//   ttyprobe keys N    N keystrokes read one by one, each shown as KEY=xxxx
//   ttyprobe waiting [key]
//                      whether a key is waiting (twice, it is not consumed), then the key;
//                      with "key" it waits for the test's key first
//   ttyprobe break     the break handler registered until a console event arrives
//   ttyprobe disarmed  the break handler registered and unregistered, then a wait
//   ttyprobe cursor    the three cursor modes and their results
//   ttyprobe cursor silent   the same in a silent run
//   ttyprobe wide      16-bit texts: accented, beyond one byte, a surrogate pair, broken pairs
#include <cstdlib>
#include <cstring>

#include "console/interaction.h"
#include "console/outputstream.h"
#include "host/console.h"
#include "host/sleep.h"

namespace {

// The probe waits for the test in real time, whatever clock tarnex runs on; every wait ends
// on what the test sends (a key, a console event) long before this.
constexpr uint32_t PATIENCE_MS = 10000;
constexpr uint32_t POLL_MS = 10;

// Waits until a key is waiting (the test has sent one).
void AwaitKey() {
  for (uint32_t waited = 0; waited < PATIENCE_MS && Output->KeyWaiting() == 0; waited += POLL_MS)
    host::SleepMilliseconds(POLL_MS);
}

int Lines(int count) {
  for (int i = 1; i <= count; ++i) Output->Print("line %02d\n", i);
  Output->Print("DONE\n");
  return 0;
}

int Ask(bool typeAhead) {
  Output->Print("READY\n");
  if (typeAhead) AwaitKey();  // a key pressed before the query is type-ahead
  const char answer = AskUser("Continue?", "YN");
  Output->Print("ANSWER=%c\n", answer);
  return 0;
}

// The keys are read in one key session, as a program reading several keys in a row
// would: a key sent while the previous one is being shown is not echoed either.
int Keys(int count) {
  host::KeyInputSession keyMode;
  Output->Print("READY\n");
  for (int i = 0; i < count; ++i) Output->Print("KEY=%04X\n", Output->WaitKey());
  return 0;
}

int Waiting(bool awaitKey) {
  Output->Print("READY\n");
  if (awaitKey) AwaitKey();
  const uint16_t first = Output->KeyWaiting();
  const uint16_t second = Output->KeyWaiting();
  Output->Print("WAITING=%d,%d\n", first, second);
  if (first != 0) Output->Print("KEY=%04X\n", Output->ReadKey());
  Output->Print("WAITING=%d\n", Output->KeyWaiting());
  return 0;
}

int Break() {
  EnableBreakHandler();
  Output->Print("ARMED\n");
  for (uint32_t waited = 0; waited < PATIENCE_MS && IsBreakRequested() == 0; waited += POLL_MS)
    host::SleepMilliseconds(POLL_MS);
  Output->Print(IsBreakRequested() != 0 ? "BREAK SEEN\n" : "NO BREAK\n");
  DisableBreakHandler();
  return 0;
}

int Disarmed() {
  EnableBreakHandler();
  DisableBreakHandler();
  Output->Print("DISARMED\n");
  host::SleepMilliseconds(PATIENCE_MS);  // a console event now ends the process
  Output->Print("SURVIVED\n");
  return 0;
}

int Cursor(bool silent) {
  Output->silent = silent;
  const uint16_t hidden = SetCursorShape(0);
  const uint16_t block = SetCursorShape(1);
  const uint16_t normal = SetCursorShape(2);
  const uint16_t unknown = SetCursorShape(3);
  Output->silent = false;  // the results are shown all the same
  Output->Print("\nCURSOR=%d,%d,%d,%d\n", hidden, block, normal, unknown);
  return 0;
}

int Wide() {
  static const uint16_t accented[] = {'c', 0xE9, 0};
  static const uint16_t euro[] = {0x20AC, '\n', 0};
  static const uint16_t pair[] = {0xD83D, 0xDE00, 0};
  static const uint16_t broken[] = {0xD800, 'x', 0xDC00, 0};
  Output->Print("%w|%w|%w|%w\n", accented, euro, pair, broken);
  return 0;
}

int Usage() {
  Output->Print(
      "usage: ttyprobe lines N | ask [typeahead] | keys N | waiting [key] | break | "
      "disarmed | cursor [silent] | wide\n");
  return 2;
}

int Dispatch(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* command = argv[1];
  const char* argument = argc > 2 ? argv[2] : "";
  const int count = std::atoi(argument);
  if (std::strcmp(command, "lines") == 0) return Lines(count);
  if (std::strcmp(command, "ask") == 0) return Ask(std::strcmp(argument, "typeahead") == 0);
  if (std::strcmp(command, "keys") == 0) return Keys(count);
  if (std::strcmp(command, "waiting") == 0) return Waiting(std::strcmp(argument, "key") == 0);
  if (std::strcmp(command, "break") == 0) return Break();
  if (std::strcmp(command, "disarmed") == 0) return Disarmed();
  if (std::strcmp(command, "cursor") == 0) return Cursor(std::strcmp(argument, "silent") == 0);
  if (std::strcmp(command, "wide") == 0) return Wide();
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleStream console(1, "-- MORE --");
  Output = &console;
  const int status = Dispatch(argc, argv);
  host::FlushStdout();
  Output = nullptr;
  return status;
}
