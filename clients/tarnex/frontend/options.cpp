// The two passes over the command line.
#include "frontend/options.h"

#include <cstring>

#include "cardaccess/drivercontrol.h"
#include "cardaccess/onoffword.h"
#include "console/messagenumbers.h"
#include "frontend/datafilename.h"
#include "frontend/optionsyntax.h"
#include "frontend/optionvalues.h"
#include "frontend/settings.h"
#include "frontend/usage.h"

namespace {

// Moves the later pointers down one slot and puts a null in the freed one, so argv[argc] stays
// null as in the vector main receives. The next argument then sits at index itself.
void RemoveArgument(int& argc, char** argv, int index) {
  for (int i = index; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  --argc;
  argv[argc] = nullptr;
}

// These options carry no value; one given anyway is ignored.
bool TakesNoValue(OptionCode code) {
  // An option left out of this list and given without ':' or '=' is rejected by ParseOne before
  // its switch, so a new option without a value must be added here too.
  return code == OptionName('H') || code == OptionName('Y') || code == OptionName('U', 'H') ||
         code == OptionName('U', 'M') || code == OptionName('S', 'E');
}

// Quotes the whole argument, option name included, where the number errors quote the value text
// alone.
[[noreturn]] void RejectOption(const char* arg) {
  AlertMessage(MSG_BAD_OPTION, {arg});
  EndRun(MSG_BAD_OPTION);  // not reached: a usage error ends the run
}

// 16-bit fields must not silently take the low half of a larger number.
uint16_t CheckWord(uint32_t value, const char* text) {
  // The alert ends the run, so the cast below loses nothing; 0x10000 would otherwise be stored as
  // 0.
  if (value > 0xFFFF) AlertMessage(MSG_BAD_NUMBER, {text});
  return static_cast<uint16_t>(value);
}

// With no end pointer a comma counts as a bad character, and with no ok flag a bad number ends the
// run here.
uint16_t ParseWord(const char* text) {
  return CheckWord(ParseNumber(text, nullptr, nullptr), text);
}

// Socket numbers from 0x8000 up cannot be told from drive letters or "not given".
uint16_t CheckSocket(uint32_t value, const char* text) {
  if (value > 0x7FFF) AlertMessage(MSG_BAD_NUMBER, {text});
  return static_cast<uint16_t>(value);
}

uint16_t ParseSocket(const char* text) {
  return CheckSocket(ParseNumber(text, nullptr, nullptr), text);
}

// /ES:n[,m] and /TL:n[,m]: the m goes to the shared unit limit.
CardTarget ParseTargetWithLimit(char* value) {
  // For /ES:2,10 the value is "2,10": UnitLimit becomes 10, the comma is overwritten, and "2" goes
  // on as the target. Without the cut ParseTarget would refuse the comma, and "E,10" would not
  // pass as a single drive letter. With no comma UnitLimit keeps what it had.
  char* comma = std::strchr(value, ',');
  if (comma != nullptr) {
    Settings.UnitLimit = ParseWord(comma + 1);
    *comma = 0;
  }
  return ParseTarget(value);
}

void CopyText(char* field, size_t capacity, const char* value, const char* arg) {
  size_t length = std::strlen(value);
  // The terminator needs a byte too: the 20-byte FileSystem field takes at most 19 characters. A
  // longer text is refused, not shortened.
  if (length + 1 > capacity) RejectOption(arg);
  std::memcpy(field, value, length + 1);
}

void ParsePower(const char* value) {
  const char* rest = nullptr;
  Settings.PowerSocket = CheckSocket(ParseNumber(value, &rest, nullptr), value);
  // "/PS:3" leaves rest at the terminator and PowerAction untouched, initially 3 for a query;
  // "/PS:3,off" leaves rest at "off" and stores 2.
  if (*rest != 0) Settings.PowerAction = ParseOnOff(rest) ? 1 : 2;
}

// Acts as soon as the parser meets it: later arguments are not parsed, and CheckCardServices,
// which the driver calls after parsing, is not reached.
[[noreturn]] void RunPrivateFlag(const char* value) {
  const char* rest = nullptr;
  uint16_t index = CheckWord(ParseNumber(value, &rest, nullptr), value);
  PrivateFlagCommand(index, rest);
  EndRun(0);
}

[[noreturn]] void ShowHelp(void (*print)()) {
  if (!Settings.SilentMode) print();
  EndRun(0);
}

void ParseOne(char* arg) {
  const char* cursor = arg;
  uint16_t valuePresent = 0;
  OptionCode code = SplitOption(cursor, &valuePresent);
  // "/DI" alone is refused here, as is an argument that yields code 0.
  if (!valuePresent && !TakesNoValue(code)) RejectOption(arg);
  // SplitOption moves a const pointer; its offset gives the same place as writable text, which the
  // target parsers edit.
  char* value = arg + (cursor - arg);

  // Cases without a break call functions that do not return.
  switch (code) {
    case OptionName('H'): ShowHelp(PrintUsage);
    case OptionName('U', 'H'): ShowHelp(PrintExtendedUsage);
    case OptionName('Y'): Settings.AssumeYes = 1; break;
    case OptionName('S', 'E'): Settings.SkipErase = 1; break;
    case OptionName('U', 'M'): Settings.Unmount = 1; break;
    case OptionName('E', 'S'): Settings.EraseTarget = ParseTargetWithLimit(value); break;
    case OptionName('T', 'L'): Settings.FtlTarget = ParseTargetWithLimit(value); break;
    case OptionName('D', 'I'): Settings.IdentifySocket = ParseSocket(value); break;
    case OptionName('F', 'C'): Settings.ResetTarget = ParseSocket(value); break;
    case OptionName('R', 'S'):
    case OptionName('W', 'S'):
      // Both directions share one target, so a second /RS or /WS is refused, even a repeat of the
      // same one.
      if (Settings.TransferTarget != TARGET_NONE) RejectOption(arg);
      Settings.TransferTarget = ParseTarget(value);
      Settings.ReadDirection = (code == OptionName('R', 'S')) ? 1 : 0;
      break;
    case OptionName('D', 'F'):
      // An empty DataFile stands for "not given", which is how a second /DF is noticed.
      if (Settings.DataFile[0] != 0) RejectOption(arg);
      if (!MakeDataFileName(value, Settings.DataFile, sizeof(Settings.DataFile))) {
        RejectOption(arg);
      }
      break;
    case OptionName('A'): Settings.CardAddress = ParseNumber(value, nullptr, nullptr); break;
    case OptionName('L'): Settings.TransferLength = ParseNumber(value, nullptr, nullptr); break;
    case OptionName('F', 'S'):
      CopyText(Settings.FileSystem, sizeof(Settings.FileSystem), value, arg);
      break;
    case OptionName('C', 'D'):
      CopyText(Settings.TargetPath, sizeof(Settings.TargetPath), value, arg);
      break;
    case OptionName('D', 'D'): Settings.DirTarget = ParseTarget(value); break;
    case OptionName('C', 'F'): Settings.CopyFromTarget = ParseTarget(value); break;
    case OptionName('C', 'C'): Settings.CopyToTarget = ParseTarget(value); break;
    case OptionName('C', 'H'): Settings.CheckTarget = ParseTarget(value); break;
    case OptionName('F', 'F'): Settings.FormatTarget = ParseTarget(value); break;
    case OptionName('F', 'L'):
      Settings.FtlSupport = ParseOnOff(value);
      // The flag tells an explicit /FL:on from the initial value, which is also 1.
      FtlSupportGiven = 1;
      break;
    case OptionName('V', 'R'):
      Settings.ReadVerify = ParseOnOff(value);
      ReadVerifyGiven = 1;
      break;
    case OptionName('P', 'S'): ParsePower(value); break;
    case OptionName('P', 'F'): RunPrivateFlag(value);
    // Also takes "/E:1": the pre-pass removes /E only when it has no value.
    default: RejectOption(arg);
  }
}

}  // namespace

void PreScanOptions(int& argc, char** argv, uint16_t& silentMode) {
  int i = 1;
  while (i < argc) {
    const char* cursor = argv[i];
    uint16_t valuePresent = 0;
    OptionCode code = SplitOption(cursor, &valuePresent);
    if (code == OptionName('E') && !valuePresent) {
      // A toggle, so two /E cancel each other.
      silentMode = silentMode ? 0 : 1;
      // The index stays put, because the next argument has moved into this slot; advancing would
      // skip it.
      RemoveArgument(argc, argv, i);
    } else if (code == OptionName('T', 'B') || code == OptionName('T', 'P')) {
      RemoveArgument(argc, argv, i);
    } else {
      ++i;
    }
  }
}

void ParseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) ParseOne(argv[i]);
}
