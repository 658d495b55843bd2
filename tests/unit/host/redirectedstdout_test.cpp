// Standard output redirected to a pipe leaves the process in whole buffers, each written
// while the output lock is held: what is put in while another process holds the lock
// waits in the buffer and reaches the pipe, complete and in order, once the lock is free.
// A pipe that is full is waited for without the lock; a write that fails is kept and what
// follows dropped; a terminating signal writes the buffer out before it ends the process.
// The work registered to run before output runs before every write-out, the handler's too.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/beforeoutput.h"
#include "host/breakflag.h"
#include "host/console.h"
#include "host/namedmutex.h"
#include "scratchdirectory.h"

namespace {

const char LOCK_NAME[] = "redirected-output-test";

bool ReadableWithin(int fd, int ms) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, ms) == 1;
}

std::string ReadToEnd(int fd) {
  std::string all;
  char chunk[1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return all;
    all.append(chunk, static_cast<size_t>(got));
  }
}

// Sets an environment variable (or removes it, for null) and puts it back when it ends.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvironmentSetting() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(RedirectedStdout, BuffersAreWrittenOutOnlyUnderTheLock) {
  hosttest::ScratchDirectory scratch;
  EnvironmentSetting tmpdir("TMPDIR", scratch.path().c_str());
  EnvironmentSetting runtime("XDG_RUNTIME_DIR", nullptr);
  ::alarm(20);  // a lock that never comes ends the test program instead of hanging it
  int data[2];
  int ready[2];
  ASSERT_EQ(::pipe(data), 0);
  ASSERT_EQ(::pipe(ready), 0);
  std::string expected(100, 'a');
  for (int i = 0; i < 5000; ++i) expected += static_cast<char>('0' + i % 10);

  auto* held = new host::NamedMutexLock(LOCK_NAME);
  ASSERT_TRUE(held->Held());
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(data[1], STDOUT_FILENO);
    ::close(data[0]);
    ::close(data[1]);
    ::close(ready[0]);
    host::SetStdoutLock(LOCK_NAME);
    const bool buffered = !host::StdoutWrittenAtOnce();
    for (size_t i = 0; i < 100; ++i) host::WriteStdout(expected[i]);
    // Put in without waiting for the lock: less than a buffer.
    const char mark = buffered ? 'B' : 'x';
    (void)!::write(ready[1], &mark, 1);
    for (size_t i = 100; i < expected.size(); ++i) host::WriteStdout(expected[i]);
    host::FlushStdout();
    ::_exit(0);
  }
  ::close(data[1]);
  ::close(ready[1]);
  ASSERT_TRUE(ReadableWithin(ready[0], 5000)) << "putting output in waited for the lock";
  char mark = 0;
  ASSERT_EQ(::read(ready[0], &mark, 1), 1);
  EXPECT_EQ(mark, 'B');
  EXPECT_FALSE(ReadableWithin(data[0], 300)) << "output written while another process held it";
  delete held;
  EXPECT_EQ(ReadToEnd(data[0]), expected);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::alarm(0);
  ::close(data[0]);
  ::close(ready[0]);
}

int WaitStatusOf(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string Numbered(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Runs `body` in a child whose standard output is `out`, under a lock directory of its
// own; the child ends with the status `body` returns.
template <typename Body>
pid_t StartWithStdout(int out, Body body) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    host::SetStdoutLock(LOCK_NAME);
    ::_exit(body());
  }
  return child;
}

class RedirectedStdoutChild : public ::testing::Test {
 protected:
  void SetUp() override {
    ::alarm(20);  // a wait that never ends ends the test program instead of hanging it
  }
  void TearDown() override { ::alarm(0); }

  std::string LockFile() const {
    return scratch_.path().string() + "/tarnex-" + std::to_string(::geteuid()) + "/" + LOCK_NAME;
  }

  hosttest::ScratchDirectory scratch_;
  EnvironmentSetting tmpdir_{"TMPDIR", scratch_.path().c_str()};
  EnvironmentSetting runtime_{"XDG_RUNTIME_DIR", nullptr};
};

int PendingIn(int fd) {
  int pending = 0;
  return ::ioctl(fd, FIONREAD, &pending) == 0 ? pending : -1;
}

TEST_F(RedirectedStdoutChild, AFullPipeIsWaitedForWithoutTheLock) {
  int data[2];
  ASSERT_EQ(::pipe(data), 0);
  const int page = ::fcntl(data[1], F_SETPIPE_SZ, 4096);
  ASSERT_GE(page, 4096);
  const std::string expected = Numbered(static_cast<size_t>(page) * 3 + 100);
  const pid_t child = StartWithStdout(data[1], [&] {
    for (char c : expected) host::WriteStdout(c);
    host::FlushStdout();
    return 0;
  });
  ::close(data[1]);
  while (PendingIn(data[0]) < page) ::usleep(1000);
  // The child now waits for the pipe to drain; the lock must be free meanwhile.
  const int fd = ::open(LockFile().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  bool taken = false;
  for (int tries = 0; tries < 5000 && !taken; ++tries) {
    taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!taken) ::usleep(1000);
  }
  EXPECT_TRUE(taken) << "the lock is held while the output waits";
  // Held here, it keeps the drained child from writing until it is released.
  char first[64];
  ASSERT_EQ(::read(data[0], first, sizeof first), static_cast<ssize_t>(sizeof first));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  EXPECT_EQ(std::string(first, sizeof first) + ReadToEnd(data[0]), expected);
  const int status = WaitStatusOf(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(data[0]);
}

TEST_F(RedirectedStdoutChild, AFailedWriteIsKeptAndAGoneReaderIsNot) {
  struct Case {
    const char* what;
    int expected;
  };
  for (const Case& c : {Case{"/dev/full", ENOSPC}, Case{"closed pipe", 0}, Case{"pipe", 0}}) {
    const std::string what = c.what;
    int out = -1;
    int data[2] = {-1, -1};
    if (what == "/dev/full") {
      out = ::open("/dev/full", O_WRONLY);
    } else {
      ASSERT_EQ(::pipe(data), 0);
      out = data[1];
      if (what == "closed pipe") ::close(data[0]);
    }
    ASSERT_GE(out, 0);
    const pid_t child = StartWithStdout(out, [] {
      for (char c : Numbered(10000)) host::WriteStdout(c);
      host::FlushStdout();
      return host::StdoutWriteFailure() & 0xFF;
    });
    ::close(out);
    if (what == "pipe") {
      EXPECT_EQ(ReadToEnd(data[0]), Numbered(10000));
      ::close(data[0]);
    }
    const int status = WaitStatusOf(child);
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.expected) << c.what;
  }
}

// The buffer is written out before the signal ends the process, which still ends by it;
// while the break flag is on the signal only sets it, and a signal ignored at the start
// stays ignored.
TEST_F(RedirectedStdoutChild, ATerminatingSignalWritesOutTheBufferFirst) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int data[2];
    ASSERT_EQ(::pipe(data), 0);
    const pid_t child = StartWithStdout(data[1], [signal] {
      for (char c : std::string("before the break ")) host::WriteStdout(c);
      static volatile uint16_t requested = 0;
      host::EnableBreakFlag(&requested);
      ::raise(signal);
      host::DisableBreakFlag();
      if (requested != 1) return 3;
      for (char c : std::string("and after it")) host::WriteStdout(c);
      ::raise(signal);
      return 4;  // not reached: the signal ends the process
    });
    ::close(data[1]);
    EXPECT_EQ(ReadToEnd(data[0]), "before the break and after it") << signal;
    ::close(data[0]);
    const int status = WaitStatusOf(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << signal << ": wait status " << status;
  }
  int data[2];
  ASSERT_EQ(::pipe(data), 0);
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    ::dup2(data[1], STDOUT_FILENO);
    host::SetStdoutLock(LOCK_NAME);
    host::WriteStdout('x');
    ::raise(SIGHUP);
    host::WriteStdout('y');
    host::FlushStdout();
    ::_exit(0);
  }
  ::close(data[1]);
  EXPECT_EQ(ReadToEnd(data[0]), "xy");
  ::close(data[0]);
  const int status = WaitStatusOf(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// Bytes held back elsewhere (the card bay's) must be out before anything is shown: the
// registered work marks the pipe before each write-out, and only when there are bytes.
TEST_F(RedirectedStdoutChild, TheWorkBeforeOutputRunsBeforeEveryWriteOut) {
  int data[2];
  ASSERT_EQ(::pipe(data), 0);
  const pid_t child = StartWithStdout(data[1], [] {
    host::SetBeforeOutput([] { (void)!::write(STDOUT_FILENO, "|", 1); });
    host::WriteStdout('a');
    host::WriteStdout('b');
    host::FlushStdout();
    host::FlushStdout();  // nothing left: no work
    host::WriteStdout('c');
    ::raise(SIGTERM);  // the handler writes out "c"
    return 4;
  });
  ::close(data[1]);
  EXPECT_EQ(ReadToEnd(data[0]), "|ab|c");
  ::close(data[0]);
  const int status = WaitStatusOf(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
}

}  // namespace
