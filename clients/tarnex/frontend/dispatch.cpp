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
#include "console/messages.h"
#include "frontend/settings.h"

namespace {

constexpr MessageCode MSG_SOCKET_NOT_DEFINED = MSG_FATAL | 0x33;
constexpr MessageCode MSG_FILE_NOT_DEFINED = MSG_FATAL | 0x34;
constexpr MessageCode MSG_PATH_NOT_DEFINED = MSG_FATAL | 0x35;

struct DispatchLine {
  bool (*requested)();
  void (*run)();
};

void RequirePath() {
  if (Settings.TargetPath[0] == 0) ShowMessageAndStop(MSG_PATH_NOT_DEFINED);
}

// A data file without /RS or /WS is a transfer without a card: it is caught here too.
bool TransferRequested() {
  return Settings.TransferTarget != TARGET_NONE || Settings.DataFile[0] != 0;
}

void RunTransfer() {
  if (Settings.TransferTarget == TARGET_NONE) ShowMessageAndStop(MSG_SOCKET_NOT_DEFINED);
  if (Settings.DataFile[0] == 0) ShowMessageAndStop(MSG_FILE_NOT_DEFINED);
  RawTransfer(Settings.DataFile, Settings.CardAddress, Settings.TransferLength,
              Settings.ReadDirection, Settings.TransferTarget, Settings.AssumeYes);
}

const DispatchLine DISPATCH_TABLE[] = {
    {[] { return Settings.EraseTarget != TARGET_NONE; },
     [] { EraseCard(Settings.EraseTarget, Settings.AssumeYes); }},
    {[] { return Settings.IdentifySocket != 0xFFFF; },
     [] { IdentifyCard(Settings.IdentifySocket); }},
    {[] { return Settings.ResetTarget != 0xFFFF; },
     [] { ForceMediaChangeCommand(Settings.ResetTarget); }},
    {TransferRequested, RunTransfer},
    {[] { return Settings.FtlTarget != TARGET_NONE; },
     [] { FtlFormat(Settings.FtlTarget, Settings.FileSystem, Settings.AssumeYes); }},
    {[] { return Settings.DirTarget != TARGET_NONE; },
     [] {
       ListFfs2Directory({Settings.DirTarget, Settings.TargetPath},
                         {Settings.SilentMode != 0, Settings.AssumeYes != 0});
     }},
    {[] { return Settings.CopyFromTarget != TARGET_NONE; },
     [] {
       RequirePath();
       CopyFromCard({Settings.CopyFromTarget, Settings.TargetPath},
                    {Settings.SilentMode != 0, Settings.AssumeYes != 0});
     }},
    {[] { return Settings.CopyToTarget != TARGET_NONE; },
     [] {
       RequirePath();
       CopyToCard({Settings.CopyToTarget, Settings.TargetPath},
                  {Settings.SilentMode != 0, Settings.AssumeYes != 0});
     }},
    {[] { return Settings.CheckTarget != TARGET_NONE; },
     [] { CheckCard(Settings.CheckTarget, {Settings.SilentMode != 0, Settings.AssumeYes != 0}); }},
    {[] { return Settings.FormatTarget != TARGET_NONE; },
     [] {
       FormatFfs2Card(Settings.FormatTarget, {Settings.SilentMode != 0, Settings.AssumeYes != 0});
     }},
    {[] { return ReadVerifyGiven != 0; }, [] { ReadVerifyCommand(Settings.ReadVerify); }},
    {[] { return FtlSupportGiven != 0; }, [] { FtlSupportCommand(Settings.FtlSupport); }},
    {[] { return Settings.Unmount != 0; }, [] { UnmountAllCommand(); }},
    {[] { return Settings.PowerSocket != 0xFFFF; },
     [] { SocketPowerCommand(Settings.PowerSocket, Settings.PowerAction); }},
};

}  // namespace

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
