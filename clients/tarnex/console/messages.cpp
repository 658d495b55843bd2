// Reporting a message: the label, the text, the bell, the hint line, and the end of the run
// for the error classes.
#include "console/messages.h"

#include "console/outputstream.h"
#include "host/console.h"

namespace {

// Turns a message code and its arguments into output on the shared stream and, for the error
// classes, into the end of the run. The class bits choose the label and the hint line, and the
// masked number chooses the text. EndRun finishes by throwing, so code after ShowMessageAndStop or
// AlertMessage is reached only for codes outside the error classes.
constexpr char HINT_LINE[] = "         Type TARNEX /? for help\n";

void (*RunEndRelease)() = nullptr;

bool Silent() {
  // Also false when there is no stream, so callers test Output separately.
  return Output != nullptr && Output->silent;
}

bool IsErrorClass(MessageCode code) {
  return (code & MSG_ERROR_CLASS) != 0;
}

void PrintText(MessageCode code, std::initializer_list<PrintArg> args) {
  const char* text = MessageText(code & MSG_NUMBER_MASK);
  if (text != nullptr) Output->Printf(text, PrintArgs(args));
}

}  // namespace

void ShowMessage(MessageCode code, std::initializer_list<PrintArg> args, bool bell) {
  if (Silent() || Output == nullptr) return;
  if ((code & MSG_PLAIN) == 0) {
    Output->Print("\n");
    if (IsErrorClass(code)) Output->Print("ERROR:   ");
  }
  PrintText(code, args);
  if (bell) Output->Print("\a");
}

void ShowMessageAndStop(MessageCode code, std::initializer_list<PrintArg> args, bool bell) {
  ShowMessage(code, args, bell);
  if ((code & MSG_USAGE) != 0 && !Silent() && Output != nullptr) Output->Print(HINT_LINE);
  // Kept outside the silent test, so a silent run still ends with the message's status.
  if (IsErrorClass(code)) EndRun(code);
}

// Seen even in silent mode.
void AlertMessage(MessageCode code, std::initializer_list<PrintArg> args) {
  if (Output != nullptr) {
    if ((code & MSG_PLAIN) == 0) {
      Output->Print("\n");
      Output->Print(IsErrorClass(code) ? "ERROR:\a   " : "WARNING: ");
    }
    PrintText(code, args);
    if ((code & MSG_USAGE) != 0) Output->Print(HINT_LINE);
  }
  if (IsErrorClass(code)) EndRun(code);
}

void OnRunEnd(void (*release)()) {
  // Holds a single function: a later call replaces the earlier one.
  RunEndRelease = release;
}

void EndRun(MessageCode code) {
  if (RunEndRelease != nullptr) RunEndRelease();
  host::FlushStdout();
  throw RunEnded{static_cast<int>(code & 0xFFFF)};
}
