// Standard streams that are not open at the start are opened on the null device, so the
// next file the process opens never takes the place of one of them.
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/standardstreams.h"
#include "scratchdirectory.h"

namespace {

bool IsNullDevice(int fd) {
  struct stat opened {};
  struct stat null {};
  return ::fstat(fd, &opened) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(opened.st_mode) &&
         opened.st_rdev == null.st_rdev;
}

TEST(StandardStreams, ThoseClosedAtTheStartAreOpenedOnTheNullDevice) {
  hosttest::ScratchDirectory scratch;
  const std::string file = scratch.File("image");
  const struct {
    bool closed[3];
  } cases[] = {{{false, true, false}},
               {{true, true, true}},
               {{false, false, true}},
               {{true, false, false}},
               {{false, false, false}}};
  for (const auto& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit codes: which check failed.
      struct stat before[3]{};
      for (int fd = 0; fd < 3; ++fd) {
        if (c.closed[fd]) {
          ::close(fd);
        } else if (::fstat(fd, &before[fd]) != 0) {
          ::_exit(10 + fd);  // the test's own streams must be open
        }
      }
      if (!host::OpenMissingStandardStreams()) ::_exit(1);
      for (int fd = 0; fd < 3; ++fd) {
        struct stat now {};
        if (::fstat(fd, &now) != 0) ::_exit(20 + fd);
        if (c.closed[fd] && !IsNullDevice(fd)) ::_exit(30 + fd);
        if (!c.closed[fd] && (now.st_ino != before[fd].st_ino || now.st_dev != before[fd].st_dev))
          ::_exit(40 + fd);  // an open one is left as it was
      }
      const int opened = ::open(file.c_str(), O_RDWR);
      ::_exit(opened > 2 ? 0 : 2);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed " << c.closed[0] << c.closed[1] << c.closed[2];
  }
}

}  // namespace
