/*
 * Opens the card, moves to the requested directory, walks its entries with a cursor and prints a
 * line for each, then the totals. Silence is tested at each point of printing rather than at the
 * start, so a silent run still walks the directory, reads file attributes and raises warnings.
 */
#include "ffs2/directorylisting.h"

#include <string>

#include "console/outputstream.h"
#include "ffs2/cardvolume.h"
#include "ffs2/entryfields.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2messages.h"

namespace {

constexpr char COLUMN_GAP[] = "    ";

// A missing output stream counts as silence, which keeps the prints below from using a null
// pointer.
bool Silent() {
  return Settings.SilentMode != 0 || Output == nullptr;
}

// The name and extension fields as stored, trailing spaces kept so the columns line up.
void PrintNameFields(const DirectoryEntry& entry) {
  // The length is given explicitly because the field is a fixed number of bytes, not a terminated
  // string.
  const std::string name(reinterpret_cast<const char*>(entry.name), NAME_BYTES);
  const std::string extension(reinterpret_cast<const char*>(entry.extension), EXTENSION_BYTES);
  Output->Print("%s %s", name.c_str(), extension.c_str());
}

void Warn(const char* text) {
  ShowMessage(MSG_FFS2_WARNING, {text});
}

}  // namespace

void ListFfs2Directory(CardTarget target, const char* path) {
  CardVolume volume;
  if (volume.Open(target) == 0) return;
  // An empty path skips the change and lists the directory that is current after opening.
  if (path[0] != '\0' && volume.ChangeDirectory(path) == 0)
    ShowMessageAndStop(MSG_FFS2_CANT_CHANGE_DIRECTORY, {path});
  ListCurrentDirectory(volume);
}

void ListCurrentDirectory(Ffs2Volume& volume) {
  uint16_t directories = 0;
  uint16_t files = 0;
  DirectoryCursor cursor;
  DirectoryEntry entry;
  for (uint16_t found = volume.FirstEntry(&cursor, &entry); found != 0;
       found = volume.NextEntry(&cursor, &entry)) {
    // The cursor's pointer names the entry in force, after any replacements were followed, so it
    // matches the entry passed with it.
    PrintEntryLine(volume, cursor.pointer, entry);
    const uint16_t type = EntryType(entry.status);
    // Counting goes by type alone: a volume label prints no line but is counted as a file.
    if (type == ENTRY_DIRECTORY) ++directories;
    if (type == ENTRY_FILE) ++files;
  }
  if (Silent()) return;
  if (directories != 0) {
    Output->Print("%d subdirectories in directory\n", directories);
  } else {
    Output->Print("No subdirectories in directory\n");
  }
  if (files != 0) {
    Output->Print("%d files in directory\n", files);
  } else {
    Output->Print("No files in directory\n");
  }
}

void PrintEntryLine(Ffs2Volume& volume, EntryPointer pointer, const DirectoryEntry& entry) {
  switch (EntryType(entry.status)) {
    case ENTRY_DIRECTORY:
      if (Silent()) return;
      PrintNameFields(entry);
      Output->Print("%s<DIR>\n", COLUMN_GAP);
      return;
    case ENTRY_FILE: {
      uint16_t date = 0;
      uint16_t time = 0;
      uint8_t attributes = 0;
      // These values come from the file's chain, not from the entry at hand, since a later extent
      // may hold the current ones. The read comes before the silence test because the volume label
      // bit is among its results and a failure must be warned of.
      if (volume.GetDateTimeAttributes(pointer, &date, &time, &attributes) == 0) {
        Warn("Can't get file date, time and attributes");
        return;
      }
      if ((attributes & ATTRIBUTE_VOLUME_LABEL) != 0 || Silent()) return;
      PrintNameFields(entry);
      Output->Print("%s", COLUMN_GAP);
      PrintFfs2Date(date);
      Output->Print("%s", COLUMN_GAP);
      PrintFfs2Time(time);
      Output->Print("%s", COLUMN_GAP);
      PrintFfs2Attributes(attributes);
      Output->Print("\n");
      return;
    }
    default:
      Warn("Unknown FFS2 entry type");
      return;
  }
}
