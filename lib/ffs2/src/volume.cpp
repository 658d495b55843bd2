// The façade: mounting, finding entries by path, and the operations that only read.
#include "ffs2/volume.h"

#include <algorithm>
#include <cstring>

#include "allocationentry.h"
#include "blockspace.h"
#include "blocktrailer.h"
#include "bootrecord.h"
#include "facadenames.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/formatwriters.h"
#include "ffs2/spacecount.h"
#include "volumestate.h"

namespace ffs2 {

bool FoundEntry::IsDirectory() const {
  return EntryType(entry.status) == ENTRY_DIRECTORY;
}

Volume::Volume(Ffs2Media& media) : state_(std::make_unique<State>(media)) {}

// Defined here because deleting State needs its complete type, which volumestate.h supplies.
Volume::~Volume() = default;

// A failed mount leaves no volume behind, so later operations answer NotMounted; the previous
// volume is gone in either case.
Error Volume::Mount(uint32_t mediaSize, uint32_t blockSize) {
  state_->Forget();
  state_->volume = std::make_unique<Ffs2Volume>(state_->media);
  // The façade holds the card for as long as it is mounted: what it read stays true
  // until its own writes, which the volume sees.
  state_->volume->RememberStructures();
  state_->volume->KeepPages();
  // Cleared just before mounting, so that ReadFailed below speaks of this mount's reads alone and
  // can tell an unreadable card from one without the format.
  state_->media.ForgetFailures();
  if (state_->volume->Mount(mediaSize, blockSize) != 0) return Error::None;
  const bool readFailed = state_->media.ReadFailed();
  state_->volume.reset();
  return readFailed ? Error::ReadFailed : Error::NotFfs2;
}

namespace {

// Whether physical block `block` of blockSize bytes holds a boot record that states this
// block size: the mount's test, and the size it finds must be the one tried.
bool HoldsBootRecordOfSize(Ffs2Media& media, uint32_t blockSize, uint32_t block) {
  // Each step below checks a position taken from the card before it reads there, because at a
  // wrong trial size these bytes can be arbitrary data.
  const uint64_t blockStart = uint64_t{block} * blockSize;
  uint8_t trailerBytes[BlockTrailer::SIZE];
  if (!media.Read(static_cast<uint32_t>(blockStart + blockSize - BlockTrailer::SIZE),
                  BlockTrailer::SIZE, trailerBytes))
    return false;
  const BlockTrailer trailer = BlockTrailer::Decode(trailerBytes);
  // The pointer names a logical block and an allocation entry index. The record has to lie in the
  // very block under test, so the pointer's block must equal the trailer's own number.
  if (!trailer.IsUsable() || !trailer.HoldsBootRecord() ||
      PointerBlock(trailer.bootRecordPointer) != trailer.logicalBlock)
    return false;
  const uint32_t index = PointerIndex(trailer.bootRecordPointer);
  if (!AllocationEntryInBlock(blockSize, index)) return false;
  uint8_t entryBytes[AllocationEntry::SIZE];
  if (!media.Read(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index)),
                  AllocationEntry::SIZE, entryBytes))
    return false;
  const AllocationEntry entry = AllocationEntry::Decode(entryBytes);
  // The whole record must end inside the block; a record ending exactly at blockSize still passes.
  if (uint64_t{entry.Offset()} + BootRecord::SIZE > blockSize) return false;
  uint8_t recordBytes[BootRecord::SIZE];
  if (!media.Read(static_cast<uint32_t>(blockStart + entry.Offset()), BootRecord::SIZE,
                  recordBytes))
    return false;
  const BootRecord record = BootRecord::Decode(recordBytes);
  // A trial size can happen to line up with a trailer of a card with other blocks, so the size
  // stated in the record decides.
  return record.IsAccepted() && record.blockSize == blockSize;
}

// Sizes are tried from here upwards by doubling, so only powers of two can be found.
constexpr uint32_t SMALLEST_PROBED_BLOCK = 256;

}  // namespace

// Leaves blockSize untouched when no record is found.
Error Volume::Probe(Ffs2Media& media, uint32_t mediaSize, uint32_t* blockSize) {
  // The format puts the record in physical block 0: every size is tried there first, and
  // only a card without one there is searched block by block.
  for (int pass = 0; pass < 2; ++pass) {
    // The 64-bit counter lets the doubling pass 0x80000000 without wrapping to 0, which would keep
    // the loop running for ever on a very large mediaSize.
    for (uint64_t size = SMALLEST_PROBED_BLOCK; size <= mediaSize; size *= 2) {
      const auto tried = static_cast<uint32_t>(size);
      const uint32_t blocks = pass == 0 ? 1 : mediaSize / tried;
      // Starting at `pass` skips block 0 in the second pass, as the first has tried it. For 1 MiB
      // of media and size 65536, pass 0 tests block 0 and pass 1 tests blocks 1 to 15.
      for (uint32_t block = pass; block < blocks; ++block) {
        if (HoldsBootRecordOfSize(media, tried, block)) {
          *blockSize = tried;
          return Error::None;
        }
      }
    }
  }
  return Error::NotFfs2;
}

Error Volume::Format(Ffs2Media& media, uint32_t mediaSize, uint32_t blockSize) {
  // Sizes that do not fit are refused before the media is handed to the writer, so its contents
  // stay as they are.
  if (!Ffs2GeometryFits(mediaSize, blockSize)) return Error::BadStructure;
  return WriteEmptyVolume(media, mediaSize, blockSize) != 0 ? Error::None : Error::WriteFailed;
}

// Every operation on a mounted card starts here. The volume's status and the media's failure flags
// persist between calls, and Failure would otherwise report an error left by an earlier operation.
Error Volume::State::Begin() {
  if (!volume) return Error::NotMounted;
  media.ForgetFailures();
  volume->status = StatusOk;
  return Error::None;
}

// Turns a failure already noticed into an error; it needs a mounted volume and never gives None.
// The volume's own status is the most precise and comes first. Next come the transfer flags, a
// refused write before a refused read, and a failure that left no trace counts as a bad structure.
Error Volume::State::Failure() {
  switch (volume->status) {
    case StatusBadStructure: return Error::BadStructure;
    case StatusNoSpace: return Error::NoSpace;
    case StatusNoMemory: return Error::NoMemory;
    default: break;
  }
  if (media.WriteFailed()) return Error::WriteFailed;
  if (media.ReadFailed()) return Error::ReadFailed;
  return Error::BadStructure;
}

namespace {

// A lookup gives the same empty answer for a missing name and for a card that could not be read;
// this tells them apart.
bool LookupFailed(Ffs2Volume& volume, const TrackingMedia& media) {
  return volume.status != StatusOk || media.ReadFailed();
}

}  // namespace

// Walks all components but the last as directories, then looks for the last as a file and after
// that as a directory. parentPath is set only once every directory on the way has been entered,
// which PlaceNew relies on. For A, B, C it ends as the path of B, whether or not C exists.
Error Volume::State::Find(std::string_view path, FoundEntry* found) {
  std::vector<std::string> components;
  if (!SplitFacadePath(path, &components)) return Error::BadName;
  *found = FoundEntry();
  DirectoryPath where = volume->RootPath();
  if (components.empty()) {
    found->isRoot = true;
    found->pointer = where.Current();
    found->parentPath = where;
    // The root has no parent, so parentPath is the root path itself here.
    if (!volume->ReadDirectoryEntry(found->pointer, &found->entry)) return Failure();
    return Error::None;
  }
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    // Reset for each component, so that LookupFailed judges this step alone.
    volume->status = StatusOk;
    if (volume->ChangeDirectory(&where, components[i].c_str())) continue;
    if (LookupFailed(*volume, media)) return Failure();
    // The name is no directory; a file of that name gives NotDirectory, otherwise nothing is
    // there.
    const EntryPointer file = volume->FindFile(where, components[i].c_str());
    if (LookupFailed(*volume, media)) return Failure();
    return file != NO_ENTRY ? Error::NotDirectory : Error::NotFound;
  }
  const std::string& last = components.back();
  found->parentPath = where;
  volume->status = StatusOk;
  found->pointer = volume->FindFile(where, last.c_str());
  if (LookupFailed(*volume, media)) return Failure();
  if (found->pointer == NO_ENTRY) {
    // A copy is moved into the directory, since parentPath and `where` must stay at the parent.
    DirectoryPath inside = where;
    if (!volume->ChangeDirectory(&inside, last.c_str())) {
      if (LookupFailed(*volume, media)) return Failure();
      return Error::NotFound;
    }
    found->pointer = inside.Current();
  }
  if (!volume->ReadDirectoryEntry(found->pointer, &found->entry)) return Failure();
  return Error::None;
}

// Succeeds only when the path is free and its parent exists. `existing` is filled by the search in
// any case, so after Exists the caller can use the entry found, except for the root, which returns
// before the search.
Error Volume::State::PlaceNew(std::string_view path, NewPlace* place, FoundEntry* existing) {
  std::vector<std::string> components;
  if (!SplitFacadePath(path, &components)) return Error::BadName;
  if (components.empty()) return Error::Exists;  // the root
  const Error error = Find(path, existing);
  if (error == Error::None) return Error::Exists;
  // NotFound has two causes, told apart by the depth of parentPath, which counts the root. For A,
  // B with A present it holds the root and A, 2 levels for 2 components, and B may be created.
  if (error != Error::NotFound) return error;
  // A missing directory on the way leaves no parent.
  if (existing->parentPath.Count() != components.size()) return Error::NotFound;
  // Tested last, so an entry already on the card gives Exists even if its name would not be
  // accepted for a new one.
  if (!IsValidNewName(components.back())) return Error::BadName;
  place->component = components.back();
  place->parentPath = existing->parentPath;
  return Error::None;
}

Error Volume::Stat(std::string_view path, EntryInfo* info) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  *info = EntryInfo();
  info->name =
      found.isRoot ? std::string() : ComponentName(found.entry.name, found.entry.extension);
  // A directory is described by its own entry alone. A file's values come from its map, because
  // the date and time that count are held by the last entry of its chain.
  if (found.IsDirectory()) {
    info->directory = true;
    info->attributes = found.entry.attributes;
    info->date = found.entry.date;
    info->time = found.entry.time;
    return Error::None;
  }
  FileMap* map = nullptr;
  if (const Error error = state_->Map(found, &map); error != Error::None) return error;
  info->attributes = map->attributes;
  info->date = map->date;
  info->time = map->time;
  info->size = map->size;
  return Error::None;
}

Error Volume::ReadDirectory(std::string_view path, std::vector<EntryInfo>* entries) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  if (!found.IsDirectory()) return Error::NotDirectory;
  // Cleared only once the path has proved to be a directory. An error during the walk leaves the
  // entries listed up to then.
  entries->clear();
  Ffs2Volume& volume = *state_->volume;
  DirectoryCursor cursor;
  DirectoryEntry entry;
  for (uint16_t more = volume.FirstEntry(found.pointer, &cursor, &entry); more != 0;
       more = volume.NextEntry(&cursor, &entry)) {
    const uint16_t type = EntryType(entry.status);
    // Entries of other types carry no name to list.
    if (type != ENTRY_DIRECTORY && type != ENTRY_FILE) continue;
    EntryInfo info;
    info.name = ComponentName(entry.name, entry.extension);
    if (type == ENTRY_DIRECTORY) {
      info.directory = true;
      info.attributes = entry.attributes;
      info.date = entry.date;
      info.time = entry.time;
    } else {
      // A file whose chain cannot be followed is still listed, so that it can be
      // removed; reading it gives the error.
      FileMap map;
      // The directory entry's values stand in when the chain is broken; the size then stays at its
      // default.
      info.attributes = entry.attributes;
      info.date = entry.date;
      info.time = entry.time;
      switch (ReadFileMap(volume, cursor.pointer, entry, &map)) {
        case MapResult::Done:
          info.attributes = map.attributes;
          info.date = map.date;
          info.time = map.time;
          info.size = map.size;
          break;
        // The status is reset because the check after the loop would otherwise fail the whole
        // listing for one damaged file.
        case MapResult::Broken: volume.status = StatusOk; break;
        case MapResult::ReadFailed: return state_->Failure();
      }
    }
    entries->push_back(std::move(info));
  }
  // The walk gives 0 both at the end of the directory and on an error, so the reason has to be
  // looked up here.
  if (volume.status != StatusOk || state_->media.ReadFailed()) return state_->Failure();
  return Error::None;
}

// Reading past the end of the file is no error: the loop runs out of extents and `got` tells how
// much was there. A length of 0 succeeds with nothing read.
Error Volume::Read(std::string_view path, uint64_t offset, uint32_t length, void* buffer,
                   uint32_t* got) {
  *got = 0;
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  if (found.IsDirectory()) return Error::IsDirectory;
  FileMap* map = nullptr;
  if (const Error error = state_->Map(found, &map); error != Error::None) return error;
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (size_t i = map->ExtentFrom(offset); i < map->extents.size() && *got < length; ++i) {
    const MappedExtent& extent = map->extents[i];
    // For offset 150 and length 100 over extents 0 to 200 and 200 to 500, the first round starts
    // at 150, skips 150 and takes 50 bytes. The second starts at 200, skips 0 and takes the
    // remaining 50.
    const uint64_t from = std::max(offset + *got, extent.start);
    const auto skip = static_cast<uint32_t>(from - extent.start);
    const auto piece =
        static_cast<uint32_t>(std::min<uint64_t>(extent.End() - from, length - *got));
    // An extent may have no data, and the read goes on with the next.
    if (piece == 0) continue;
    if (!state_->volume->ReadEntry(extent.info.extent, bytes + *got, piece, skip))
      return state_->Failure();
    *got += piece;
  }
  return Error::None;
}

// Adds up the room for file data, taking one extent in each block. Data split into smaller extents
// pays the overhead more often, so less of it fits than freeBytes says.
Error Volume::Space(SpaceInfo* space) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  Ffs2Volume& volume = *state_->volume;
  *space = SpaceInfo();
  space->blockSize = volume.BlockSize();
  space->cardBytes = uint64_t{volume.BlockCount()} * volume.BlockSize();
  // The blocks allocation may choose: usable, numbered, the first with their number.
  std::vector<bool> numberSeen(0x10000, false);
  // Each extent costs an allocation entry for its data, another for its file information entry,
  // and that entry itself.
  constexpr uint32_t EXTENT_OVERHEAD =
      2 * AllocationEntry::SIZE + FileInfoEntry::SIZE;  // data and entry allocations, entry
  for (uint32_t block = 0; block < volume.BlockCount(); ++block) {
    const BlockSpace room = volume.SpaceOfBlock(block);
    if (!room.trailerRead) {
      // A refused read ends the count, while a trailer missing for another reason only leaves its
      // block out.
      if (state_->media.ReadFailed()) return state_->Failure();
      continue;
    }
    if (!room.trailer.IsUsable()) continue;
    const uint16_t number = room.trailer.logicalBlock;
    // Of two usable blocks with the same number the lower one counts, even when it is full.
    if (numberSeen[number] || number == NO_LOGICAL_BLOCK) continue;
    numberSeen[number] = true;
    // The comparison also keeps the unsigned subtraction from wrapping in a nearly full block.
    if (room.freeSpace > EXTENT_OVERHEAD) space->freeBytes += room.freeSpace - EXTENT_OVERHEAD;
  }
  return Error::None;
}

Error Volume::Check(CheckCounts* counts) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  // The totals are handed to the caller before the outcome is judged, so an error can come with
  // the counts reached so far.
  SpaceCounters counters;
  const uint16_t result = CountTree(*state_->volume, NO_ENTRY, &counters);
  *counts = CheckCounts{counters.fileBytes, counters.fileControlBytes, counters.directoryBytes,
                        counters.allocationBytes};
  if (result == 0 || state_->volume->status != StatusOk) return state_->Failure();
  return Error::None;
}

// The texts are string literals: they stay valid and are not to be freed.
const char* ErrorText(Error error) {
  switch (error) {
    case Error::None: return "no error";
    case Error::NotFfs2: return "not an FFS2 card";
    case Error::NotFound: return "no such file or directory";
    case Error::Exists: return "the name exists";
    case Error::NotDirectory: return "not a directory";
    case Error::IsDirectory: return "is a directory";
    case Error::NotEmpty: return "the directory is not empty";
    case Error::BadName: return "not a valid 8.3 name";
    case Error::NoSpace: return "no room left on the card";
    case Error::BadStructure: return "a card structure cannot be followed";
    case Error::ReadFailed: return "the card could not be read";
    case Error::WriteFailed: return "the card could not be written";
    case Error::NoMemory: return "out of memory";
    case Error::NotPermitted: return "the root cannot be changed";
    case Error::NotMounted: return "no card is mounted";
    case Error::TooLarge: return "the file would be too large";
  }
  // Reached only for a value outside the listed errors; without a default case, a compiler can
  // warn when a new one is left out.
  return "unknown error";
}

}  // namespace ffs2
