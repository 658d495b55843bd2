// Writes FFS2 card images for tests, from calls or from a short text. The writer keeps its
// own map of paths to entries and never reads the card back, so it does not share the
// mistakes of the code under test. It writes bytes as they are (no FLASH rules): hostile
// images are as easy to make as sound ones.
//
// Text form, one command a line, '#' starts a comment; numbers are decimal or 0x hex:
//   card <blocks> <blockSize>       erased image (first line)
//   format                          the freshly formatted layout: boot record and root in
//                                   block 0, physical block 1 the spare, block i logical i-1
//   trailer <physical> [boot=P] [erase=N] [logical=N] [complement=N] [status=N]
//                                   changes fields of a trailer (logical alone also sets
//                                   the complement)
//   block <logical>                 where the next structures and data go
//   dir <path> [field=value ...]    a directory, linked last into its parent
//   file <path> [field=value ...]   a file without extents (attrs=0x08 makes a label)
//   extent <path> <length|"text"> [in=<logical>]
//                                   appends an extent: <length> pattern bytes or the text
//   delete <path>                   clears the active bit
//   replace <path> <newname>        a replacement entry under another name; <path> then
//                                   names the replacement
//   set <path> field=value ...      status sibling primary secondary attrs date time
//   setinfo <path> <n> field=value  extent of the file's n-th extent entry (0 first):
//                                   status extent next secondary length attrs date time
//   alloc <logical> <index> [status=N] [offset=N] [length=N]
//   fill <logical> <bytes>          occupies space in a block with an unused piece of data
//   poke <offset> <hex bytes>       raw bytes at a card offset
// Pointer values: a number, none, @<path> (an entry) or @<path>:<n> (a file's n-th extent
// entry).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocationentry.h"
#include "blocktrailer.h"
#include "bootrecord.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "ffs2/entrystatus.h"
#include "ffs2/fileinfoentry.h"

using namespace ffs2;

namespace ffs2test {

using Bytes = std::vector<uint8_t>;

// Distinct bytes for a file's data: a misplaced or shifted byte shows.
inline Bytes Pattern(size_t length, uint8_t seed = 0) {
  // The term i / 251 breaks the period of 256 that i * 7 alone would have in a byte. With seed 0,
  // byte 0 is 0 but byte 256 is 1, so data shifted by 256 bytes shows too.
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

// The characters are taken as they are, without a terminating zero.
inline Bytes TextBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The block size travels with the bytes because a mount needs it and the length of the image does
// not tell it.
struct CardImage {
  Bytes bytes;
  uint32_t blockSize = 0;
};

// Paths are separated by backslashes, start from the root "\\" and are matched exactly, case
// included. Format, or a trailer that names a logical block, must come before anything is put into
// a block.
class ImageWriter {
 public:
  ImageWriter(uint32_t blockCount, uint32_t blockSize)
      : blockSize_(blockSize), image_(size_t{blockCount} * blockSize, 0xFF) {}

  const Bytes& Image() const { return image_; }
  CardImage Card() const { return {image_, blockSize_}; }
  uint32_t BlockSize() const { return blockSize_; }
  uint32_t BlockCount() const { return static_cast<uint32_t>(image_.size() / blockSize_); }

  // The layout a format leaves: trailers, boot record (entry 0) and root (entry 1).
  void Format() {
    // Physical block 0 holds logical 0, block 1 is the spare and the rest follow one lower: a card
    // of 4 blocks has logical 0, 1 and 2 in physical 0, 2 and 3.
    for (uint32_t block = 0; block < BlockCount(); ++block) {
      BlockTrailer trailer;
      trailer.eraseCount = 1;
      if (block == 1) {
        // The spare gets no logical number and no place in blocks_, so no piece can be put into it
        // by a logical number.
        trailer.blockStatus = BLOCK_SPARE;
      } else {
        const uint16_t logical = static_cast<uint16_t>(block == 0 ? 0 : block - 1);
        trailer.logicalBlock = logical;
        // Logical 1 is stored with the complement 0xFFFE.
        trailer.logicalBlockComplement = static_cast<uint16_t>(~logical);
        trailer.blockStatus = BLOCK_IN_USE;
        // Starts with no entries and no data, so the first piece in the block gets index 0 and
        // offset 0. Being set before SetTrailer, it is not added there again.
        blocks_[logical] = BlockState{block};
      }
      SetTrailer(block, trailer);
    }
    BootRecord record;
    record.blockCount = static_cast<uint16_t>(BlockCount());
    record.spareBlockCount = 1;
    record.blockSize = blockSize_;
    // Holds because the boot record is put first and takes index 0, and the root follows as index
    // 1 of the same block. Another piece put between them would make this pointer wrong.
    record.rootDirectory = 1;
    Bytes recordBytes(BootRecord::SIZE);
    record.Encode(recordBytes.data());
    const EntryPointer boot = Put(0, recordBytes);
    // The trailer is written a second time because the boot record's pointer is known only after
    // Put.
    BlockTrailer first = Trailer(0);
    first.bootRecordPointer = boot;
    // This is also the complement of logical block 0, so the value from the loop does not change.
    first.logicalBlockComplement = 0xFFFF;
    first.blockStatus = BLOCK_WITH_BOOT_RECORD;
    SetTrailer(0, first);

    DirectoryEntry root = NamedEntry("ROOT", "");
    root.status = STATUS_ROOT_DIRECTORY;
    root.attributes = ATTRIBUTE_DIRECTORY;
    root.time = 0;
    root.date = 0;
    auto rootNode = std::make_shared<Node>();
    // PutEntry uses the current block, which is 0 at the start. A script has to choose another
    // block after format, or the root would not lie where the boot record points.
    rootNode->pointer = PutEntry(root);
    rootNode->directory = true;
    // Every later lookup of a parent begins from this key; without it neither a directory nor a
    // file could be added.
    nodes_["\\"] = rootNode;
  }

  BlockTrailer Trailer(uint32_t physical) const {
    return BlockTrailer::Decode(image_.data() + TrailerOffset(physical));
  }
  // Also teaches the writer a logical block it has not seen, so that a hand-made trailer can be
  // followed by data.
  void SetTrailer(uint32_t physical, const BlockTrailer& trailer) {
    trailer.Encode(image_.data() + TrailerOffset(physical));
    // A logical number that is already known stays with its first physical block, even when a
    // second trailer claims it. Duplicates can thus be written while pieces still go to the first
    // block. The number 0xFFFF names no block.
    if (trailer.logicalBlock != 0xFFFF && blocks_.count(trailer.logicalBlock) == 0)
      blocks_[trailer.logicalBlock] = BlockState{physical};
  }

  // The number is not checked here; an unknown block is reported by the next piece put into it.
  void UseBlock(uint16_t logical) { currentBlock_ = logical; }

  // Appends a piece to a logical block: the data, then its allocation entry marked last,
  // the previous entry losing the mark.
  EntryPointer Put(uint16_t logical, const Bytes& data) {
    // Data grows up from the start of the block and the table of allocation entries grows down
    // from the trailer. The counters in BlockState say where both stand.
    BlockState& state = BlockOf(logical);
    const uint32_t index = state.entries;
    // Counts the entry about to be added as well, so the data may reach exactly up to the new
    // entry but not into it. The check comes before any write, and a block without room is left as
    // it was.
    const uint64_t tableStart =
        blockSize_ - BlockTrailer::SIZE - AllocationEntry::SIZE * (index + 1);
    if (state.dataEnd + data.size() > tableStart)
      throw std::runtime_error("no room in logical block " + std::to_string(logical));
    const size_t start = size_t{state.physical} * blockSize_;
    std::copy(data.begin(), data.end(), image_.begin() + start + state.dataEnd);
    AllocationEntry entry;
    entry.allocStatus = ALLOC_ALLOCATED_LAST;
    entry.SetOffset(state.dataEnd);
    // Empty data still gets an allocation entry of length 0: it uses an index and table room, but
    // no data bytes.
    entry.length = static_cast<uint16_t>(data.size());
    SetAllocation(logical, index, entry);
    if (index > 0) {
      AllocationEntry previous = Allocation(logical, index - 1);
      // Clears the top bit alone; the other bits stay, including those set by hand through an
      // alloc line.
      previous.allocStatus &= 0x7F;
      SetAllocation(logical, index - 1, previous);
    }
    state.entries = index + 1;
    state.dataEnd += static_cast<uint32_t>(data.size());
    // The pointer names a block and an index, not an offset, so an allocation entry can be changed
    // to show other bytes while pointers to it stay the same.
    return MakeEntryPointer(logical, static_cast<uint16_t>(index));
  }

  // The index is not compared with the number of entries put so far.
  AllocationEntry Allocation(uint16_t logical, uint32_t index) const {
    return AllocationEntry::Decode(image_.data() + AllocationOffset(logical, index));
  }
  void SetAllocation(uint16_t logical, uint32_t index, const AllocationEntry& entry) {
    entry.Encode(image_.data() + AllocationOffset(logical, index));
  }

  // Throws when the parent is not known, so directories have to be added from the top down.
  EntryPointer AddDirectory(const std::string& path) {
    DirectoryEntry entry = NamedEntryForPath(path);
    entry.status = STATUS_NEW_DIRECTORY;
    entry.attributes = ATTRIBUTE_DIRECTORY;
    entry.time = 0;
    entry.date = 0;
    return AddEntry(path, entry, true);
  }

  // The file starts without extents. Date, time and attributes set now are copied into each extent
  // entry that AddExtent makes later.
  EntryPointer AddFile(const std::string& path, uint8_t attributes = ATTRIBUTE_ARCHIVE,
                       uint16_t date = 0, uint16_t time = 0) {
    DirectoryEntry entry = NamedEntryForPath(path);
    entry.status = STATUS_NEW_FILE;
    entry.attributes = attributes;
    entry.date = date;
    entry.time = time;
    return AddEntry(path, entry, false);
  }

  // A new extent at the end of the file's chain, its data in `logical` (0xFFFF: the
  // current block) and its entry in the current block.
  EntryPointer AddExtent(const std::string& path, const Bytes& data, uint32_t logical = 0xFFFF) {
    Node& file = NodeOf(path);
    // The data is put before its extent entry, since the entry has to hold the data's pointer. In
    // one block they take neighbouring indexes, first the data and then the entry.
    const EntryPointer extent =
        Put(static_cast<uint16_t>(logical == 0xFFFF ? currentBlock_ : logical), data);
    // Read from the image at this moment. Changing the file's date or attributes afterwards does
    // not reach extent entries already written.
    const DirectoryEntry fileEntry = EntryAt(file.pointer);
    FileInfoEntry info;
    info.status = STATUS_NEW_FILE_INFO;
    info.extent = extent;
    info.attributes = fileEntry.attributes;
    info.time = fileEntry.time;
    info.date = fileEntry.date;
    info.reserved = 0;
    info.extentLength = static_cast<uint16_t>(data.size());
    info.reserved2 = 0;
    const EntryPointer pointer = PutInfo(info);
    // The first extent is linked from the file entry's primary pointer, later ones from the next
    // pointer of the extent entry before. The writer knows the last one from its own list and does
    // not walk the chain.
    if (file.extents.empty()) {
      DirectoryEntry updated = fileEntry;
      updated.primary = pointer;
      // The mask clears the bits 0x0010 and 0x0002 and leaves the others, so the status changes
      // together with the pointer it belongs to.
      updated.status &= 0xFFED;
      SetEntry(file.pointer, updated);
    } else {
      // Read back and written whole, so fields changed by a setinfo line in between are kept.
      FileInfoEntry last = InfoAt(file.extents.back());
      last.next = pointer;
      last.status &= 0xFFED;
      SetInfo(file.extents.back(), last);
    }
    file.extents.push_back(pointer);
    contents_[path].insert(contents_[path].end(), data.begin(), data.end());
    return pointer;
  }

  // The entry stays linked and its path stays known. It can still be changed by set, and the next
  // entry in the directory is chained on behind it.
  void Delete(const std::string& path) {
    DirectoryEntry entry = EntryAt(NodeOf(path).pointer);
    entry.status &= static_cast<uint16_t>(~STATUS_ACTIVE);
    SetEntry(NodeOf(path).pointer, entry);
  }

  // The replacement keeps the sibling and the contents; the old entry points to it.
  EntryPointer Replace(const std::string& path, const std::string& newName) {
    Node& node = NodeOf(path);
    const DirectoryEntry old = EntryAt(node.pointer);
    // Only the last component of the new name goes into the entry, but the whole path serves as
    // the key below, so the caller passes a full path.
    DirectoryEntry replacement = NamedEntryForPath(newName);
    // Status, sibling and primary are copied together, so the bits that go with the pointers match
    // them in the new entry.
    replacement.status = old.status;
    replacement.sibling = old.sibling;
    replacement.primary = old.primary;
    replacement.secondary = NO_ENTRY;
    replacement.attributes = old.attributes;
    replacement.time = old.time;
    replacement.date = old.date;
    const EntryPointer pointer = PutEntry(replacement);
    DirectoryEntry replaced = old;
    // The old entry is changed after the replacement has been put, since its pointer is needed
    // here, and its bytes otherwise stay as they were.
    replaced.secondary = pointer;
    replaced.status &= static_cast<uint16_t>(~STATUS_SECONDARY_OPEN);
    SetEntry(node.pointer, replaced);
    // If the replaced entry was the last in its directory, the next one added must be linked from
    // the replacement, not from the entry that was given up.
    for (auto& [name, other] : nodes_)
      if (other->lastChild == node.pointer) other->lastChild = pointer;
    node.pointer = pointer;
    // Both paths share one node. Extents or children added through either are seen through the
    // other, and PointerOf gives the replacement for both.
    nodes_[newName] = nodes_.at(path);
    return pointer;
  }

  EntryPointer PointerOf(const std::string& path) { return NodeOf(path).pointer; }
  // Throws when the file has no extent entry of that number; a script reports this with its line.
  EntryPointer ExtentOf(const std::string& path, size_t n) { return NodeOf(path).extents.at(n); }
  // Holds the bytes given to AddExtent, one extent after another, and is empty for a path that got
  // none. Changes made by poke or setinfo do not show in it.
  const Bytes& ContentOf(const std::string& path) { return contents_[path]; }

  DirectoryEntry EntryAt(EntryPointer pointer) const {
    return DirectoryEntry::Decode(image_.data() + StructureOffset(pointer));
  }
  // Writes over the entry in place, whatever bits that sets or clears, and needs a pointer whose
  // block is known.
  void SetEntry(EntryPointer pointer, const DirectoryEntry& entry) {
    entry.Encode(image_.data() + StructureOffset(pointer));
  }
  FileInfoEntry InfoAt(EntryPointer pointer) const {
    return FileInfoEntry::Decode(image_.data() + StructureOffset(pointer));
  }
  void SetInfo(EntryPointer pointer, const FileInfoEntry& entry) {
    entry.Encode(image_.data() + StructureOffset(pointer));
  }

  void Poke(size_t offset, const Bytes& bytes) {
    // Checked before the copy, so a poke that is too long changes nothing. The block map and the
    // counters do not learn of bytes written this way.
    if (offset + bytes.size() > image_.size()) throw std::runtime_error("poke beyond the card");
    std::copy(bytes.begin(), bytes.end(), image_.begin() + offset);
  }

  // Card offset of the structure a pointer names, through the writer's own block map.
  size_t StructureOffset(EntryPointer pointer) const {
    const auto found = blocks_.find(PointerBlock(pointer));
    if (found == blocks_.end()) throw std::runtime_error("pointer into an unknown block");
    // The offset comes from the allocation entry in the image, so an alloc line that changes it
    // also moves the place where the writer itself looks for the structure.
    const AllocationEntry entry = Allocation(PointerBlock(pointer), PointerIndex(pointer));
    return size_t{found->second.physical} * blockSize_ + entry.Offset();
  }

 private:
  struct BlockState {
    // The physical block that holds this logical one; offsets in the image are counted from it.
    uint32_t physical = 0;
    // The index the next piece will get. It is counted here and not read from the table, so a
    // changed allocation entry does not affect it.
    uint32_t entries = 0;
    // Offset inside the block of the first byte after the data put so far; the next piece goes
    // there.
    uint32_t dataEnd = 0;
  };
  struct Node {
    // The entry that stands for the path now, after a replacement the new one.
    EntryPointer pointer = NO_ENTRY;
    bool directory = false;
    // NO_ENTRY means no child yet: the next one is linked from the directory's primary pointer
    // instead of from a sibling.
    EntryPointer lastChild = NO_ENTRY;
    // Pointers to the extent entries in the order of the chain; the numbers in setinfo and @path:n
    // count from 0 in this list.
    std::vector<EntryPointer> extents;
  };

  // The trailer takes the last bytes of its block, so its place is found by going back from the
  // start of the block after it.
  size_t TrailerOffset(uint32_t physical) const {
    return size_t{physical + 1} * blockSize_ - BlockTrailer::SIZE;
  }
  size_t AllocationOffset(uint16_t logical, uint32_t index) const {
    const auto found = blocks_.find(logical);
    if (found == blocks_.end()) throw std::runtime_error("unknown logical block");
    // The base is widened to 64 bits before the multiplication, so a large card does not wrap
    // round.
    return static_cast<size_t>(
        AllocationEntryOffset(uint64_t{found->second.physical} * blockSize_, blockSize_, index));
  }
  BlockState& BlockOf(uint16_t logical) {
    const auto found = blocks_.find(logical);
    if (found == blocks_.end())
      throw std::runtime_error("unknown logical block " + std::to_string(logical));
    return found->second;
  }
  // Nodes live on the heap behind shared pointers, so the reference stays good when other paths
  // are added to the map.
  Node& NodeOf(const std::string& path) {
    const auto found = nodes_.find(path);
    if (found == nodes_.end()) throw std::runtime_error("no entry " + path);
    return *found->second;
  }

  static std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('\\');
    // \A and a name without a backslash both give the root, while \D\F gives \D.
    return slash == std::string::npos || slash == 0 ? "\\" : path.substr(0, slash);
  }
  static std::string LastComponent(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  static DirectoryEntry NamedEntry(const std::string& name, const std::string& extension) {
    DirectoryEntry entry;
    entry.reserved = 0;
    entry.nameLength = NAME_LENGTH_WRITTEN;
    // Short names are filled up with blanks and characters beyond the field are dropped without an
    // error. Case is kept as written, so scripts have to write names the way they should stand on
    // the card.
    for (uint32_t i = 0; i < NAME_BYTES; ++i)
      entry.name[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
    for (uint32_t i = 0; i < EXTENSION_BYTES; ++i)
      entry.extension[i] = i < extension.size() ? static_cast<uint8_t>(extension[i]) : ' ';
    return entry;
  }
  static DirectoryEntry NamedEntryForPath(const std::string& path) {
    const std::string component = LastComponent(path);
    // Splits at the last dot: A.TXT gives A and TXT, and A.B.C gives A.B and C.
    const size_t dot = component.rfind('.');
    if (dot == std::string::npos) return NamedEntry(component, "");
    return NamedEntry(component.substr(0, dot), component.substr(dot + 1));
  }

  EntryPointer PutEntry(const DirectoryEntry& entry) {
    Bytes bytes(DirectoryEntry::SIZE);
    entry.Encode(bytes.data());
    // The entry goes into the block chosen by UseBlock, which may differ from its parent's;
    // pointers carry the block number.
    return Put(currentBlock_, bytes);
  }
  EntryPointer PutInfo(const FileInfoEntry& entry) {
    Bytes bytes(FileInfoEntry::SIZE);
    entry.Encode(bytes.data());
    return Put(currentBlock_, bytes);
  }

  EntryPointer AddEntry(const std::string& path, const DirectoryEntry& entry, bool directory) {
    Node& parent = NodeOf(ParentOf(path));
    const EntryPointer parentPointer = parent.pointer;
    // Taken before the new entry is put, because it decides which older entry has to point to the
    // new one.
    const EntryPointer previous = parent.lastChild;
    // Put before any link is changed: if the block has no room, the exception leaves the parent
    // and its children as they were.
    const EntryPointer pointer = PutEntry(entry);
    if (previous == NO_ENTRY) {
      DirectoryEntry updated = EntryAt(parentPointer);
      updated.primary = pointer;
      // The pointer and the bit for it are written together, in the parent for a first child and
      // in the last sibling otherwise.
      updated.status &= static_cast<uint16_t>(~STATUS_PRIMARY_OPEN);
      SetEntry(parentPointer, updated);
    } else {
      DirectoryEntry updated = EntryAt(previous);
      updated.sibling = pointer;
      updated.status &= static_cast<uint16_t>(~STATUS_SIBLING_OPEN);
      SetEntry(previous, updated);
    }
    NodeOf(ParentOf(path)).lastChild = pointer;
    auto node = std::make_shared<Node>();
    node->pointer = pointer;
    node->directory = directory;
    // Adding a path twice puts two entries on the card, and the path then names the newer one.
    nodes_[path] = node;
    return pointer;
  }

  uint32_t blockSize_;
  Bytes image_;
  // Used for entries, extent entries and, unless a block is given, extent data.
  uint16_t currentBlock_ = 0;
  // Keyed by logical number. The spare is absent, and so is any block whose trailer has not named
  // a number.
  std::map<uint16_t, BlockState> blocks_;
  // A replaced entry is known by its old and its new path.
  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<std::string, Bytes> contents_;

  friend class ImageScript;
};

// The text form (see the top of this file).
class ImageScript {
 public:
  // The writer behind the text, for tests that ask it where things went.
  static ImageWriter Writer(const std::string& text) {
    // Lines run one after another on a single writer, so a path must be created before a later
    // line can name it.
    ImageScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      const size_t hash = line.find('#');
      // A # between quotes belongs to the text of an extent, so in extent \A "a#b" nothing is cut
      // off.
      if (hash != std::string::npos && !InQuotes(line, hash)) line.erase(hash);
      try {
        script.Run(Words(line));
      } catch (const std::exception& error) {
        // Errors from the writer and from number parsing are caught alike and thrown again with
        // the line, counted from 1.
        throw std::runtime_error("image line " + std::to_string(number) + ": " + error.what());
      }
    }
    if (!script.writer_) throw std::runtime_error("image without a card line");
    // Returns a copy. The script and its own writer end here, so the copy is then the only holder
    // of the nodes.
    return *script.writer_;
  }

  static CardImage Build(const std::string& text) { return Writer(text).Card(); }

 private:
  // An odd number of quotes before the position means that one is still open there.
  static bool InQuotes(const std::string& line, size_t position) {
    size_t quotes = 0;
    for (size_t i = 0; i < position; ++i) quotes += line[i] == '"';
    return quotes % 2 == 1;
  }

  // A quoted part stays one word and keeps its quotes, by which the extent command tells text from
  // a length. Quotes count only at the start of a word, and there is no way to write a quote
  // inside the text.
  static std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
        ++i;
        continue;
      }
      size_t end = i;
      if (line[i] == '"') {
        end = line.find('"', i + 1);
        if (end == std::string::npos) throw std::runtime_error("unclosed quote");
        ++end;
      } else {
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
          ++end;
      }
      words.push_back(line.substr(i, end - i));
      i = end;
    }
    return words;
  }

  static uint32_t Number(const std::string& text) {
    size_t used = 0;
    // Base 0 lets the prefix decide: 0x10 is 16 and 10 is ten, but a leading zero means octal, so
    // 010 is 8.
    const unsigned long long value = std::stoull(text, &used, 0);
    // The whole word has to be a number, which refuses 12x. A negative number wraps to a huge
    // 64-bit value and is refused by the limit.
    if (used != text.size() || value > 0xFFFFFFFFull)
      throw std::runtime_error("bad number " + text);
    return static_cast<uint32_t>(value);
  }

  EntryPointer Pointer(const std::string& text) {
    if (text == "none") return NO_ENTRY;
    // Plain numbers pass through unchecked, which is how a script makes a pointer to nowhere. An
    // empty value ends up in Number too and throws there.
    if (text.empty() || text[0] != '@') return Number(text);
    // With a colon the word names an extent entry: @\A:0 is the first of \A. Without one it names
    // the entry of the path itself.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return writer_->PointerOf(text.substr(1));
    return writer_->ExtentOf(text.substr(1, colon - 1), Number(text.substr(colon + 1)));
  }

  static std::map<std::string, std::string> Fields(const std::vector<std::string>& words,
                                                   size_t from) {
    // A field given twice keeps its last value. The map is ordered by name, so callers apply the
    // fields in that order and not as they stand in the line.
    std::map<std::string, std::string> fields;
    for (size_t i = from; i < words.size(); ++i) {
      const size_t equals = words[i].find('=');
      if (equals == std::string::npos)
        throw std::runtime_error("expected field=value: " + words[i]);
      fields[words[i].substr(0, equals)] = words[i].substr(equals + 1);
    }
    return fields;
  }

  void Need(const std::vector<std::string>& words, size_t count) {
    // The count includes the command word itself.
    if (words.size() < count) throw std::runtime_error("too few words for " + words[0]);
    if (!writer_ && words[0] != "card") throw std::runtime_error("card line first");
  }

  void SetEntryFields(EntryPointer pointer, const std::map<std::string, std::string>& fields) {
    // Starts from the entry as it stands, so fields not named keep their values. It is written
    // back once at the end, and an unknown field throws before anything has changed.
    DirectoryEntry entry = writer_->EntryAt(pointer);
    for (const auto& [name, value] : fields) {
      if (name == "status")
        entry.status = static_cast<uint16_t>(Number(value));
      else if (name == "sibling")
        entry.sibling = Pointer(value);
      else if (name == "primary")
        entry.primary = Pointer(value);
      else if (name == "secondary")
        entry.secondary = Pointer(value);
      else if (name == "attrs")
        entry.attributes = static_cast<uint8_t>(Number(value));
      else if (name == "date")
        entry.date = static_cast<uint16_t>(Number(value));
      else if (name == "time")
        entry.time = static_cast<uint16_t>(Number(value));
      else
        throw std::runtime_error("unknown entry field " + name);
    }
    writer_->SetEntry(pointer, entry);
  }

  void SetInfoFields(EntryPointer pointer, const std::map<std::string, std::string>& fields) {
    // The values are not compared with the data behind them, so an extent entry may claim a length
    // its block cannot hold.
    FileInfoEntry entry = writer_->InfoAt(pointer);
    for (const auto& [name, value] : fields) {
      if (name == "status")
        entry.status = static_cast<uint16_t>(Number(value));
      else if (name == "extent")
        entry.extent = Pointer(value);
      else if (name == "next")
        entry.next = Pointer(value);
      else if (name == "secondary")
        entry.secondary = Pointer(value);
      else if (name == "length")
        entry.extentLength = static_cast<uint16_t>(Number(value));
      else if (name == "attrs")
        entry.attributes = static_cast<uint8_t>(Number(value));
      else if (name == "date")
        entry.date = static_cast<uint16_t>(Number(value));
      else if (name == "time")
        entry.time = static_cast<uint16_t>(Number(value));
      else
        throw std::runtime_error("unknown extent field " + name);
    }
    writer_->SetInfo(pointer, entry);
  }

  void Run(const std::vector<std::string>& words) {
    if (words.empty()) return;
    const std::string& command = words[0];
    // Comes before any command is looked at, so no branch but card can run while there is no
    // writer yet.
    Need(words, 1);
    if (command == "card") {
      Need(words, 3);
      // A second card line starts over with an erased image and forgets all paths and blocks.
      writer_.reset(new ImageWriter(Number(words[1]), Number(words[2])));
    } else if (command == "format") {
      writer_->Format();
    } else if (command == "trailer") {
      Need(words, 2);
      const uint32_t physical = Number(words[1]);
      BlockTrailer trailer = writer_->Trailer(physical);
      const auto fields = Fields(words, 2);
      for (const auto& [name, value] : fields) {
        if (name == "boot")
          trailer.bootRecordPointer = Pointer(value);
        else if (name == "erase")
          trailer.eraseCount = Number(value);
        else if (name == "logical") {
          trailer.logicalBlock = static_cast<uint16_t>(Number(value));
          // An explicit complement wins over the derived one, whatever the order in the line.
          // Without it, logical=3 also stores 0xFFFC.
          if (fields.count("complement") == 0)
            trailer.logicalBlockComplement = static_cast<uint16_t>(~trailer.logicalBlock);
        } else if (name == "complement")
          trailer.logicalBlockComplement = static_cast<uint16_t>(Number(value));
        else if (name == "status")
          trailer.blockStatus = static_cast<uint16_t>(Number(value));
        else
          throw std::runtime_error("unknown trailer field " + name);
      }
      writer_->SetTrailer(physical, trailer);
    } else if (command == "block") {
      Need(words, 2);
      writer_->UseBlock(static_cast<uint16_t>(Number(words[1])));
    } else if (command == "dir") {
      Need(words, 2);
      // The entry is added and linked with its usual values first, then the given fields are
      // written over them, links and status included.
      SetEntryFields(writer_->AddDirectory(words[1]), Fields(words, 2));
    } else if (command == "file") {
      Need(words, 2);
      // Fields given on this line are in place before any extent is added, so the extents take
      // over the file's date, time and attributes.
      SetEntryFields(writer_->AddFile(words[1]), Fields(words, 2));
    } else if (command == "extent") {
      Need(words, 3);
      const std::string& what = words[2];
      // The quotes are cut off the text. A length gets pattern bytes with a seed that goes up by
      // one each time, so two extents of the same length hold different data.
      const Bytes data = what[0] == '"'
                             ? TextBytes(what.substr(1, what.size() - 2))
                             : Pattern(Number(what), static_cast<uint8_t>(extentSeed_++));
      const auto fields = Fields(words, 3);
      // The value 0xFFFF stands for no block given, and AddExtent then uses the current block.
      const uint32_t in = fields.count("in") ? Number(fields.at("in")) : 0xFFFF;
      writer_->AddExtent(words[1], data, in);
    } else if (command == "delete") {
      Need(words, 2);
      writer_->Delete(words[1]);
    } else if (command == "replace") {
      Need(words, 3);
      writer_->Replace(words[1], words[2]);
    } else if (command == "set") {
      Need(words, 3);
      SetEntryFields(writer_->PointerOf(words[1]), Fields(words, 2));
    } else if (command == "setinfo") {
      Need(words, 4);
      SetInfoFields(writer_->ExtentOf(words[1], Number(words[2])), Fields(words, 3));
    } else if (command == "alloc") {
      Need(words, 3);
      const uint16_t logical = static_cast<uint16_t>(Number(words[1]));
      const uint32_t index = Number(words[2]);
      // Read, changed and written back like the other structures, without touching the writer's
      // counters: the next piece goes where it would have gone anyway.
      AllocationEntry entry = writer_->Allocation(logical, index);
      for (const auto& [name, value] : Fields(words, 3)) {
        if (name == "status")
          entry.allocStatus = static_cast<uint8_t>(Number(value));
        else if (name == "offset")
          entry.SetOffset(Number(value));
        else if (name == "length")
          entry.length = static_cast<uint16_t>(Number(value));
        else
          throw std::runtime_error("unknown allocation field " + name);
      }
      writer_->SetAllocation(logical, index, entry);
    } else if (command == "fill") {
      Need(words, 3);
      // The piece takes an allocation entry too, so besides using room it moves the index of
      // whatever follows in that block up by one.
      writer_->Put(static_cast<uint16_t>(Number(words[1])), Bytes(Number(words[2]), 0x5A));
    } else if (command == "poke") {
      Need(words, 3);
      Bytes bytes;
      // Each word after the offset is one byte in hex, written without the 0x, which is added
      // here.
      for (size_t i = 2; i < words.size(); ++i)
        bytes.push_back(static_cast<uint8_t>(Number("0x" + words[i])));
      writer_->Poke(Number(words[1]), bytes);
    } else {
      throw std::runtime_error("unknown command " + command);
    }
  }

  // Empty until the card line has run; Need and Writer check for this.
  std::unique_ptr<ImageWriter> writer_;
  // Counts the pattern extents of the whole script, not those of one file, so files differ from
  // each other as well.
  uint32_t extentSeed_ = 1;
};

}  // namespace ffs2test
