// The dispatch table: the order of the operations does not depend on the command line.
#include "frontend/dispatch.h"

#include "cardaccess/drivercontrol.h"
#include "cardaccess/volumes.h"
#include "commands/copyfromcard.h"
#include "commands/copytocard.h"
#include "commands/directorylisting.h"
#include "commands/erasecard.h"
#include "commands/ffs2format.h"
#include "commands/ftlformat.h"
#include "commands/identify.h"
#include "commands/rawtransfer.h"
#include "commands/spacecheck.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/runcontext.h"
#include "frontend/settings.h"

namespace {

// One operation: requested looks at the settings to see whether it was asked for, and run carries
// it out. Both are plain function pointers, so the lambdas in the table cannot capture anything.
struct DispatchLine {
  bool (*requested)();
  void (*run)();
};

// What every command is told besides its own options; read when it runs, after the
// driver has settled silent mode and /Y.
RunContext Context() {
  RunContext run;
  run.silent = Settings.SilentMode != 0;
  run.assumeYes = Settings.AssumeYes != 0;
  return run;
}

// Called from the run step of the copy commands, so operations earlier in the table have already
// been carried out when a missing path is noticed.
void RequirePath() {
  if (Settings.TargetPath[0] == 0) ShowMessageAndStop(MSG_PATH_NOT_DEFINED);
}

// A data file without /RS or /WS is a transfer without a card: it is caught here too.
bool TransferRequested() {
  return Settings.TransferTarget != TARGET_NONE || Settings.DataFile[0] != 0;
}

void RunTransfer() {
  // The target is tested first: a data file alone reports the missing socket, a target alone the
  // missing file.
  if (Settings.TransferTarget == TARGET_NONE) ShowMessageAndStop(MSG_SOCKET_NOT_DEFINED);
  if (Settings.DataFile[0] == 0) ShowMessageAndStop(MSG_FILE_NOT_DEFINED);
  RawTransferOptions options;
  options.fileName = Settings.DataFile;
  options.address = Settings.CardAddress;
  options.length = Settings.TransferLength;
  options.readDirection = Settings.ReadDirection;
  options.target = Settings.TransferTarget;
  RawTransfer(options, Context());
}

void RunFtlFormat() {
  FtlFormatOptions options;
  options.target = Settings.FtlTarget;
  options.fileSystem = Settings.FileSystem;
  options.unitLimit = Settings.UnitLimit;
  options.skipErase = Settings.SkipErase != 0;
  FtlFormat(options, Context());
}

// Lines run from top to bottom, so a command line that asks for both an erase and a raw transfer
// erases first. Targets use TARGET_NONE for "not asked" and sockets use 0xFFFF, which leaves
// socket 0 usable. Read-verify and FTL support have separate Given flags, so whatever value was
// set reaches the command.
const DispatchLine DISPATCH_TABLE[] = {
    {[] { return Settings.EraseTarget != TARGET_NONE; },
     [] { EraseCard(Settings.EraseTarget, Settings.UnitLimit, Context()); }},
    {[] { return Settings.IdentifySocket != 0xFFFF; },
     [] { IdentifyCard(Settings.IdentifySocket, Context()); }},
    {[] { return Settings.ResetTarget != 0xFFFF; },
     [] { ForceMediaChangeCommand(Settings.ResetTarget, Context()); }},
    {TransferRequested, RunTransfer},
    {[] { return Settings.FtlTarget != TARGET_NONE; }, RunFtlFormat},
    {[] { return Settings.DirTarget != TARGET_NONE; },
     [] {
       // No RequirePath here: unlike the copies, a listing is passed an empty path as it stands.
       ListFfs2Directory({Settings.DirTarget, Settings.TargetPath}, Context());
     }},
    {[] { return Settings.CopyFromTarget != TARGET_NONE; },
     [] {
       RequirePath();
       CopyFromCard({Settings.CopyFromTarget, Settings.TargetPath}, Context());
     }},
    {[] { return Settings.CopyToTarget != TARGET_NONE; },
     [] {
       RequirePath();
       CopyToCard({Settings.CopyToTarget, Settings.TargetPath}, Context());
     }},
    {[] { return Settings.CheckTarget != TARGET_NONE; },
     [] { CheckCard(Settings.CheckTarget, Context()); }},
    {[] { return Settings.FormatTarget != TARGET_NONE; },
     [] {
       // UnitLimit is shared with the erase and the FTL format, so one value serves all of them in
       // a run.
       FormatFfs2Card({Settings.FormatTarget, Settings.UnitLimit}, Context());
     }},
    {[] { return ReadVerifyGiven != 0; }, [] { ReadVerifyCommand(Settings.ReadVerify); }},
    {[] { return FtlSupportGiven != 0; }, [] { FtlSupportCommand(Settings.FtlSupport); }},
    {[] { return Settings.Unmount != 0; }, [] { UnmountAllCommand(Context()); }},
    {[] { return Settings.PowerSocket != 0xFFFF; },
     [] { SocketPowerCommand(Settings.PowerSocket, Settings.PowerAction); }},
};

}  // namespace

// Runs every requested operation, not just the first, and returns false when none was requested.
// Each request is tested only when its line is reached, so a setting changed by an earlier
// operation counts for the later ones.
bool RunRequestedOperations() {
  bool anythingRan = false;
  for (const DispatchLine& line : DISPATCH_TABLE) {
    if (line.requested()) {
      line.run();
      anythingRan = true;
    }
  }
  return anythingRan;
}
