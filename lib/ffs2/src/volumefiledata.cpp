// The façade's file data: the map of a file's extents, appending, and changes inside the
// data by replacing the run of extents they touch.
#include <algorithm>
#include <vector>

#include "entryswitch.h"
#include "ffs2/entrystatus.h"
#include "ffs2/volume.h"
#include "filemap.h"
#include "newchain.h"
#include "volumestate.h"

namespace ffs2 {

namespace {

// Maps kept at once: the files being copied in or read, one or two at a time.
constexpr size_t MAPS_KEPT = 4;

ChainLook LookOf(const FileMap& map) {
  return ChainLook{map.attributes, map.date, map.time};
}

}  // namespace

Error Volume::State::Map(const FoundEntry& file, FileMap** map) {
  for (size_t i = 0; i < maps_.size(); ++i) {
    if (maps_[i]->file != file.pointer) continue;
    std::rotate(maps_.begin() + i, maps_.begin() + i + 1, maps_.end());
    *map = maps_.back().get();
    return Error::None;
  }
  auto made = std::make_unique<FileMap>();
  switch (ReadFileMap(*volume, file.pointer, file.entry, made.get())) {
    case MapResult::Done: break;
    case MapResult::Broken: return Error::BadStructure;
    case MapResult::ReadFailed: return Failure(Error::ReadFailed);
  }
  if (maps_.size() == MAPS_KEPT) maps_.erase(maps_.begin());
  maps_.push_back(std::move(made));
  *map = maps_.back().get();
  return Error::None;
}

// The new extents are linked after the chain's last entry: one write puts them in force.
Error Volume::State::Append(FileMap* map, const std::vector<ChainPiece>& pieces) {
  if (map->tail == NO_ENTRY) return Error::BadStructure;
  NewChain chain;
  if (const Error error = Outcome(WriteNewChain(*volume, pieces, NO_ENTRY, LookOf(*map), &chain));
      error != Error::None) {
    Changed();
    return error;
  }
  Error linked = Error::None;
  if (map->tailIsFile) {
    DirectoryEntry stored;
    linked = volume->ReadDirectoryEntry(map->tail, &stored);
    if (linked == Error::None) {
      if (stored.primary != NO_ENTRY || (stored.status & STATUS_PRIMARY_OPEN) == 0) {
        Changed();
        return Error::BadStructure;
      }
      stored.primary = chain.first;
      stored.status =
          static_cast<uint16_t>(stored.status & ~(STATUS_PRIMARY_OPEN | STATUS_CURRENT));
      linked = volume->WriteDirectoryEntry(map->tail, stored);
    }
  } else {
    FileInfoEntry stored;
    linked = volume->ReadFileInfoEntry(map->tail, &stored);
    if (linked == Error::None) {
      if (stored.next != NO_ENTRY || (stored.status & STATUS_PRIMARY_OPEN) == 0 ||
          IsReplaced(stored.status)) {
        Changed();
        return Error::BadStructure;
      }
      stored.next = chain.first;
      stored.status =
          static_cast<uint16_t>(stored.status & ~(STATUS_PRIMARY_OPEN | STATUS_CURRENT));
      linked = volume->WriteFileInfoEntry(map->tail, stored);
      // The map's copy of that entry goes on to the new extents too.
      if (linked == Error::None && !map->extents.empty() &&
          map->extents.back().pointer == map->tail)
        map->extents.back().info = stored;
    }
  }
  if (linked != Error::None) {
    Changed();
    return Failure(linked);
  }
  // The map follows: the new entries are the chain's last, the newest holds the look.
  for (const NewChain::Extent& extent : chain.extents) {
    MappedExtent mapped;
    mapped.start = map->size;
    mapped.pointer = extent.pointer;
    mapped.info = extent.info;
    map->extents.push_back(mapped);
    map->size += extent.length;
  }
  map->tail = chain.last;
  map->tailIsFile = false;
  map->holder = chain.last;
  map->holderIsFile = false;
  return Error::None;
}

// The run's first extent is switched to the new run, whose last entry goes on where the
// run's last extent went on.
Error Volume::State::ReplaceExtents(FileMap* map, size_t first, size_t last, EntryPointer onward,
                                    const std::vector<ChainPiece>& pieces) {
  NewChain chain;
  Error error = Outcome(WriteNewChain(*volume, pieces, onward, LookOf(*map), &chain));
  if (error == Error::None)
    error = Outcome(SwitchToReplacement(*volume, map->extents[first].pointer, chain.first));
  if (error != Error::None) {
    Changed();
    return error;
  }
  // The map follows: the run's extents give way to the new ones, the later ones move.
  bool holderReplaced = map->holderIsFile;
  for (size_t i = first; i <= last; ++i) holderReplaced |= map->extents[i].pointer == map->holder;
  if (holderReplaced && onward != NO_ENTRY) {
    // Only a chain not written here holds its look in the middle: it is read again.
    Changed();
    return Error::None;
  }
  std::vector<MappedExtent> extents(map->extents.begin(),
                                    map->extents.begin() + static_cast<long>(first));
  uint64_t start = map->extents[first].start;
  for (const NewChain::Extent& extent : chain.extents) {
    MappedExtent mapped;
    mapped.start = start;
    mapped.pointer = extent.pointer;
    mapped.info = extent.info;
    extents.push_back(mapped);
    start += extent.length;
  }
  if (onward != NO_ENTRY) {
    for (size_t i = last + 1; i < map->extents.size(); ++i) {
      MappedExtent moved = map->extents[i];
      moved.start = start;
      extents.push_back(moved);
      start += moved.info.extentLength;
    }
  } else {
    // The new run ends the chain, and its last entry holds the look.
    map->tail = chain.last;
    map->tailIsFile = false;
    map->holder = chain.last;
    map->holderIsFile = false;
  }
  map->extents = std::move(extents);
  map->size = start;
  return Error::None;
}

Error Volume::State::WriteData(const FoundEntry& file, uint64_t offset, const uint8_t* data,
                               uint32_t length) {
  if (length == 0) return Error::None;
  if (offset > MAX_FILE_SIZE - length) return Error::TooLarge;
  FileMap* map = nullptr;
  if (const Error error = Map(file, &map); error != Error::None) return error;
  if (offset >= map->size) {
    std::vector<ChainPiece> pieces;
    if (offset > map->size) {
      ChainPiece gap;
      gap.length = static_cast<uint32_t>(offset - map->size);
      pieces.push_back(gap);
    }
    ChainPiece bytes;
    bytes.bytes = data;
    bytes.length = length;
    pieces.push_back(bytes);
    return Append(map, pieces);
  }
  // The run of extents the write touches: from the one holding `offset` to the one
  // holding its last byte inside the data (the last extent when it reaches past it).
  const uint64_t end = offset + length;
  const size_t first = map->ExtentFrom(offset);
  const size_t last =
      std::min(map->ExtentFrom(std::min(end, map->size) - 1), map->extents.size() - 1);
  const MappedExtent& from = map->extents[first];
  const MappedExtent& to = map->extents[last];
  std::vector<ChainPiece> pieces;
  if (offset > from.start) {
    // The bytes before the write keep their place on the card.
    ChainPiece kept;
    kept.keptData = from.info.extent;
    kept.keptLength = static_cast<uint16_t>(offset - from.start);
    pieces.push_back(kept);
  }
  ChainPiece written;
  written.bytes = data;
  written.length = length;
  // The run's bytes after the write stay where they are, under an entry of their own;
  // where their block has no room for one, they are copied after the written bytes.
  std::vector<uint8_t> copied;
  ChainPiece rest;
  if (end < to.End()) {
    const auto tail = static_cast<uint16_t>(to.End() - end);
    const auto skip = static_cast<uint32_t>(end - to.start);
    if (volume->AliasData(to.info.extent, skip, tail, &rest.keptData) == Error::None) {
      rest.keptLength = tail;
    } else {
      if (media.WriteFailed()) return Failure(Error::WriteFailed);
      copied.assign(data, data + length);
      copied.resize(size_t{length} + tail);
      if (const Error error = volume->ReadEntry(to.info.extent, copied.data() + length, tail, skip);
          error != Error::None)
        return Failure(error);
      written.bytes = copied.data();
      written.length = static_cast<uint32_t>(copied.size());
    }
  }
  pieces.push_back(written);
  if (rest.keptData != NO_ENTRY) pieces.push_back(rest);
  return ReplaceExtents(map, first, last, to.info.next, pieces);
}

Error Volume::State::TruncateData(const FoundEntry& file, uint64_t size) {
  if (size > MAX_FILE_SIZE) return Error::TooLarge;
  FileMap* map = nullptr;
  if (const Error error = Map(file, &map); error != Error::None) return error;
  if (size == map->size) return Error::None;
  if (size > map->size) {
    ChainPiece gap;
    gap.length = static_cast<uint32_t>(size - map->size);
    return Append(map, {gap});
  }
  // The extent holding the new end keeps its first bytes and ends the chain (at a
  // boundary, as an empty extent).
  const size_t first = map->ExtentFrom(size);
  const MappedExtent& cut = map->extents[first];
  ChainPiece kept;
  kept.keptData = cut.info.extent;
  kept.keptLength = static_cast<uint16_t>(size - cut.start);
  // The whole rest of the chain goes: the new entry ends it.
  return ReplaceExtents(map, first, map->extents.size() - 1, NO_ENTRY, {kept});
}

Error Volume::Write(std::string_view path, uint64_t offset, const void* data, uint32_t length) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  if (found.IsDirectory()) return Error::IsDirectory;
  return state_->WriteData(found, offset, static_cast<const uint8_t*>(data), length);
}

Error Volume::Truncate(std::string_view path, uint64_t size) {
  if (const Error error = state_->Begin(); error != Error::None) return error;
  FoundEntry found;
  if (const Error error = state_->Find(path, &found); error != Error::None) return error;
  if (found.IsDirectory()) return Error::IsDirectory;
  return state_->TruncateData(found, size);
}

}  // namespace ffs2
