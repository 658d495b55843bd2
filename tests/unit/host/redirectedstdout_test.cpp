// Standard output redirected to a pipe leaves the process in whole buffers, each written
// while the output lock is held: what is put in while another process holds the lock
// waits in the buffer and reaches the pipe, complete and in order, once the lock is free.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

TEST(RedirectedStdout, BuffersAreWrittenOutOnlyUnderTheLock) {
  hosttest::ScratchDirectory scratch;
  ::setenv("TMPDIR", scratch.path().c_str(), 1);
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

}  // namespace
