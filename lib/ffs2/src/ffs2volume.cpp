// The volume: mounting, the media, and the current path with its changes.
#include "ffs2/ffs2volume.h"

#include "allocationentry.h"
#include "allocator.h"
#include "blockmap.h"
#include "blocktrailer.h"
#include "bootrecord.h"
#include "directoryindex.h"
#include "ffs2/cardpath.h"
#include "ffs2/entrystatus.h"
#include "mediacache.h"

namespace ffs2 {

// Members are built in the order the header declares them, whatever the order here: blocks_ has to
// come before allocator_ and chainsReader_, which both use *blocks_ while they are being built.
Ffs2Volume::Ffs2Volume(Ffs2Media& media)
    : blocks_(std::make_unique<BlockMap>(media)),
      allocator_(std::make_unique<Allocator>(*blocks_)),
      directories_(std::make_unique<DirectoryIndex>()),
      chainsReader_(blocks_->AddWriteReader()) {}

// Defaulted here, where the headers of BlockMap, Allocator and DirectoryIndex are included:
// std::unique_ptr needs the complete type to delete what it owns.
Ffs2Volume::~Ffs2Volume() = default;

uint32_t Ffs2Volume::MediaSize() const {
  return blocks_->MediaSize();
}

uint32_t Ffs2Volume::BlockSize() const {
  return blocks_->BlockSize();
}

uint32_t Ffs2Volume::BlockCount() const {
  return blocks_->BlockCount();
}

void Ffs2Volume::RememberStructures() {
  blocks_->Remember();
}

bool Ffs2Volume::PassOverKeptMedia(uint32_t offset, uint32_t length, uint32_t piece) {
  return blocks_->PassOverKept(offset, length, piece);
}

void Ffs2Volume::LimitKeptEntries(uint32_t entries) {
  *directories_ = DirectoryIndex(entries);
}

void Ffs2Volume::KeepPages() {
  KeepPages(MediaCache::DEFAULT_PAGE_LIMIT);
}

void Ffs2Volume::KeepPages(uint32_t pageLimit) {
  blocks_->KeepPages(pageLimit);
}

const MediaCache* Ffs2Volume::Pages() const {
  return blocks_->Pages();
}

RoomIndex* Ffs2Volume::RememberedRooms() {
  return allocator_->Rooms();
}

Error Ffs2Volume::ReadMedia(uint32_t offset, uint32_t length, void* buffer) {
  return blocks_->Read(offset, length, buffer);
}

Error Ffs2Volume::WriteCard(uint32_t offset, uint32_t length, const void* buffer) {
  return blocks_->Write(offset, length, buffer);
}

void Ffs2Volume::ForgetStructures() {
  blocks_->Forget();
}

// Clears the old mount first, so a failed call leaves the volume unmounted and RootDirectory()
// gives NO_ENTRY. The block map has to know the sizes before its BlockCount() bounds the scan. The
// first physical block that passes wins, and later ones are not looked at.
Error Ffs2Volume::Mount(uint32_t mediaSize, uint32_t blockSize) {
  mounted_ = false;
  root_ = NO_ENTRY;
  openFiles_.Clear();
  blocks_->Mount(mediaSize, blockSize);
  for (uint32_t block = 0; block < blocks_->BlockCount(); ++block) {
    EntryPointer root = NO_ENTRY;
    if (BlockHoldsBootRecord(block, &root)) {
      root_ = root;
      mounted_ = true;
      return Error::None;
    }
  }
  return Error::NotFfs2;
}

// A failed read counts as no boot record here, so one unreadable block does not stop Mount() from
// trying the next. *rootDirectory is set only after the last check has passed.
bool Ffs2Volume::BlockHoldsBootRecord(uint32_t block, EntryPointer* rootDirectory) {
  BlockTrailer trailer;
  if (blocks_->ReadTrailer(block, &trailer) != Error::None) return false;
  // The pointer must name the trailer's own logical block, since the index taken from it is then
  // used inside this physical block.
  if (!trailer.IsUsable() || !trailer.HoldsBootRecord() ||
      PointerBlock(trailer.bootRecordPointer) != trailer.logicalBlock)
    return false;

  // The record's allocation entry is read in this very block, not by logical lookup.
  const uint32_t blockSize = blocks_->BlockSize();
  const uint32_t index = PointerIndex(trailer.bootRecordPointer);
  if (!AllocationEntryInBlock(blockSize, index)) return false;
  const uint64_t blockStart = uint64_t{block} * blockSize;
  uint8_t entryBytes[AllocationEntry::SIZE];
  if (blocks_->Read(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize, index)),
                    AllocationEntry::SIZE, entryBytes) != Error::None)
    return false;
  const AllocationEntry entry = AllocationEntry::Decode(entryBytes);
  // Summed in 64 bits so that a large stored offset cannot wrap round and pass. The record has to
  // end inside the block: with blockSize 65536, an offset of 65536 - SIZE is the last one
  // accepted.
  if (uint64_t{entry.Offset()} + BootRecord::SIZE > blockSize) return false;

  uint8_t recordBytes[BootRecord::SIZE];
  if (blocks_->Read(static_cast<uint32_t>(blockStart + entry.Offset()), BootRecord::SIZE,
                    recordBytes) != Error::None)
    return false;
  const BootRecord record = BootRecord::Decode(recordBytes);
  if (!record.IsAccepted()) return false;
  *rootDirectory = record.rootDirectory;
  return true;
}

DirectoryPath Ffs2Volume::RootPath() const {
  return mounted_ ? DirectoryPath::AtRoot(root_) : DirectoryPath();
}

EntryPointer Ffs2Volume::RootDirectory() const {
  return mounted_ ? root_ : NO_ENTRY;
}

namespace {

// "E:\" and "\" both name the root.
size_t RootPrefixLength(const std::string& path) {
  // The character before ':' is not looked at, so any drive letter will do. "E:DIR" has no
  // backslash in third place and is taken as a relative component.
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (!path.empty() && path[0] == '\\') return 1;
  return 0;
}

}  // namespace

// "\GAMES\RPG" goes back to the root, enters GAMES (characters 1 to 5), then RPG from 7. On an
// error *where stays where the walk had got to, so a caller that needs the old path must keep a
// copy.
Error Ffs2Volume::ChangeDirectory(DirectoryPath* where, const char* pathText) {
  const std::string path = UpperCasePath(pathText);
  size_t start = RootPrefixLength(path);
  if (start != 0) where->BackToRoot();
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component.empty()) break;
    if (const Error error = EnterComponent(where, component); error != Error::None) return error;
    start = end + 1;
  }
  return Error::None;
}

Error Ffs2Volume::EnterComponent(DirectoryPath* where, const std::string& component) {
  if (component == ".") return Error::None;
  if (component == "..") return where->Up() ? Error::None : Error::NotFound;
  if (where->Count() == 0) return Error::NotFound;
  // Split at the first dot, so "A.B.C" looks for name "A" and extension "B.C". Without a dot,
  // substr(0, npos) is the whole component.
  const size_t dot = component.find('.');
  const std::string name = component.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
  EntryPointer found = NO_ENTRY;
  if (const Error error =
          FindInDirectory(where->Current(), ENTRY_DIRECTORY, name, extension, &found);
      error != Error::None)
    return error;
  return where->Enter(found) ? Error::None : Error::NoMemory;
}

}  // namespace ffs2
