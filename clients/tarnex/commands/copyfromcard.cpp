#include "commands/copyfromcard.h"

#include <new>

#include "commands/cardvolume.h"
#include "commands/copyshared.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"
#include "host/datafile.h"
#include "host/hostpath.h"
#include "host/targetdirectory.h"

void CopyFromCard(const CopyFromCardOptions& options, const RunContext& run) {
  const CopyPaging paging;
  CardVolume card(options.target);
  if (card.Mount() != 0)
    CardToHostCopy(card.Volume(), run).CopyTreeFromCard("", options.hostDirectory);
}

uint16_t CardToHostCopy::CopyTreeFromCard(const std::string& cardDirectory,
                                          const std::string& hostDirectory) {
  return CopyTree(nullptr, cardDirectory, hostDirectory);
}

uint16_t CardToHostCopy::CopyTree(const host::TargetDirectory* parent,
                                  const std::string& cardDirectory,
                                  const std::string& hostDirectory) {
  uint16_t result = 0;
  // Held for as long as the copy is inside it: what follows is made in this directory,
  // whatever its name comes to stand for meanwhile.
  host::TargetDirectory directory;
  if (!hostDirectory.empty()) {
    const host::TargetDirectory::Reach reach =
        parent == nullptr ? host::TargetDirectory::Top(hostDirectory, &directory)
                          : parent->Enter(cardDirectory, &directory);
    // Below the target, a link at a directory's place is not entered: it may lead outside
    // the target. It fails as a directory that cannot be made.
    if (reach == host::TargetDirectory::LINK || reach == host::TargetDirectory::NOT_MADE)
      ShowMessageAndStop(MSG_CANNOT_CREATE_HOST_DIRECTORY, {hostDirectory.c_str()});
    result = 1;
  }
  if (!cardDirectory.empty()) {
    if (volume_.ChangeDirectory(&here_, cardDirectory.c_str()) != ffs2::Error::None)
      ShowMessageAndStop(MSG_CANNOT_CHANGE_CARD_DIRECTORY, {cardDirectory.c_str()});
    result = 1;
  }
  // A directory met a second time (a chain that leads back into the tree, or a second
  // directory of the same name) is not walked again: the copy of any card ends.
  const bool firstVisit = entered_.Visit(here_.Current());
  if (firstVisit) {
    ffs2::DirectoryCursor cursor;
    ffs2::DirectoryEntry entry;
    // A walk that ends early on the card copies what it reached.
    for (ffs2::Error walk = volume_.FirstEntry(here_.Current(), &cursor, &entry);
         walk == ffs2::Error::None && cursor.AtEntry(); walk = volume_.NextEntry(&cursor, &entry)) {
      CopyEntry(entry, directory, hostDirectory);
      result = 1;
    }
  }
  if (!cardDirectory.empty())
    result = volume_.ChangeDirectory(&here_, "..") == ffs2::Error::None ? 1 : 0;
  return firstVisit ? result : 0;
}

void CardToHostCopy::CopyEntry(const ffs2::DirectoryEntry& entry,
                               const host::TargetDirectory& directory,
                               const std::string& hostDirectory) {
  const uint16_t type = ffs2::EntryType(entry.status);
  if (type != ffs2::ENTRY_DIRECTORY && type != ffs2::ENTRY_FILE) return;
  if (type == ffs2::ENTRY_FILE && (entry.attributes & ffs2::ATTRIBUTE_VOLUME_LABEL) != 0) return;
  const std::string cardName = ffs2::ComponentName(entry.name, entry.extension);
  const std::string hostPath = JoinHostPath(hostDirectory, cardName);
  if (!CopySilent(run_)) Output->Print("'%s'. Copying...\n", hostPath.c_str());
  uint16_t result = 0;
  // A card name is outside input: one that is not a plain name ("..", a separator, a
  // drive) would put the copy outside the target directory, so it is not used at all.
  if (!host::IsPlainFileName(cardName)) {
    result = 0;
  } else if (type == ffs2::ENTRY_DIRECTORY) {
    result = CopyTree(&directory, cardName, hostPath);
  } else {
    // Asked before anything is overwritten. A name that holds nothing is made at once:
    // that answers the question of whether it exists in the same step.
    std::FILE* made = nullptr;
    if (!run_.assumeYes && directory.CreateNewFile(cardName, &made) == host::NO_DATA_FILE &&
        directory.Holds(cardName) != 0) {
      if (!CopySilent(run_))
        Output->Print("WARNING:\nFile '%s' already exists.\n", hostPath.c_str());
      if (AskUser("Overwrite?", "YN") == 'N') return;
    }
    result = CopyFileFromCard(directory, cardName, hostPath, made);
  }
  PrintCopyResult(run_, hostPath, result);
}

uint16_t CardToHostCopy::CopyFileFromCard(const host::TargetDirectory& directory,
                                          const std::string& cardName, const std::string& hostPath,
                                          std::FILE* made) {
  // One buffer serves every file of the copy. A file made for a copy that does not take
  // place goes again: the name held nothing.
  if (!buffer_) buffer_.reset(new (std::nothrow) uint8_t[COPY_BUFFER_SIZE]);
  if (!buffer_) {
    directory.DiscardCreatedFile(made, cardName);
    return 0;
  }
  uint16_t handle = ffs2::NO_FILE_HANDLE;
  if (volume_.OpenCardFile(here_, cardName.c_str(), &handle) != ffs2::Error::None) {
    directory.DiscardCreatedFile(made, cardName);
    ShowMessage(MSG_CANNOT_OPEN_TO_READ, {cardName.c_str()});
    return 0;
  }
  uint16_t result = 0;
  std::FILE* file = made;
  // A link at the file's place is not followed: the copy writes nothing outside its target.
  // Nor is anything opened there but a plain file: a FIFO would wait for a reader.
  if (file == nullptr && directory.OpenFileForWriting(cardName, &file) == host::NO_DATA_FILE) {
    ShowMessage(MSG_CANNOT_OPEN_TO_WRITE, {hostPath.c_str()});
  } else {
    for (;;) {
      uint16_t n = 0;
      const ffs2::Error read = volume_.ReadCardFile(handle, buffer_.get(), COPY_BUFFER_SIZE, &n);
      if (n > 0 && host::WriteDataBlock(file, buffer_.get(), n) == 0) {
        ShowMessage(MSG_FILE_WRITING_FAILED);
        break;
      }
      if (read != ffs2::Error::None) break;
      // Less than a buffer's worth: the file ended.
      if (n < COPY_BUFFER_SIZE) {
        result = 1;
        break;
      }
    }
    // Only a file this copy wrote gets the card's details: an existing host file that
    // could not be opened stays as it is.
    host::DataFileDetails details;
    if (CardFileDetails(handle, &details)) {
      directory.CloseFileWithDetails(file, cardName, details);
    } else {
      host::CloseDataFile(file);
    }
  }
  volume_.CloseCardFile(handle);
  return result;
}

bool CardToHostCopy::CardFileDetails(uint16_t handle, host::DataFileDetails* details) {
  const ffs2::OpenFile* record = volume_.FindOpenFile(handle);
  if (record == nullptr) return false;
  return volume_.GetDateTimeAttributes(record->fileEntryPointer, &details->date, &details->time,
                                       &details->attributes) == ffs2::Error::None;
}
