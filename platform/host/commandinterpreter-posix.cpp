#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/beforeoutput.h"
#include "host/commandinterpreter.h"
#include "redirectedstdout.h"

namespace host {
namespace {

constexpr char FALLBACK_INTERPRETER[] = "cmd.exe";
constexpr char FALLBACK_IN_CURRENT_DIRECTORY[] = "./cmd.exe";
constexpr int EXEC_FAILED_STATUS = 127;

bool WorthAnotherTry(int error) {
  return error == ENOENT || error == EACCES || error == ENOTDIR;
}

// In the child: becomes the interpreter, or returns the errno of the last attempt. Only
// async-signal-safe calls from here on.
int BecomeInterpreter(const char* comspec, const char* commandLine) {
  if (comspec != nullptr && comspec[0] != '\0') {
    char* const argv[] = {const_cast<char*>(comspec), const_cast<char*>("/c"),
                          const_cast<char*>(commandLine), nullptr};
    ::execv(comspec, argv);
    if (!WorthAnotherTry(errno)) return errno;
  }
  char* const argv[] = {const_cast<char*>(FALLBACK_INTERPRETER), const_cast<char*>("/c"),
                        const_cast<char*>(commandLine), nullptr};
  ::execv(FALLBACK_IN_CURRENT_DIRECTORY, argv);
  if (!WorthAnotherTry(errno)) return errno;
  ::execvp(FALLBACK_INTERPRETER, argv);
  return errno;
}

void CloseQuietly(int fd) {
  while (::close(fd) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool RunCommandInterpreter(const char* commandLine) {
  // What the run has printed comes before what the command prints.
  WriteOutStdout();
  std::fflush(nullptr);
  BeforeOutput();  // the command may show the card's files, or read its image
  const char* comspec = std::getenv("COMSPEC");

  // The child reports a failed start through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe(report) != 0) return false;
  ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);

  const pid_t child = ::fork();
  if (child < 0) {
    CloseQuietly(report[0]);
    CloseQuietly(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    // This process ignores a closed pipe for itself; the interpreter gets the default.
    ::signal(SIGPIPE, SIG_DFL);
    const int error = BecomeInterpreter(comspec, commandLine);
    while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(EXEC_FAILED_STATUS);
  }

  CloseQuietly(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  CloseQuietly(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return got == 0;
}

}  // namespace host
