// What walks of directory chains have found, kept while a volume holds its card and
// remembers its structures: for each directory walked, the entries passed in chain order,
// the names of those in force, and where the walk goes on. Every write of the volume is
// shown to it; a write that may change what a walk would read drops the directory or,
// at the end of what was walked, the last entry, which is then read again. So a lookup
// answers as a walk from the start of the chain would, without that walk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"

// Where a structure's bytes were found: everything reading it again depends on besides
// the block trailers.
struct EntryPlace {
  uint32_t entry = 0;       // card address of the structure
  uint32_t allocation = 0;  // card address of its allocation entry
  uint32_t offset = 0;      // the allocation entry's offset field
};

struct ChainNode {
  EntryPointer pointer = NO_ENTRY;
  EntryPlace place;
  DirectoryEntry entry;  // as read; only the fields a walk looks at are kept true
};

class DirectoryChain {
 public:
  const std::vector<ChainNode>& Nodes() const { return nodes_; }
  // Where the walk goes on; none when it reached the end.
  EntryPointer Next() const { return next_; }
  bool Complete() const { return next_ == NO_ENTRY; }
  bool Passed(EntryPointer pointer) const { return passed_.Passed(pointer); }
  // The walk reached an entry that has no sibling and is not replaced: new entries are
  // linked to it.
  bool EndsInLastEntry() const;
  // The first entry in force of `type` named name.extension among the nodes, or none.
  EntryPointer FindNamed(uint16_t type, std::string_view name, std::string_view extension) const;

 private:
  friend class DirectoryIndex;

  ChainNode head_;  // the directory's own entry
  std::vector<ChainNode> nodes_;
  ChainGuard passed_;
  EntryPointer next_ = NO_ENTRY;
  std::unordered_map<std::string, std::vector<uint32_t>> names_;  // nodes in force by name key
};

class DirectoryIndex {
 public:
  // Entries kept at most, over all chains: a few hundred bytes each, so that a card packed
  // with tiny entries keeps the run's memory bounded. Past it the volume walks its chains
  // as it does without an index.
  static constexpr uint32_t MAX_KEPT_ENTRIES = 100000;

  explicit DirectoryIndex(uint32_t maxKept = MAX_KEPT_ENTRIES) : maxKept_(maxKept) {}

  // False once memory ran out or the limit was reached: nothing is kept from then on.
  bool Keeping() const { return !off_; }
  // The chain kept for the directory entry at `directory`, or null.
  DirectoryChain* Find(EntryPointer directory);
  // Keeps a chain for the directory read at `place`, not walked yet. Null when there is no
  // memory for it; nothing is kept from then on.
  DirectoryChain* Start(EntryPointer directory, const EntryPlace& place,
                        const DirectoryEntry& head);
  // The walk of `chain` passed the entry read at `place`. False when there is no memory
  // for it: nothing is kept from then on and the chain is gone.
  bool Append(DirectoryChain* chain, EntryPointer pointer, const EntryPlace& place,
              const DirectoryEntry& entry);
  void Clear();

  // After the volume wrote the range of a card of blocks of blockSize bytes.
  void Written(uint32_t offset, uint32_t length, const void* data, bool succeeded,
               uint32_t blockSize);

 private:
  static constexpr uint32_t HEAD = 0xFFFFFFFF;

  // A range of card bytes that a kept chain was read from.
  struct Watch {
    uint32_t end;
    EntryPointer directory;
    uint32_t node;  // index in the chain's nodes, or HEAD
    bool allocation;
  };
  enum class Effect { Keep, ReadLastAgain, Drop };

  void AddWatches(EntryPointer directory, uint32_t node, const EntryPlace& place);
  void RemoveWatches(EntryPointer directory, uint32_t node, const EntryPlace& place);
  void Drop(EntryPointer directory);
  void DropLastNode(DirectoryChain* chain, EntryPointer directory);
  Effect EffectOf(const Watch& watch, uint32_t start, uint32_t offset, uint32_t length,
                  const uint8_t* data);
  void OutOfMemory();

  uint32_t maxKept_;
  bool off_ = false;
  uint32_t kept_ = 0;  // nodes over all chains
  std::unordered_map<EntryPointer, DirectoryChain> chains_;
  std::multimap<uint32_t, Watch> watches_;  // by first byte
};
