// The /CC command: a host directory with all its files and subdirectories copied onto
// the card, as a directory of the card's root, under the host's short names.
#pragma once

#include <cstdint>
#include <string>

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"
#include "ffs2/ffs2.h"

struct CopyToCardOptions {
  CardTarget target = TARGET_NONE;
  std::string hostDirectory;  // copied as a directory of the card's root
};

void CopyToCard(const CopyToCardOptions& options, const RunContext& run);

// A host file or directory: as the lines show it (short names below the top) and as the
// host opens it (the names the file system holds; on a host without short names the
// shown path names nothing).
struct HostPlace {
  std::string shown;
  std::string actual;
};

class HostToCardCopy {
 public:
  HostToCardCopy(ffs2::Ffs2Volume& volume, const RunContext& run)
      : volume_(volume), run_(run), here_(volume.RootPath()) {}

  // Copies the host directory's entries into the card directory (empty: the one the copy is
  // in), which is made when missing. Nonzero on success.
  uint16_t CopyTreeToCard(const HostPlace& hostDirectory, const std::string& cardDirectory);
  // 1 when the whole file was copied.
  uint16_t CopyFileToCard(const HostPlace& hostPath, const std::string& cardName);

 private:
  ffs2::Ffs2Volume& volume_;
  RunContext run_;
  ffs2::DirectoryPath here_;  // the card directory the copy is in
};
