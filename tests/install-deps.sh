#!/usr/bin/env bash
# Installs, from Debian's packages, everything the builds and every test need beyond what
# a new machine has: GoogleTest; the Windows cross compiler (its win32 thread model: the
# -posix variant imports functions the programs' Windows version lacks); wine, and xvfb
# with xauth for posthalt's window; mtools for the 8.3 names; clang with its run-time for
# the fuzz target; lintian, man and mandoc for the package and the manual page; libfuse3's
# development files, fuse3 and rsync for ffs2mount and its mounts. Runs
# apt-get as root, or through sudo for another user.
set -euo pipefail

packages=(
  ca-certificates cmake make g++ python3 util-linux git
  libgtest-dev
  g++-mingw-w64-x86-64-win32 wine wine64 xvfb xauth
  mtools
  clang libclang-rt-14-dev
  dpkg-dev lintian man-db groff-base mandoc
  libfuse3-dev fuse3 pkg-config rsync
)

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps.sh: apt-get not found; install by hand: ${packages[*]}" >&2
  exit 1
fi
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: run as root, or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi

"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${packages[@]}"
