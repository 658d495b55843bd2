/*
 * Splits the command line between this mount and FUSE in one pass. TakeMountOptions fills in
 * defaults from the process first, so that given options overwrite them, then fuse_opt_parse hands
 * arguments to Take. Take stores values through Parse and returns 0 to drop an argument from args,
 * 1 to keep it for FUSE or -1 to stop.
 */
#include "mountoptions.h"

#define FUSE_USE_VERSION 312
#include <fuse_opt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

enum Key { KEY_READ_ONLY, KEY_UID, KEY_GID, KEY_UMASK, KEY_THREADS, KEY_HELP, KEY_VERSION };

const struct fuse_opt OPTIONS[] = {
    FUSE_OPT_KEY("ro", KEY_READ_ONLY),
    FUSE_OPT_KEY("uid=", KEY_UID),
    FUSE_OPT_KEY("gid=", KEY_GID),
    FUSE_OPT_KEY("umask=", KEY_UMASK),
    FUSE_OPT_KEY("max_threads=", KEY_THREADS),
    FUSE_OPT_KEY("-h", KEY_HELP),
    FUSE_OPT_KEY("--help", KEY_HELP),
    FUSE_OPT_KEY("-V", KEY_VERSION),
    FUSE_OPT_KEY("--version", KEY_VERSION),
    FUSE_OPT_END,
};

struct Parse {
  MountOptions* options;
  std::string* error;
};

// The number after "name=" in base `base`, all of it, no larger than `limit`.
bool NumberAfter(const char* arg, int base, unsigned long limit, unsigned long* value) {
  const char* text = std::strchr(arg, '=') + 1;
  // strtoul would read an empty value as 0 and negate one after a minus.
  if (*text == '\0' || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  // strtoul leaves errno alone on success, so an old ERANGE would pass for an overflow.
  errno = 0;
  *value = std::strtoul(text, &end, base);
  return errno == 0 && *end == '\0' && *value <= limit;
}

int Take(void* data, const char* arg, int key, struct fuse_args*) {
  Parse* parse = static_cast<Parse*>(data);
  MountOptions* options = parse->options;
  unsigned long value = 0;
  switch (key) {
    case FUSE_OPT_KEY_NONOPT:
      // Given "card.img /mnt", the first becomes the image and the second stays in args.
      if (options->image.empty()) {
        options->image = arg;
        return 0;
      }
      return 1;                                              // MOUNTPOINT, for FUSE
    case KEY_READ_ONLY: options->readOnly = true; return 1;  // the kernel refuses writes too
    case KEY_UID:
    case KEY_GID:
      // The limit keeps out 0xFFFFFFFF, which as (uid_t)-1 means "leave unchanged" to chown.
      if (!NumberAfter(arg, 10, 0xFFFFFFFEul, &value)) {
        *parse->error = std::string("bad value in -o ") + arg + ": a decimal number is needed";
        return -1;
      }
      if (key == KEY_UID) {
        options->uid = static_cast<uid_t>(value);
      } else {
        options->gid = static_cast<gid_t>(value);
      }
      return 0;
    case KEY_UMASK:
      // Read as octal: "022" gives 18, while "1000" is 512, above 0777 (511), and fails.
      if (!NumberAfter(arg, 8, 0777, &value)) {
        *parse->error =
            std::string("bad value in -o ") + arg + ": an octal mask up to 777 is needed";
        return -1;
      }
      options->umask = static_cast<mode_t>(value);
      return 0;
    case KEY_THREADS:
      if (!NumberAfter(arg, 10, 100000, &value) || value == 0) {
        *parse->error = std::string("bad value in -o ") + arg + ": a number of threads is needed";
        return -1;
      }
      options->threads = static_cast<unsigned>(value);
      return 1;  // FUSE's loop takes it too
    case KEY_HELP: options->showHelp = true; return 0;
    case KEY_VERSION: options->showVersion = true; return 0;
    // Options absent from the table stay in args for FUSE.
    default: return 1;
  }
}

}  // namespace

bool TakeMountOptions(struct fuse_args* args, MountOptions* options, std::string* error) {
  options->uid = getuid();
  options->gid = getgid();
  // umask can only be read by setting it, so the old mask goes straight back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  options->umask = mask;
  Parse parse{options, error};
  if (fuse_opt_parse(args, &parse, OPTIONS, Take) != 0) {
    // A message from Take is more exact and is kept.
    if (error->empty()) *error = "bad options";
    return false;
  }
  return true;
}
