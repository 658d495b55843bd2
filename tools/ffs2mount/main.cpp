// ffs2mount IMAGE MOUNTPOINT: an FFS2 card image as a file system, through FUSE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ffs2/volume.h"
#include "fileoperations.h"
#include "imagelock.h"
#include "imagemedia.h"
#include "mountedcard.h"
#include "mountoptions.h"

#define FUSE_USE_VERSION 312
#include <fuse_lowlevel.h>

namespace {

const char* const PROGRAM = "ffs2mount";
const char* const VERSION = "7.0";

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: %s [-f] [-d] [-o OPTION[,OPTION...]] IMAGE MOUNTPOINT\n"
               "Mounts the FFS2 card image IMAGE on MOUNTPOINT; fusermount3 -u MOUNTPOINT\n"
               "unmounts it.\n"
               "\n"
               "Options of ffs2mount:\n"
               "    -o ro                  read only\n"
               "    -o uid=N               owner of every file and directory (default: yours)\n"
               "    -o gid=N               their group (default: yours)\n"
               "    -o umask=M             octal permission bits taken away (default: your umask)\n"
               "    -o max_threads=N       serve requests in up to N threads (default: 1)\n"
               "\n",
               PROGRAM);
}

struct ClosedAtEnd {
  int fd;
  ~ClosedAtEnd() { close(fd); }
};

int Refuse(const std::string& image, const std::string& why) {
  std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, image.c_str(), why.c_str());
  return 1;
}

// A value of -o with its commas and backslashes escaped, as FUSE's option parser reads it.
std::string OptionValue(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == ',' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// One thread serves the requests unless -o max_threads asks for more: the library is
// used by one thread at a time whatever the loop, and handing requests between threads
// only costs (cp -r of the standard tree took 12 % longer out of the card and 28 % longer
// into it with FUSE's default of up to ten threads).
int Serve(struct fuse* fuse, const struct fuse_cmdline_opts& cmdline, unsigned threads) {
  struct fuse_session* session = fuse_get_session(fuse);
  if (fuse_set_signal_handlers(session) != 0) return 1;
  int result = 0;
  if (cmdline.singlethread || threads <= 1) {
    result = fuse_loop(fuse);
  } else {
    struct fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_clone_fd(config, static_cast<unsigned int>(cmdline.clone_fd));
    fuse_loop_cfg_set_max_threads(config, threads);
    // A value the command line did not give is left at the library's own.
    if (cmdline.max_idle_threads != UINT_MAX)
      fuse_loop_cfg_set_idle_threads(config, cmdline.max_idle_threads);
    result = fuse_loop_mt(fuse, config);
    fuse_loop_cfg_destroy(config);
  }
  fuse_remove_signal_handlers(session);
  return result == 0 ? 0 : 1;
}

// Opens, locks and checks the image, mounts it and serves it until the unmount. The
// status of the program.
int MountCard(struct fuse_args* args, const MountOptions& options,
              const struct fuse_cmdline_opts& cmdline) {
  const int fd = open(options.image.c_str(), (options.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return Refuse(options.image, std::strerror(errno));
  const ClosedAtEnd image{fd};
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return Refuse(options.image, "not a regular file");
  if (static_cast<uint64_t>(info.st_size) > UINT32_MAX)
    return Refuse(options.image, "4 GiB or more: larger than any card");
  const uint32_t size = static_cast<uint32_t>(info.st_size);

  ImageLock lock;
  switch (lock.Take(options.image)) {
    case ImageLock::Result::Taken: break;
    case ImageLock::Result::Held:
      return Refuse(options.image, "the card is in use by another program (the image is locked)");
    case ImageLock::Result::Failed:
      return Refuse(options.image, std::string("cannot lock the image: ") + std::strerror(errno));
  }

  ImageMedia media(fd, size);
  // The tests' cut: the daemon killed right after a chosen write to the image.
  if (const char* cut = std::getenv("FFS2MOUNT_TEST_CUT_AFTER_WRITES"))
    media.CutAfterWrites(std::strtoull(cut, nullptr, 10));
  uint32_t blockSize = 0;
  ffs2::Error found = ffs2::Volume::Probe(media, size, &blockSize);
  if (found != ffs2::Error::None) return Refuse(options.image, ffs2::ErrorText(found));
  ffs2::Volume volume(media);
  ffs2::Error mounted = volume.Mount(size, blockSize);
  // The root must be readable: a card whose root cannot be followed is refused now rather
  // than mounted to answer every request with an error.
  std::vector<ffs2::EntryInfo> root;
  if (mounted == ffs2::Error::None) mounted = volume.ReadDirectory("/", &root);
  if (mounted != ffs2::Error::None) return Refuse(options.image, ffs2::ErrorText(mounted));

  // The image names the mount in the mount table; the kernel checks permission bits.
  std::string fsname =
      "-ofsname=" + OptionValue(options.image) + ",subtype=ffs2,default_permissions";
  fuse_opt_add_arg(args, fsname.c_str());

  MountedCard card(media, volume, options);
  struct fuse* fuse = fuse_new(args, &FileOperations(), sizeof(struct fuse_operations), &card);
  if (fuse == nullptr) return 1;
  int status = 1;
  if (fuse_mount(fuse, cmdline.mountpoint) == 0) {
    if (fuse_daemonize(cmdline.foreground) == 0) status = Serve(fuse, cmdline, options.threads);
    fuse_unmount(fuse);
  }
  // Every write is in the image file already; reaching the disk is the system's work (or
  // an fsync's), not the unmount's.
  fuse_destroy(fuse);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
  MountOptions options;
  std::string error;
  if (!TakeMountOptions(&args, &options, &error)) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.c_str());
    fuse_opt_free_args(&args);
    return 1;
  }
  if (options.showHelp) {
    PrintUsage(stdout);
    std::printf("FUSE options:\n");
    std::fflush(stdout);
    fuse_cmdline_help();
    fuse_lib_help(&args);
    fuse_opt_free_args(&args);
    return 0;
  }
  if (options.showVersion) {
    std::printf("%s %s\nFUSE library version %s\n", PROGRAM, VERSION, fuse_pkgversion());
    fuse_opt_free_args(&args);
    return 0;
  }
  struct fuse_cmdline_opts cmdline;
  std::memset(&cmdline, 0, sizeof cmdline);
  int status = 1;
  if (fuse_parse_cmdline(&args, &cmdline) == 0) {
    if (options.image.empty() || cmdline.mountpoint == nullptr) {
      PrintUsage(stderr);
    } else {
      status = MountCard(&args, options, cmdline);
    }
  }
  free(cmdline.mountpoint);
  fuse_opt_free_args(&args);
  return status;
}
