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

struct CopyFromCardOptions {
  CardTarget target = TARGET_NONE;
  std::string hostDirectory;  // made when missing
};

void CopyFromCard(const CopyFromCardOptions& options, const RunContext& run);

// One copy from card to host: the directories entered so far, so that a card whose
// directories lead back into each other is copied once and not without end.
class CardToHostCopy {
 public:
  CardToHostCopy(ffs2::Ffs2Volume& volume, const RunContext& run) : volume_(volume), run_(run) {}

  // Copies the card directory (empty: the current one) into the host directory, which is
  // made when missing. 1 on success, 0 on failure. Below the top, a symbolic link at the
  // host directory's place is not entered: it ends the run as a directory not made would.
  uint16_t CopyTreeFromCard(const std::string& cardDirectory, const std::string& hostDirectory);
  // 1 when the whole file was copied. made: the host file, when CreateDataFile has made it
  // for this copy already (removed again if the copy cannot begin); else null, and the
  // host file is opened here.
  uint16_t CopyFileFromCard(const std::string& cardName, const std::string& hostPath,
                            std::FILE* made = nullptr);

 private:
  // Copies one entry of the current card directory, with its lines.
  void CopyEntry(const ffs2::DirectoryEntry& entry, const std::string& hostDirectory);
  // Date, time and attributes of the open card file, for the host file. False when the
  // card cannot tell them.
  bool CardFileDetails(uint16_t handle, host::DataFileDetails* details);

  ffs2::Ffs2Volume& volume_;
  RunContext run_;
  ffs2::ChainGuard entered_;
  std::unique_ptr<uint8_t[]> buffer_;  // the pieces of the files on their way, made once
};
