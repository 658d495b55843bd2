// The volume: mounting, the media, and the current path with its changes.
#include "ffs2/ffs2volume.h"

#include "allocationentry.h"
#include "blocktrailer.h"
#include "bootrecord.h"
#include "directoryindex.h"
#include "ffs2/cardpath.h"
#include "ffs2/entrystatus.h"
#include "mediacache.h"
#include "structurememo.h"

namespace ffs2 {

namespace {

// Smallest block that can hold its trailer and one allocation entry.
constexpr uint32_t MIN_BLOCK_SIZE = BlockTrailer::SIZE + AllocationEntry::SIZE;

}  // namespace

Ffs2Volume::Ffs2Volume(Ffs2Media& media)
    : media_(media),
      memo_(std::make_unique<StructureMemo>()),
      directories_(std::make_unique<DirectoryIndex>()) {}

Ffs2Volume::~Ffs2Volume() = default;

bool Ffs2Volume::PassOverKeptMedia(uint32_t offset, uint32_t length, uint32_t piece) {
  return pages_ != nullptr && pages_->PassOverKept(offset, length, piece);
}

void Ffs2Volume::LimitKeptEntries(uint32_t entries) {
  *directories_ = DirectoryIndex(entries);
}

void Ffs2Volume::KeepPages() {
  KeepPages(MediaCache::DEFAULT_PAGE_LIMIT);
}

RoomIndex* Ffs2Volume::RememberedRooms() {
  return remember_ ? memo_->Rooms() : nullptr;
}

bool Ffs2Volume::KeepingChains() const {
  return remember_ && directories_->Keeping();
}

uint16_t Ffs2Volume::ReadMedia(uint32_t offset, uint32_t length, void* buffer) {
  const uint16_t result =
      pages_ ? pages_->Read(offset, length, buffer) : media_.Read(offset, length, buffer);
  if (result == 0 && media_.StoppedAnswering()) ForgetStructures();
  return result;
}

uint16_t Ffs2Volume::WriteMedia(uint32_t offset, uint32_t length, const void* buffer) {
  const uint16_t result = media_.Write(offset, length, buffer);
  if (pages_) pages_->Written(offset, length, buffer, result != 0);
  if (result == 0 && media_.StoppedAnswering()) ForgetStructures();
  return result;
}

void Ffs2Volume::ForgetStructures() {
  remember_ = false;
  // The pages go too, for good: media that stopped answering is read as it is.
  pages_.reset();
  pageLimit_ = 0;
  memo_->Reset(0, blockSize_);
  directories_->Clear();
}

uint16_t Ffs2Volume::Mount(uint32_t mediaSize, uint32_t blockSize) {
  mediaSize_ = mediaSize;
  blockSize_ = blockSize;
  mounted_ = false;
  root_ = NO_ENTRY;
  openFiles_.Clear();
  pages_.reset();
  if (pageLimit_ != 0)
    pages_ = std::make_unique<MediaCache>(
        mediaSize,
        [this](uint32_t offset, uint32_t length, void* buffer) {
          return media_.Read(offset, length, buffer);
        },
        pageLimit_);
  // A block too small for its own trailer cannot hold the format at all.
  blockCount_ = blockSize < MIN_BLOCK_SIZE ? 0 : mediaSize / blockSize;
  memo_->Reset(remember_ ? blockCount_ : 0, blockSize);
  directories_->Clear();
  for (uint32_t block = 0; block < blockCount_; ++block) {
    EntryPointer root = NO_ENTRY;
    if (BlockHoldsBootRecord(block, &root)) {
      root_ = root;
      mounted_ = true;
      return 1;
    }
  }
  return 0;
}

bool Ffs2Volume::BlockHoldsBootRecord(uint32_t block, EntryPointer* rootDirectory) {
  BlockTrailer trailer;
  if (!ReadTrailer(block, &trailer)) return false;
  if (!trailer.IsUsable() || !trailer.HoldsBootRecord() ||
      PointerBlock(trailer.bootRecordPointer) != trailer.logicalBlock)
    return false;

  // The record's allocation entry is read in this very block, not by logical lookup.
  const uint32_t index = PointerIndex(trailer.bootRecordPointer);
  if (!AllocationEntryInBlock(blockSize_, index)) return false;
  const uint64_t blockStart = uint64_t{block} * blockSize_;
  uint8_t entryBytes[AllocationEntry::SIZE];
  if (!ReadMedia(static_cast<uint32_t>(AllocationEntryOffset(blockStart, blockSize_, index)),
                 AllocationEntry::SIZE, entryBytes))
    return false;
  const AllocationEntry entry = AllocationEntry::Decode(entryBytes);
  if (uint64_t{entry.Offset()} + BootRecord::SIZE > blockSize_) return false;

  uint8_t recordBytes[BootRecord::SIZE];
  if (!ReadMedia(static_cast<uint32_t>(blockStart + entry.Offset()), BootRecord::SIZE, recordBytes))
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
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (!path.empty() && path[0] == '\\') return 1;
  return 0;
}

}  // namespace

uint16_t Ffs2Volume::ChangeDirectory(DirectoryPath* where, const char* pathText) {
  const std::string path = UpperCasePath(pathText);
  size_t start = RootPrefixLength(path);
  if (start != 0) where->BackToRoot();
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component.empty()) break;
    if (!EnterComponent(where, component)) return 0;
    start = end + 1;
  }
  return 1;
}

bool Ffs2Volume::EnterComponent(DirectoryPath* where, const std::string& component) {
  if (component == ".") return true;
  if (component == "..") return where->Up();
  if (where->Count() == 0) return false;
  const size_t dot = component.find('.');
  const std::string name = component.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
  const EntryPointer found = FindInDirectory(where->Current(), ENTRY_DIRECTORY, name, extension);
  if (found == NO_ENTRY) return false;
  if (!where->Enter(found)) {
    status = StatusNoMemory;
    return false;
  }
  return true;
}

}  // namespace ffs2
