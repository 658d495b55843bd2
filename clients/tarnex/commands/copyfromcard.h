// The /CF command: the whole card, directories and files with their dates, times and
// attributes, copied into a host directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cardaccess/cardtarget.h"
#include "console/runcontext.h"
#include "ffs2/ffs2.h"
#include "host/datafile.h"
#include "host/targetdirectory.h"

struct CopyFromCardOptions {
  CardTarget target = TARGET_NONE;
  std::string hostDirectory;  // made when missing
};

void CopyFromCard(const CopyFromCardOptions& options, const RunContext& run);

// One copy from card to host: the directories entered so far, so that a card whose
// directories lead back into each other is copied once and not without end.
class CardToHostCopy {
 public:
  CardToHostCopy(ffs2::Ffs2Volume& volume, const RunContext& run)
      : volume_(volume), run_(run), here_(volume.RootPath()) {}

  // Copies the card directory (empty: the one the copy is in) into the host directory, which is
  // made when missing. 1 on success, 0 on failure. Below the top, a symbolic link at the
  // host directory's place is not entered: it ends the run as a directory not made would.
  // Every directory entered is held open, and what is inside is reached through it.
  uint16_t CopyTreeFromCard(const std::string& cardDirectory, const std::string& hostDirectory);
  // 1 when the whole file was copied into the host directory held, under the card name
  // (hostPath: how the lines show it). made: the host file, when the directory's
  // CreateNewFile has made it for this copy already (removed again if the copy cannot
  // begin); else null, and the host file is opened here.
  uint16_t CopyFileFromCard(const host::TargetDirectory& directory, const std::string& cardName,
                            const std::string& hostPath, std::FILE* made = nullptr);

 private:
  // CopyTreeFromCard with the directory held that the host directory is an entry of (its
  // name there is the card directory's); null for the top of the copy.
  uint16_t CopyTree(const host::TargetDirectory* parent, const std::string& cardDirectory,
                    const std::string& hostDirectory);
  // Copies one entry of the current card directory into the host directory held, with
  // its lines (hostDirectory: how they show that directory).
  void CopyEntry(const ffs2::DirectoryEntry& entry, const host::TargetDirectory& directory,
                 const std::string& hostDirectory);
  // Date, time and attributes of the open card file, for the host file. False when the
  // card cannot tell them.
  bool CardFileDetails(uint16_t handle, host::DataFileDetails* details);

  ffs2::Ffs2Volume& volume_;
  RunContext run_;
  ffs2::ChainGuard entered_;
  ffs2::DirectoryPath here_;           // the card directory the copy is in
  std::unique_ptr<uint8_t[]> buffer_;  // the pieces of the files on their way, made once
};
