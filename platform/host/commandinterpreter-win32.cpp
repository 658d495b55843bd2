#include <process.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/beforeoutput.h"
#include "host/commandinterpreter.h"
#include "redirectedstdout.h"

namespace host {

bool RunCommandInterpreter(const char* commandLine) {
  // What the run has printed comes before what the command prints.
  WriteOutStdout();
  std::fflush(nullptr);
  BeforeOutput();  // the command may show the card's files, or read its image
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && comspec[0] != '\0') {
    if (_spawnl(_P_WAIT, comspec, comspec, "/c", commandLine, nullptr) != -1) return true;
    if (errno != ENOENT && errno != EACCES) return false;
  }
  // The p form looks in the current directory first, then along PATH.
  return _spawnlp(_P_WAIT, "cmd.exe", "cmd.exe", "/c", commandLine, nullptr) != -1;
}

}  // namespace host
