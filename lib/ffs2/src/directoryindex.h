// What walks of directory chains have found, kept while a volume holds its card and
// remembers its structures: for each directory walked, the entries passed in chain order,
// the names of those in force, and where the walk goes on. Every write of the volume is
// shown to it; a write that may change what a walk would read drops the directory or,
// at the end of what was walked, the last entry, which is then read again. So a lookup
// answers as a walk from the start of the chain would, without that walk.
//
// Memory is bounded: past a number of entries kept, the longest chain gives up its first
// entries, and keeps only a sketch of them (GivenUpSketch) that tells which names, pointers
// and card bytes they certainly do not hold; what the sketch cannot rule out is left to
// the walk from the start. When every chain is short, the one used least recently goes
// whole.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "entryplace.h"
#include "ffs2/chainguard.h"
#include "ffs2/directoryentry.h"
#include "ffs2/entrypointer.h"
#include "givenupsketch.h"

namespace ffs2 {

struct ChainNode {
  EntryPointer pointer = NO_ENTRY;
  EntryPlace place;
  DirectoryEntry entry;  // as read; only the fields a walk looks at are kept true
};

class DirectoryChain {
 public:
  // The entries kept, in chain order: the walk's entries from the first not given up on.
  const std::deque<ChainNode>& Nodes() const { return nodes_; }
  // Where the walk goes on; none when it reached the end.
  EntryPointer Next() const { return next_; }
  bool Complete() const { return next_ == NO_ENTRY; }
  // The directory's own entry.
  EntryPointer Head() const { return head_.pointer; }
  bool Passed(EntryPointer pointer) const { return passed_.Passed(pointer); }
  // The walk reached an entry that has no sibling and is not replaced: new entries are
  // linked to it.
  bool EndsInLastEntry() const;
  // The first entry in force of `type` named name.extension among the nodes, or none.
  EntryPointer FindNamed(uint16_t type, std::string_view name, std::string_view extension) const;
  // Whether entries given up may hold the name: then the kept entries do not tell what a
  // walk from the start finds.
  bool MayHaveGivenUpName(std::string_view name, std::string_view extension) const;
  // Chain position of the walk's next entry: how many entries it passed.
  uint32_t Position() const { return End(); }

 private:
  friend class DirectoryIndex;

  // The node at chain position `index` (counted from the chain's first entry).
  const ChainNode& At(uint32_t index) const { return nodes_[index - first_]; }
  uint32_t End() const { return first_ + static_cast<uint32_t>(nodes_.size()); }

  ChainNode head_;  // the directory's own entry
  std::deque<ChainNode> nodes_;
  uint32_t first_ = 0;  // chain position of nodes_.front(): the entries before are given up
  std::unique_ptr<GivenUpSketch> givenUp_;  // made at the first entry given up
  ChainGuard passed_;
  EntryPointer next_ = NO_ENTRY;
  // Chain positions of the nodes in force, by name key.
  std::unordered_map<std::string, std::vector<uint32_t>> names_;
  std::list<EntryPointer>::iterator use_;  // its place among the chains by use
};

class DirectoryIndex {
 public:
  // Entries kept at most, over all chains: a few hundred bytes each, so that a card packed
  // with tiny entries keeps the run's memory bounded. Past it entries are given up by use.
  static constexpr uint32_t MAX_KEPT_ENTRIES = 100000;

  explicit DirectoryIndex(uint32_t maxKept = MAX_KEPT_ENTRIES)
      : maxKept_(maxKept == 0 ? 1 : maxKept) {}

  // False once memory ran out: nothing is kept from then on.
  bool Keeping() const { return !off_; }
  // The chain kept for the directory entry at `directory`, or null.
  DirectoryChain* Find(EntryPointer directory);
  // Keeps a chain for the directory read at `place`, not walked yet. Null when there is no
  // memory for it; nothing is kept from then on.
  DirectoryChain* Start(EntryPointer directory, const EntryPlace& place,
                        const DirectoryEntry& head);
  // The walk of `chain` passed the entry read at `place`. At the limit the longest chain
  // gives up its first entry, or, when all are short, the one used least recently goes.
  // False when there is no memory for it: nothing is kept from then on and the chain is
  // gone.
  bool Append(DirectoryChain* chain, EntryPointer pointer, const EntryPlace& place,
              const DirectoryEntry& entry);
  // The last entry of a complete chain was given a sibling, as `last` now stands on the
  // card: the walk goes on from it to that sibling.
  void Linked(DirectoryChain* chain, const DirectoryEntry& last);
  // Gives the chain up, so that the next lookup walks it from the start.
  void Drop(EntryPointer directory);
  void Clear();
  // Entries kept over all chains.
  uint32_t Kept() const { return kept_; }

  // After the volume wrote the range of a card of blocks of blockSize bytes; `data` is
  // null when the bytes are not known.
  void Written(uint32_t offset, uint32_t length, const void* data, bool succeeded,
               uint32_t blockSize);

 private:
  static constexpr uint32_t HEAD = 0xFFFFFFFF;

  // A range of card bytes that a kept chain was read from.
  struct Watch {
    uint32_t end;
    EntryPointer directory;
    uint32_t node;  // chain position of the node, or HEAD
    bool allocation;
  };
  enum class Effect { Keep, ReadLastAgain, Drop };

  void AddWatches(EntryPointer directory, uint32_t node, const EntryPlace& place);
  void RemoveWatches(EntryPointer directory, uint32_t node, const EntryPlace& place);
  void DropLastNode(DirectoryChain* chain, EntryPointer directory);
  // A chain holding no more than this part of the limit is given up whole: walking it
  // again costs little.
  static constexpr uint32_t SHORT_CHAIN_PART = 16;
  // Chains that hold sketches of entries given up, at most.
  static constexpr size_t MAX_SKETCHES = 4;

  // After the chain's number of nodes changed from `before`.
  void Resized(DirectoryChain* chain, size_t before);

  // Makes room for one more entry of `chain`.
  void GiveUpForOneMore(DirectoryChain* chain);
  void GiveUpFirstNode(DirectoryChain* chain);
  void Used(DirectoryChain* chain);
  Effect EffectOf(const Watch& watch, uint32_t start, uint32_t offset, uint32_t length,
                  const uint8_t* data);
  void OutOfMemory();

  uint32_t maxKept_;
  bool off_ = false;
  uint32_t kept_ = 0;  // nodes over all chains
  std::unordered_map<EntryPointer, DirectoryChain> chains_;
  std::list<EntryPointer> byUse_;                     // the chains, the most recently used first
  std::vector<EntryPointer> sketched_;                // the chains that gave up entries
  std::set<std::pair<size_t, EntryPointer>> bySize_;  // chains holding nodes, by their number
  std::multimap<uint32_t, Watch> watches_;            // by first byte
};

}  // namespace ffs2
