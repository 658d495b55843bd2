/*
 * Walks a host directory tree depth first and recreates it on the mounted card. CopyTreeToCard
 * moves here_ into a card directory, copies the host entries and steps back with "..", calling
 * itself for subdirectories. The levels share here_, so a call has to leave it where it found it.
 * CopyFileToCard moves one file in pieces into the directory here_ stands in.
 */
#include "commands/copytocard.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "commands/carddirectoryfor.h"
#include "commands/cardvolume.h"
#include "commands/copyshared.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"
#include "host/datafile.h"
#include "host/hostdirectory.h"
#include "host/hostpath.h"

void CopyToCard(const CopyToCardOptions& options, const RunContext& run) {
  const CopyPaging paging;
  CardVolume card(options.target);
  if (card.Mount() != 0) {
    const std::string& hostDirectory = options.hostDirectory;
    const std::string cardDirectory = CardDirectoryFor(hostDirectory, host::PathSeparators());
    HostToCardCopy(card.Volume(), run)
        .CopyTreeToCard({hostDirectory, hostDirectory}, cardDirectory);
  }
}

uint16_t HostToCardCopy::CopyTreeToCard(const HostPlace& hostDirectory,
                                        const std::string& cardDirectory) {
  // Entering is tried first, so a directory already on the card is reused and its contents are
  // added to.
  if (!cardDirectory.empty() &&
      volume_.ChangeDirectory(&here_, cardDirectory.c_str()) != ffs2::Error::None) {
    // Making a directory upper-cases the name it is given; from then on it reads so.
    const std::string made = ffs2::UpperCasePath(cardDirectory);
    if (volume_.MakeCardDirectory(here_, made.c_str()) != ffs2::Error::None)
      ShowMessageAndStop(MSG_CANNOT_CREATE_CARD_DIRECTORY, {made.c_str()});
    // Making the directory is not entering it: this second change puts here_ inside, where the
    // entries below are created.
    if (volume_.ChangeDirectory(&here_, made.c_str()) != ffs2::Error::None)
      ShowMessageAndStop(MSG_CANNOT_CHANGE_CARD_DIRECTORY, {made.c_str()});
  }
  std::vector<host::HostDirectoryEntry> entries;
  if (!host::ReadHostDirectory(hostDirectory.actual.c_str(), &entries))
    ShowMessageAndStop(MSG_CANNOT_FIND_HOST_FILES, {hostDirectory.shown.c_str()});

  const char separator = host::PathSeparator();
  for (const host::HostDirectoryEntry& entry : entries) {
    const HostPlace place{hostDirectory.shown + separator + entry.shortName,
                          hostDirectory.actual + separator + entry.name};
    // The card name comes from the short name, while the file is opened through place.actual with
    // its full name.
    const std::string cardName = ffs2::UpperCasePath(entry.shortName);
    if (!CopySilent(run_)) Output->Print("'%s'. Copying...\n", place.shown.c_str());
    if (entry.isDirectory) {
      PrintCopyResult(run_, cardName, CopyTreeToCard(place, cardName));
    } else if (ffs2::EntryPointer found = ffs2::NO_ENTRY;
               volume_.FindFile(here_, cardName.c_str(), &found) == ffs2::Error::None) {
      // A file already on the card is never overwritten. A lookup that ends in an error goes to
      // the copy instead, where CreateCardFile decides.
      if (!CopySilent(run_))
        Output->Print("File '%s' already exists. Skipped ...\n", cardName.c_str());
    } else {
      PrintCopyResult(run_, cardName, CopyFileToCard(place, cardName));
    }
  }
  // An empty name moved here_ nowhere, so there is no step back. Otherwise the result tells
  // whether that step worked, not how the single entries fared.
  if (cardDirectory.empty()) return 0;
  return volume_.ChangeDirectory(&here_, "..") == ffs2::Error::None ? 1 : 0;
}

uint16_t HostToCardCopy::CopyFileToCard(const HostPlace& hostPath, const std::string& cardName) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[COPY_BUFFER_SIZE]);
  if (!buffer) return 0;
  std::FILE* file = nullptr;
  uint32_t size = 0;
  host::DataFileDetails details;
  // The host file is opened before the card file is created: its details are needed for the new
  // entry, and an unreadable file leaves nothing on the card.
  if (host::OpenDataFileWithDetails(hostPath.actual.c_str(), &file, &size, &details) ==
      host::NO_DATA_FILE) {
    ShowMessage(MSG_CANNOT_OPEN_TO_READ, {hostPath.shown.c_str()});
    return 0;
  }
  if (size == host::UNKNOWN_FILE_LENGTH) {
    host::CloseDataFile(file);
    return 0;
  }
  uint16_t handle = ffs2::NO_FILE_HANDLE;
  if (volume_.CreateCardFile(here_, cardName.c_str(), details.attributes, details.date,
                             details.time, &handle) != ffs2::Error::None) {
    ShowMessage(MSG_CANNOT_OPEN_TO_WRITE, {cardName.c_str()});
    host::CloseDataFile(file);
    return 0;
  }
  // An empty file goes through once as well: it gets one extent of length 0.
  uint16_t result = 1;
  do {
    // The minimum is taken in 32 bits, so the cast loses nothing: 150000 bytes go as 65535, 65535
    // and 18930.
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(size, COPY_BUFFER_SIZE));
    if (host::ReadDataBlock(file, buffer.get(), n) == 0) {
      ShowMessage(MSG_FILE_READING_FAILED);
      result = 0;
      break;
    }
    uint16_t written = 0;
    // A short write counts as a failure even when the volume reports no error.
    if (volume_.WriteCardFile(handle, buffer.get(), n, &written) != ffs2::Error::None ||
        written != n) {
      ShowMessage(MSG_FILE_WRITING_FAILED);
      result = 0;
      break;
    }
    size -= n;
  } while (size != 0);
  volume_.CloseCardFile(handle);
  host::CloseDataFile(file);
  return result;
}
