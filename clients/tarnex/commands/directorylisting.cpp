/*
 * Lists one directory of a mounted card. ListFfs2Directory holds the card and resolves the path;
 * ListDirectory hands a ListingLines receiver to WalkListing, which calls it back for the entries
 * and fills the counts printed at the end. The receiver only formats, so what it leaves out can
 * still be counted.
 */
#include "commands/directorylisting.h"

#include "commands/cardvolume.h"
#include "commands/entryfields.h"
#include "console/messagenumbers.h"
#include "console/outputstream.h"

namespace {

constexpr char COLUMN_GAP[] = "    ";

// The name and extension fields as stored, trailing spaces kept so the columns line up.
void PrintNameFields(const ffs2::DirectoryEntry& entry) {
  // The explicit lengths take the fixed-width fields whole, and the string copies supply the
  // terminator that %s needs.
  const std::string name(reinterpret_cast<const char*>(entry.name), ffs2::NAME_BYTES);
  const std::string extension(reinterpret_cast<const char*>(entry.extension),
                              ffs2::EXTENSION_BYTES);
  Output->Print("%s %s", name.c_str(), extension.c_str());
}

void Warn(const char* text) {
  ShowMessage(MSG_FFS2_WARNING, {text});
}

// One line for each directory and file the walk meets; a volume label is counted only.
class ListingLines : public ffs2::ListingReceiver {
 public:
  explicit ListingLines(const RunContext& run) : run_(run) {}

  bool Silent() const { return run_.silent || Output == nullptr; }

  void Directory(const ffs2::DirectoryEntry& entry) override {
    if (Silent()) return;
    PrintNameFields(entry);
    Output->Print("%s<DIR>\n", COLUMN_GAP);
  }

  void File(const ffs2::DirectoryEntry& entry, uint16_t date, uint16_t time,
            uint8_t attributes) override {
    // Returning here drops just the line, as the counts are kept by the walk.
    if ((attributes & ffs2::ATTRIBUTE_VOLUME_LABEL) != 0 || Silent()) return;
    PrintNameFields(entry);
    Output->Print("%s", COLUMN_GAP);
    PrintFfs2Date(run_, date);
    Output->Print("%s", COLUMN_GAP);
    PrintFfs2Time(run_, time);
    Output->Print("%s", COLUMN_GAP);
    PrintFfs2Attributes(run_, attributes);
    Output->Print("\n");
  }

  void FileWithoutDetails(const ffs2::DirectoryEntry&) override {
    Warn("Can't get file date, time and attributes");
  }

  void OtherEntry(const ffs2::DirectoryEntry&) override { Warn("Unknown FFS2 entry type"); }

 private:
  // Held by reference, so the run context must outlive the receiver; ListDirectory keeps the
  // receiver on its stack.
  const RunContext& run_;
};

}  // namespace

void ListFfs2Directory(const DirectoryListingOptions& options, const RunContext& run) {
  CardVolume card(options.target);
  if (card.Mount() == 0) return;
  const char* path = options.cardPath.c_str();
  // The path starts at the root, so an empty cardPath skips the change and lists the root itself.
  ffs2::DirectoryPath listed = card.Volume().RootPath();
  if (path[0] != '\0' && card.Volume().ChangeDirectory(&listed, path) != ffs2::Error::None)
    ShowMessageAndStop(MSG_CANNOT_CHANGE_CARD_DIRECTORY, {path});
  ListDirectory(card.Volume(), listed.Current(), run);
}

void ListDirectory(ffs2::Ffs2Volume& volume, ffs2::EntryPointer directory, const RunContext& run) {
  ListingLines lines(run);
  // A walk that ends early on the card lists what it reached.
  ffs2::ListingCounts counts;
  // The walk also runs in silent mode, where the receiver's line methods return early.
  ffs2::WalkListing(volume, directory, lines, &counts);
  // This one test covers all the count lines below, which use Output without asking whether it is
  // null.
  if (lines.Silent()) return;
  if (counts.directories != 0) {
    Output->Print("%d subdirectories in directory\n", counts.directories);
  } else {
    Output->Print("No subdirectories in directory\n");
  }
  if (counts.files != 0) {
    Output->Print("%d files in directory\n", counts.files);
  } else {
    Output->Print("No files in directory\n");
  }
}
