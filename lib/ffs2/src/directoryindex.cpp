#include "directoryindex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "allocationentry.h"
#include "blocktrailer.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"

namespace ffs2 {

namespace {

// The longest range watched: a directory entry.
constexpr uint32_t LONGEST_WATCH = std::max(DirectoryEntry::SIZE, AllocationEntry::SIZE);

// The status bits a walk looks at: the type, active and replaced.
constexpr uint16_t WALKED_STATUS = 0x000C | STATUS_ACTIVE | STATUS_SECONDARY_OPEN;

bool InForce(const DirectoryEntry& entry) {
  return IsActive(entry.status) && !IsReplaced(entry.status);
}

bool SameForAWalk(const DirectoryEntry& a, const DirectoryEntry& b) {
  return (a.status & WALKED_STATUS) == (b.status & WALKED_STATUS) && a.sibling == b.sibling &&
         a.secondary == b.secondary && std::memcmp(a.name, b.name, NAME_BYTES) == 0 &&
         std::memcmp(a.extension, b.extension, EXTENSION_BYTES) == 0;
}

// A walk takes a directory's own entry for its type and its first entry only.
bool SameForAHead(const DirectoryEntry& a, const DirectoryEntry& b) {
  return EntryType(a.status) == EntryType(b.status) && a.primary == b.primary;
}

}  // namespace

bool DirectoryChain::EndsInLastEntry() const {
  return Complete() && !nodes_.empty() && !IsReplaced(nodes_.back().entry.status);
}

EntryPointer DirectoryChain::FindNamed(uint16_t type, std::string_view name,
                                       std::string_view extension) const {
  const auto found = names_.find(NameKey(name, extension));
  if (found == names_.end()) return NO_ENTRY;
  for (const uint32_t index : found->second) {
    const DirectoryEntry& entry = At(index).entry;
    if (EntryType(entry.status) == type &&
        NameMatches(entry.name, entry.extension, name, extension))
      return At(index).pointer;
  }
  return NO_ENTRY;
}

bool DirectoryChain::MayHaveGivenUpName(std::string_view name, std::string_view extension) const {
  return givenUp_ != nullptr && givenUp_->MayHoldName(NameKey(name, extension));
}

DirectoryChain* DirectoryIndex::Find(EntryPointer directory) {
  const auto found = chains_.find(directory);
  if (found == chains_.end()) return nullptr;
  Used(&found->second);
  return &found->second;
}

void DirectoryIndex::Used(DirectoryChain* chain) {
  if (chain->use_ != byUse_.begin()) byUse_.splice(byUse_.begin(), byUse_, chain->use_);
}

DirectoryChain* DirectoryIndex::Start(EntryPointer directory, const EntryPlace& place,
                                      const DirectoryEntry& head) {
  if (off_) return nullptr;
  try {
    const auto [found, made] = chains_.try_emplace(directory);
    DirectoryChain& chain = found->second;
    if (made) {
      try {
        byUse_.push_front(directory);
      } catch (const std::bad_alloc&) {
        chains_.erase(found);
        throw;
      }
      chain.use_ = byUse_.begin();
    } else {
      Used(&chain);
    }
    chain.head_ = ChainNode{directory, place, head};
    chain.next_ = head.primary;
    AddWatches(directory, HEAD, place);
    return &chain;
  } catch (const std::bad_alloc&) {
    OutOfMemory();
    return nullptr;
  }
}

bool DirectoryIndex::Append(DirectoryChain* chain, EntryPointer pointer, const EntryPlace& place,
                            const DirectoryEntry& entry) {
  try {
    Used(chain);
    while (kept_ >= maxKept_) GiveUpForOneMore(chain);
    const uint32_t index = chain->End();
    chain->nodes_.push_back(ChainNode{pointer, place, entry});
    ++kept_;
    Resized(chain, chain->nodes_.size() - 1);
    if (!chain->passed_.Visit(pointer)) throw std::bad_alloc();
    if (InForce(entry)) chain->names_[FieldsKey(entry.name, entry.extension)].push_back(index);
    AddWatches(chain->head_.pointer, index, place);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
    return false;
  }
  chain->next_ = IsReplaced(entry.status) ? entry.secondary : entry.sibling;
  return true;
}

void DirectoryIndex::Linked(DirectoryChain* chain, const DirectoryEntry& last) {
  if (chain->nodes_.empty()) return;
  ChainNode& node = chain->nodes_.back();
  node.entry = last;
  chain->next_ = IsReplaced(last.status) ? last.secondary : last.sibling;
}

void DirectoryIndex::Clear() {
  chains_.clear();
  byUse_.clear();
  sketched_.clear();
  bySize_.clear();
  watches_.clear();
  kept_ = 0;
}

void DirectoryIndex::GiveUpForOneMore(DirectoryChain* chain) {
  // The longest chain gives up its first entry: the directory being filled or listed keeps
  // what lies ahead of its walk, and a parent used in turn with it stays whole, so neither
  // makes the other walk from its start again.
  const EntryPointer longest = bySize_.rbegin()->second;
  DirectoryChain& big = chains_.at(longest);
  if (big.nodes_.size() > maxKept_ / SHORT_CHAIN_PART || byUse_.size() == 1) {
    if (&big != chain && !big.givenUp_ && sketched_.size() >= MAX_SKETCHES) {
      Drop(longest);
      return;
    }
    GiveUpFirstNode(&big);
    if (big.nodes_.empty() && &big != chain) Drop(longest);
    return;
  }
  // Every chain is short: the one used least recently goes whole.
  const EntryPointer least = byUse_.back();
  if (&chains_.at(least) != chain) {
    Drop(least);
  } else {
    GiveUpFirstNode(chain);
  }
}

void DirectoryIndex::Resized(DirectoryChain* chain, size_t before) {
  const EntryPointer directory = chain->head_.pointer;
  if (before != 0) bySize_.erase({before, directory});
  if (!chain->nodes_.empty()) bySize_.insert({chain->nodes_.size(), directory});
}

void DirectoryIndex::GiveUpFirstNode(DirectoryChain* chain) {
  if (!chain->givenUp_) {
    sketched_.reserve(sketched_.size() + 1);
    chain->givenUp_ = std::make_unique<GivenUpSketch>();
    sketched_.push_back(chain->head_.pointer);
  }
  const uint32_t index = chain->first_;
  const ChainNode& first = chain->nodes_.front();
  GivenUpSketch& sketch = *chain->givenUp_;
  sketch.AddStart(first.place.entry);
  sketch.AddStart(first.place.allocation);
  if (InForce(first.entry)) {
    const std::string key = FieldsKey(first.entry.name, first.entry.extension);
    sketch.AddName(key);
    const auto named = chain->names_.find(key);
    if (named != chain->names_.end()) {
      std::vector<uint32_t>& indexes = named->second;
      // Positions grow along the chain: the first entry's is the first of its name.
      if (!indexes.empty() && indexes.front() == index) indexes.erase(indexes.begin());
      if (indexes.empty()) chain->names_.erase(named);
    }
  }
  RemoveWatches(chain->head_.pointer, index, first.place);
  chain->passed_.Forget(first.pointer);
  chain->nodes_.pop_front();
  ++chain->first_;
  --kept_;
  Resized(chain, chain->nodes_.size() + 1);
}

void DirectoryIndex::OutOfMemory() {
  Clear();
  off_ = true;
}

void DirectoryIndex::AddWatches(EntryPointer directory, uint32_t node, const EntryPlace& place) {
  watches_.emplace(place.entry, Watch{place.entry + DirectoryEntry::SIZE, directory, node, false});
  watches_.emplace(place.allocation,
                   Watch{place.allocation + AllocationEntry::SIZE, directory, node, true});
}

void DirectoryIndex::RemoveWatches(EntryPointer directory, uint32_t node, const EntryPlace& place) {
  for (const uint32_t start : {place.entry, place.allocation}) {
    auto [from, to] = watches_.equal_range(start);
    while (from != to) {
      if (from->second.directory == directory && from->second.node == node) {
        from = watches_.erase(from);
      } else {
        ++from;
      }
    }
  }
}

void DirectoryIndex::Drop(EntryPointer directory) {
  const auto found = chains_.find(directory);
  if (found == chains_.end()) return;
  const DirectoryChain& chain = found->second;
  RemoveWatches(directory, HEAD, chain.head_.place);
  for (uint32_t node = chain.first_; node < chain.End(); ++node)
    RemoveWatches(directory, node, chain.At(node).place);
  kept_ -= static_cast<uint32_t>(chain.nodes_.size());
  if (!chain.nodes_.empty()) bySize_.erase({chain.nodes_.size(), directory});
  byUse_.erase(chain.use_);
  if (chain.givenUp_) sketched_.erase(std::find(sketched_.begin(), sketched_.end(), directory));
  chains_.erase(found);
}

// The walk goes on from the last node again, as if it had not been read yet.
void DirectoryIndex::DropLastNode(DirectoryChain* chain, EntryPointer directory) {
  const uint32_t index = chain->End() - 1;
  const ChainNode& last = chain->nodes_.back();
  RemoveWatches(directory, index, last.place);
  if (InForce(last.entry)) {
    const auto named = chain->names_.find(FieldsKey(last.entry.name, last.entry.extension));
    if (named != chain->names_.end()) {
      named->second.pop_back();
      if (named->second.empty()) chain->names_.erase(named);
    }
  }
  chain->passed_.Forget(last.pointer);
  chain->next_ = last.pointer;
  chain->nodes_.pop_back();
  --kept_;
  Resized(chain, chain->nodes_.size() + 1);
}

// A write that puts back exactly what a walk read keeps the chain; any other write over
// the last node read has it read again, over any other node drops the chain.
DirectoryIndex::Effect DirectoryIndex::EffectOf(const Watch& watch, uint32_t start, uint32_t offset,
                                                uint32_t length, const uint8_t* data) {
  const DirectoryChain& chain = chains_.at(watch.directory);
  const ChainNode& node = watch.node == HEAD ? chain.head_ : chain.At(watch.node);
  if (data != nullptr && offset == start && length == watch.end - start) {
    if (watch.allocation) {
      if (AllocationEntry::Decode(data).Offset() == node.place.offset) return Effect::Keep;
    } else {
      const DirectoryEntry written = DirectoryEntry::Decode(data);
      // FLASH keeps the bits both have, other memory takes the data: when the data agrees
      // with what was read, either way the card still reads so.
      if (watch.node == HEAD ? SameForAHead(written, node.entry)
                             : SameForAWalk(written, node.entry))
        return Effect::Keep;
    }
  }
  if (watch.node != HEAD && watch.node + 1 == chain.End()) return Effect::ReadLastAgain;
  return Effect::Drop;
}

void DirectoryIndex::Written(uint32_t offset, uint32_t length, const void* data, bool succeeded,
                             uint32_t blockSize) {
  if (chains_.empty() || length == 0) return;
  // After a failed write nothing is known of the bytes; a trailer moves blocks.
  const uint64_t end = uint64_t{offset} + length;
  if (!succeeded || blockSize <= BlockTrailer::SIZE ||
      offset / blockSize != (end - 1) / blockSize ||
      (end - 1) % blockSize >= blockSize - BlockTrailer::SIZE) {
    Clear();
    return;
  }
  try {
    std::vector<EntryPointer> dropped;
    std::vector<EntryPointer> readAgain;
    const uint32_t from = offset >= LONGEST_WATCH ? offset - LONGEST_WATCH + 1 : 0;
    for (auto it = watches_.lower_bound(from); it != watches_.end() && it->first < end; ++it) {
      if (it->second.end <= offset) continue;
      const Effect effect =
          EffectOf(it->second, it->first, offset, length, static_cast<const uint8_t*>(data));
      std::vector<EntryPointer>& list = effect == Effect::Drop ? dropped : readAgain;
      if (effect != Effect::Keep &&
          std::find(list.begin(), list.end(), it->second.directory) == list.end())
        list.push_back(it->second.directory);
    }
    // Entries given up are no longer watched. The volume writes a structure whole, from
    // its first byte, and new data only where the card reads as erased: a write that may
    // start at one of them drops the chain.
    for (const EntryPointer directory : sketched_)
      if (chains_.at(directory).givenUp_->MayHoldStart(offset) &&
          std::find(dropped.begin(), dropped.end(), directory) == dropped.end())
        dropped.push_back(directory);
    for (const EntryPointer directory : dropped) Drop(directory);
    for (const EntryPointer directory : readAgain)
      if (DirectoryChain* chain = Find(directory)) DropLastNode(chain, directory);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
}

}  // namespace ffs2
