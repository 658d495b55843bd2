// The named mutex of formatted prints on POSIX: a lock file in a directory of the user's
// own in the runtime or temporary directory, exclusive between processes, nesting within
// one, never reached through a link, never anything another user can hold.
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/outputstream.h"
#include "host/namedmutex.h"

namespace {

const char LOCK_NAME[] = "TSR_STrace_Sync";

// The directory of the lock files under a temporary (or runtime) directory.
std::string LockDirectory(const std::string& base) {
  return base + "/tarnex-" + std::to_string(::geteuid());
}

// A temporary directory of its own as TMPDIR, and no runtime directory, so no other run
// shares the lock file.
class NamedMutex : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = runtime != nullptr;
    if (hadRuntime_) oldRuntime_ = runtime;
    ::unsetenv("XDG_RUNTIME_DIR");
    char pattern[] = "/tmp/tarnex-mutex-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* old = std::getenv("TMPDIR");
    hadTmpdir_ = old != nullptr;
    if (hadTmpdir_) oldTmpdir_ = old;
    ::setenv("TMPDIR", dir_.c_str(), 1);
    ::alarm(20);  // a lock that never comes ends the test program instead of hanging it
  }
  void TearDown() override {
    ::alarm(0);
    if (hadRuntime_) ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    if (hadTmpdir_) {
      ::setenv("TMPDIR", oldTmpdir_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string LockFile() const { return LockDirectory(dir_) + "/" + LOCK_NAME; }
  // The lock directory made ahead, for something to be put into it.
  void MakeLockDirectory() const { ASSERT_EQ(::mkdir(LockDirectory(dir_).c_str(), 0700), 0); }

  std::string dir_;
  std::string oldRuntime_;
  bool hadRuntime_ = false;
  std::string oldTmpdir_;
  bool hadTmpdir_ = false;
};

bool ReadableWithin(int fd, int ms) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, ms) == 1;
}

int ExitStatusOf(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NamedMutex, LockFileLivesInADirectoryOfTheUsersOwn) {
  host::NamedMutexLock lock(LOCK_NAME);
  EXPECT_TRUE(lock.Held());
  struct stat info {};
  ASSERT_EQ(::lstat(LockDirectory(dir_).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  ASSERT_EQ(::lstat(LockFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_NE(::lstat(Path(LOCK_NAME).c_str(), &info), 0) << "a lock file in the shared directory";
}

TEST_F(NamedMutex, SecondProcessWaitsUntilTheFirstReleases) {
  // The first lock of the run opens the lock file; later ones reuse its descriptor.
  for (const int earlierLocks : {0, 3}) {
    const std::string sub = Path(("earlier" + std::to_string(earlierLocks)).c_str());
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    ::setenv("TMPDIR", sub.c_str(), 1);
    for (int i = 0; i < earlierLocks; ++i) ASSERT_TRUE(host::NamedMutexLock(LOCK_NAME).Held());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    auto* first = new host::NamedMutexLock(LOCK_NAME);
    ASSERT_TRUE(first->Held());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      host::NamedMutexLock second(LOCK_NAME);
      const char mark = second.Held() ? 'L' : 'x';
      ::write(ready[1], &mark, 1);
      ::_exit(0);
    }
    EXPECT_FALSE(ReadableWithin(ready[0], 300))
        << "the child got the lock while it was held, after " << earlierLocks;
    delete first;
    ASSERT_TRUE(ReadableWithin(ready[0], 5000));
    char mark = 0;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    EXPECT_EQ(mark, 'L');
    EXPECT_EQ(ExitStatusOf(child), 0);
    ::close(ready[0]);
    ::close(ready[1]);
  }
}

// What stands at the name is looked at when a run opens the lock file, at its first lock:
// a run that has opened it keeps locking that file, whatever is put at the name later, and
// never follows a link put there; a new run (here a child) opens the name as it then is.
TEST_F(NamedMutex, ANameReplacedAfterTheFirstLockIsLookedAtByTheNextRunOnly) {
  struct ReplacedCase {
    const char* what;
    bool newRunLocks;
  };
  const ReplacedCase cases[] = {
      {"link", false},
      {"fifo", false},
      {"removed", true},
      {"file", true},
  };
  for (const ReplacedCase& c : cases) {
    const std::string sub = Path(c.what);
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    ::setenv("TMPDIR", sub.c_str(), 1);
    const std::string lockFile = LockDirectory(sub) + "/" + LOCK_NAME;
    const std::string target = LockDirectory(sub) + "/target";
    ASSERT_TRUE(host::NamedMutexLock(LOCK_NAME).Held()) << c.what;
    ASSERT_EQ(::unlink(lockFile.c_str()), 0);
    const std::string what = c.what;
    if (what == "link") {
      ASSERT_EQ(::symlink(target.c_str(), lockFile.c_str()), 0);
    } else if (what == "fifo") {
      ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
    } else if (what == "file") {
      ASSERT_EQ(::close(::creat(lockFile.c_str(), 0600)), 0);
    }

    EXPECT_TRUE(host::NamedMutexLock(LOCK_NAME).Held()) << c.what;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(host::NamedMutexLock(LOCK_NAME).Held() ? 1 : 0);
    EXPECT_EQ(ExitStatusOf(child), c.newRunLocks ? 1 : 0) << c.what;
    struct stat info {};
    EXPECT_NE(::lstat(target.c_str(), &info), 0) << c.what << ": the link was followed";
  }
}

TEST_F(NamedMutex, NestedLockInOneProcessDoesNotWaitForItself) {
  host::NamedMutexLock outer(LOCK_NAME);
  ASSERT_TRUE(outer.Held());
  {
    host::NamedMutexLock inner(LOCK_NAME);
    EXPECT_TRUE(inner.Held());
  }
  // Still held by the outer lock: another process must wait.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(LockFile().c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  EXPECT_EQ(ExitStatusOf(child), 0);
}

TEST_F(NamedMutex, LinkUnderTheNameIsNeverFollowed) {
  MakeLockDirectory();
  const std::string target = Path("elsewhere");
  ASSERT_EQ(::symlink(target.c_str(), LockFile().c_str()), 0);
  host::NamedMutexLock lock(LOCK_NAME);
  EXPECT_FALSE(lock.Held());
  struct stat info {};
  EXPECT_NE(::lstat(target.c_str(), &info), 0) << "the link's target was created";
}

TEST_F(NamedMutex, OnlyARegularFileServesAsTheLock) {
  MakeLockDirectory();
  ASSERT_EQ(::mkfifo(LockFile().c_str(), 0600), 0);
  host::NamedMutexLock lock(LOCK_NAME);  // must not block on the FIFO
  EXPECT_FALSE(lock.Held());
}

// Another user can neither make nor hold the lock: what stands under the names and is
// not the user's own is refused, and the lock is not taken rather than waited for.
TEST_F(NamedMutex, ADirectoryOrFileNotTheUsersOwnIsRefused) {
  struct RefusedCase {
    const char* what;
    bool needsRoot;  // only root can give a file to another user
  };
  const RefusedCase cases[] = {
      {"directory open to others", false}, {"directory through a link", false},
      {"directory of another user", true}, {"file of another user", true},
      {"file not regular", false},
  };
  const uid_t otherUser = 65534;
  for (const RefusedCase& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    const std::string what = c.what;
    const std::string sub = Path(("refused-" + std::to_string(&c - cases)).c_str());
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    ::setenv("TMPDIR", sub.c_str(), 1);
    const std::string lockDir = LockDirectory(sub);
    const std::string lockFile = lockDir + "/" + LOCK_NAME;
    if (what == "directory through a link") {
      ASSERT_EQ(::mkdir((sub + "/real").c_str(), 0700), 0);
      ASSERT_EQ(::symlink((sub + "/real").c_str(), lockDir.c_str()), 0);
    } else {
      ASSERT_EQ(::mkdir(lockDir.c_str(), 0700), 0);
    }
    if (what == "directory open to others") {
      ASSERT_EQ(::chmod(lockDir.c_str(), 0755), 0);
    }
    if (what == "file of another user") {
      ASSERT_EQ(::close(::creat(lockFile.c_str(), 0600)), 0);
      ASSERT_EQ(::chown(lockFile.c_str(), otherUser, otherUser), 0);
    }
    if (what == "file not regular") {
      ASSERT_EQ(::mkdir(lockFile.c_str(), 0700), 0);
    }
    if (what == "directory of another user") {
      ASSERT_EQ(::chown(lockDir.c_str(), otherUser, otherUser), 0);
    }
    host::NamedMutexLock lock(LOCK_NAME);
    EXPECT_FALSE(lock.Held()) << c.what;
  }
}

TEST_F(NamedMutex, TheRuntimeDirectoryComesBeforeTheTemporaryOne) {
  const std::string runtime = Path("runtime");
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  {
    host::NamedMutexLock lock(LOCK_NAME);
    EXPECT_TRUE(lock.Held());
  }
  struct stat info {};
  EXPECT_EQ(::lstat((LockDirectory(runtime) + "/" + LOCK_NAME).c_str(), &info), 0);
  EXPECT_NE(::lstat(LockDirectory(dir_).c_str(), &info), 0);
  ::setenv("XDG_RUNTIME_DIR", "relative/not/used", 1);
  {
    host::NamedMutexLock lock(LOCK_NAME);
    EXPECT_TRUE(lock.Held());
  }
  EXPECT_EQ(::lstat(LockFile().c_str(), &info), 0);
  ::unsetenv("XDG_RUNTIME_DIR");
}

// True when another process could take the lock now.
bool FreeForOthers(const std::string& lockFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(lockFile.c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  return ExitStatusOf(child) == 0;
}

TEST_F(NamedMutex, ReleasedGivesUpEveryHeldLockUntilItEnds) {
  host::NamedMutexLock outer(LOCK_NAME);
  host::NamedMutexLock inner(LOCK_NAME);
  ASSERT_TRUE(outer.Held() && inner.Held());
  EXPECT_FALSE(FreeForOthers(LockFile()));
  {
    host::NamedMutexesReleased released;
    EXPECT_TRUE(FreeForOthers(LockFile())) << "still held while set aside";
    {
      // A lock taken meanwhile (a signal handler's) takes the mutex itself.
      host::NamedMutexLock nested(LOCK_NAME);
      EXPECT_TRUE(nested.Held());
      EXPECT_FALSE(FreeForOthers(LockFile()));
    }
  }
  EXPECT_FALSE(FreeForOthers(LockFile())) << "not taken back";
}

TEST_F(NamedMutex, NamesThatAreNoPlainFileNameAreRefused) {
  for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
    host::NamedMutexLock lock(name);
    EXPECT_FALSE(lock.Held()) << "'" << name << "'";
  }
  host::NamedMutexLock none(nullptr);
  EXPECT_FALSE(none.Held());
}

// Writes each character to a shared file with a pause, so unserialised prints would mix.
class SlowFileStream : public OutputStream {
 public:
  explicit SlowFileStream(int fd) : OutputStream(0, nullptr, 0), fd_(fd) {}
  void RawPutChar(char ch) override {
    ::write(fd_, &ch, 1);
    ::usleep(200);
  }

 private:
  int fd_;
};

TEST_F(NamedMutex, PrintsOfTwoProcessesNeverInterleave) {
  const std::string file = Path("printed");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  const std::string a(100, 'a');
  const std::string b(100, 'b');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  SlowFileStream stream(fd);
  const std::string& mine = child == 0 ? b : a;
  for (int i = 0; i < 5; ++i) stream.Print("%s", mine.c_str());
  if (child == 0) ::_exit(0);
  EXPECT_EQ(ExitStatusOf(child), 0);
  ::close(fd);

  std::string printed;
  char buffer[512];
  const int in = ::open(file.c_str(), O_RDONLY);
  for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
  ::close(in);
  ASSERT_EQ(printed.size(), 1000u);
  for (size_t run = 0; run < printed.size(); run += 100) {
    EXPECT_EQ(printed.substr(run, 100), std::string(100, printed[run])) << "print " << run / 100;
  }
}

}  // namespace
