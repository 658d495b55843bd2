// The mount's own options, taken from the command line before FUSE sees the rest.
#pragma once

#include <sys/types.h>

#include <string>

struct MountOptions {
  std::string image;         // the card image
  bool readOnly = false;     // -o ro: also handed on to the kernel
  uid_t uid = 0;             // owner of every file and directory
  gid_t gid = 0;             // their group
  mode_t umask = 0;          // bits taken from 0777 (directories) and 0666 (files)
  unsigned threads = 1;      // -o max_threads=N: requests served by up to N threads
  bool showHelp = false;     // -h, --help
  bool showVersion = false;  // -V, --version
};

struct fuse_args;

// Takes IMAGE (the first argument that is no option) and the mount's own -o options out of
// `args`; "ro" stays there for the kernel too, as do FUSE's options and MOUNTPOINT. Owner
// and group default to the caller's, the umask to the process's. False, with `error`
// set, on a value that is no number.
bool TakeMountOptions(struct fuse_args* args, MountOptions* options, std::string* error);
