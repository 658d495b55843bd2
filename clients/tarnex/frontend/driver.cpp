// The run: output stream, silent mode, banner, options, Card Services, the operations.
#include "frontend/driver.h"

#include <string>
#include <vector>

#include "cardaccess/volumerelease.h"
#include "console/messages.h"
#include "console/outputfailure.h"
#include "console/outputstream.h"
#include "frontend/banner.h"
#include "frontend/dispatch.h"
#include "frontend/longoptions.h"
#include "frontend/options.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/usage.h"

namespace {

[[noreturn]] void Run(int argc, char** argv) {
  PreScanOptions(argc, argv, Settings.SilentMode);
  Output->silent = Settings.SilentMode != 0;
  // --version wins over every other option, as users of other programs expect.
  if (AsksForVersion(argc, argv)) {
    if (!Settings.SilentMode) PrintVersionLine();
    EndRun(0);
  }
  if (!Settings.SilentMode) PrintBanner();
  ParseOptions(argc, argv);
  CheckCardServices();
  // Nobody answers queries in a silent run.
  if (Settings.SilentMode == 1) Settings.AssumeYes = 1;

  if (!RunRequestedOperations() && !Settings.SilentMode) PrintUsage();
  EndRun(0);
}

}  // namespace

int RunTarnex(int argc, char** argv) {
  ResetSettings();
  // However the run ends, the volumes its commands opened are given back first.
  OnRunEnd(ReleaseCardVolumes);

  // The parser removes arguments and edits value texts: it works on a copy.
  std::vector<std::string> texts(argv, argv + argc);
  std::vector<char*> args;
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);

  ConsoleStream* previous = Output;
  ConsoleStream console(1, "-- MORE --");
  Output = &console;
  int status = 0;
  try {
    Run(argc, args.data());
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  Output = previous;
  return ReportFailedOutput(status);
}
