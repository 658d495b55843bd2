// What the façade keeps while a card is mounted: the volume over the tracked media, the
// file maps of the files written last, and where each directory's chain ends. Only the
// façade's own operations change the card meanwhile, and each of them keeps these true.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "entryswitch.h"
#include "ffs2/directoryentry.h"
#include "ffs2/directorypath.h"
#include "ffs2/ffs2volume.h"
#include "ffs2/volume.h"
#include "filemap.h"
#include "newchain.h"
#include "trackingmedia.h"

namespace ffs2 {

// An entry found by its path.
struct FoundEntry {
  DirectoryPath parentPath;         // from the root down to the directory that holds it
  EntryPointer pointer = NO_ENTRY;  // the newest version; the root for the root
  DirectoryEntry entry;
  bool isRoot = false;
  bool IsDirectory() const;
};

// The directory a new name goes into.
struct NewPlace {
  DirectoryPath parentPath;
  std::string component;  // upper-cased
};

class Volume::State {
 public:
  explicit State(Ffs2Media& media) : media(media) {}

  TrackingMedia media;
  std::unique_ptr<Ffs2Volume> volume;

  // --- Paths (volume.cpp) ---
  // NotFound, NotDirectory (a component on the way is a file), BadName, or a failure.
  Error Find(std::string_view path, FoundEntry* found);
  // The parent of a new name; BadName when the name cannot be stored. Exists when the name
  // is taken: then *existing holds the entry.
  Error PlaceNew(std::string_view path, NewPlace* place, FoundEntry* existing);
  // The error an operation that failed ends with: which transfer the media refused, else
  // the error the volume returned (a broken structure when it returned none).
  Error Failure(Error error);
  // None, or the failure of an error that is not none.
  Error Outcome(Error error);
  // Before each operation.
  Error Begin();

  // --- File data (volumefiledata.cpp) ---
  Error Map(const FoundEntry& file, FileMap** map);
  Error Append(FileMap* map, const std::vector<ChainPiece>& pieces);
  // Replaces the map's extents [first, last] by the pieces, the last of which goes on at
  // `onward` (where the last extent replaced went on); the map follows.
  Error ReplaceExtents(FileMap* map, size_t first, size_t last, EntryPointer onward,
                       const std::vector<ChainPiece>& pieces);
  Error WriteData(const FoundEntry& file, uint64_t offset, const uint8_t* data, uint32_t length);
  Error TruncateData(const FoundEntry& file, uint64_t size);

  // --- Entries (volumeentries.cpp) ---
  // Links a new entry last into the directory's chain.
  Error Link(EntryPointer directory, EntryPointer entry);
  // Writes `entry` as a new entry and switches `old` (in `directory`'s chain) to it.
  Error ReplaceEntry(EntryPointer directory, EntryPointer old, const DirectoryEntry& entry,
                     EntryPointer* replacement);
  // Switches `old` (in `directory`'s chain) to the entry at `replacement`.
  Error SwitchEntry(EntryPointer directory, EntryPointer old, EntryPointer replacement);
  // A copy of the source's entry and all it leads to, named as `named`, followed by
  // `sibling`; nothing reaches it yet.
  Error CopyTree(const FoundEntry& source, const DirectoryEntry& named, EntryPointer sibling,
                 EntryPointer* copy);
  Error NewEntry(const NewPlace& place, const DirectoryEntry& entry);
  Error Delete(EntryPointer entry);
  // Whether a directory holds no entry in force.
  Error IsEmpty(EntryPointer directory, bool* empty);
  Error ChangeLook(std::string_view path, bool attributes, uint8_t newAttributes, uint16_t date,
                   uint16_t time);
  // Forgets every file map: after any change but an append.
  void Changed() { maps_.clear(); }
  // Forgets everything kept about the card: before a mount.
  void Forget() {
    maps_.clear();
    tails_.clear();
  }

 private:
  // The maps of the files used last, the newest last.
  std::vector<std::unique_ptr<FileMap>> maps_;
  // The last entry (newest version) of each directory's chain, as the façade's own links
  // left it.
  std::unordered_map<EntryPointer, EntryPointer> tails_;
};

}  // namespace ffs2
